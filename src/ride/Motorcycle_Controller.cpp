// The bike controller's set-up and per-frame work; the physics step is in MotorcycleDrive.cpp.
#include "ride/Motorcycle_Controller.h"

#include <string>

#include "audio/PlaySound.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "ride/CameraRigs.h"
#include "ride/RideLevel.h"
#include "ride/RideRules.h"

namespace sl {

// Start fills a bike's empty references from these three and then stores its own back, so a chain
// of respawned bikes keeps passing on what the scene's bike had. The bool travels with the buttons
// because it has no empty state to show that it was left unset.
Ref<Transform> Motorcycle_Controller::lastMobileButtons_;
bool Motorcycle_Controller::lastIs2D_ = false;
Ref<GameObject> Motorcycle_Controller::lastNosFillImage_;

namespace {

// A missing child fails at once with its own name, so a renamed HUD button shows up at set-up
// rather than at the first touch.
Image* ControlImage(Transform* parent, const char* name) {
    Transform* t = parent->Find(name);
    if (!t) FailNullRef(name);
    return t->gameObject()->GetComponent<Image>();
}

Collider* ColliderOf(const Ref<Rigidbody>& rb) {
    return rb->gameObject()->GetComponent<Collider>();
}

}  // namespace

// The camera object carries the rigs, and only the one `is2D` picks gets the target; the other is
// left as it was. Start passes the frame and Crash the rider's left hand.
void Motorcycle_Controller::SetCameraTarget(Transform* t) const {
    GameObject* cam = GameObject::FindWithTag("MainCamera");
    if (!cam) FailNullRef("MainCamera");
    if (is2D) {
        Ref<CameraFollow2D> rig = cam->GetComponent<CameraFollow2D>();
        rig->target = t;
    } else {
        Ref<SmoothFollow> rig = cam->GetComponent<SmoothFollow>();
        rig->target = t;
    }
}

// CountFlips feeds this angle to the flip counter, and Jump measures it against 0 the short way
// round: a frame at 350 is 10 degrees from level, not 350.
float Motorcycle_Controller::FrameAngle() const {
    return ride::AngleAboutZ(body->transform()->rotation());
}

void Motorcycle_Controller::Start() {
    // Which control set the HUD shows follows the steering chosen in the menu.
    bool tilt = MainMenuState::isAcceleormeter;
    // The order of the HUD's children matters: child 0 is shown for button steering, child 1 for
    // tilt. A bare ride has no level and skips this.
    if (RideLevel* level = RideLevel::Current()) {
        GameObject& hud = level->ObjectOf(LevelObject::HUD);
        Transform* first = hud.transform()->GetChild(0);
        Transform* second = hud.transform()->GetChild(1);
        if (!first || !second) FailNullRef("HUD children");
        first->gameObject()->SetActive(!tilt);
        second->gameObject()->SetActive(tilt);
    }
    usingAccelerometer = tilt;
    Input::multiTouchEnabled = true;

    // This state is shared beyond the one bike, so a respawned bike would otherwise start out
    // crashed and uncontrollable. The score is not reset here: it carries over a checkpoint
    // respawn, and only the restart in RestartKeys zeroes it.
    crash = false;
    crashed = false;
    isControllable = true;
    bFlip = 0;
    fFlip = 0;
    isJump = isAccBtn = isBrakeBtn = isLeftBtn = isRightBtn = false;

    // A bike spawned from its prefab during the level (a checkpoint respawn) has no scene
    // references of its own: it takes those of the bike set up before it.
    if (!mobileButtons) {
        mobileButtons = lastMobileButtons_;
        is2D = lastIs2D_;  // and is watched by the same camera rig
    }
    lastIs2D_ = is2D;
    // Filled apart from the buttons, so a bike that has its own buttons but no gauge still gets
    // the earlier bike's gauge. Storing back comes after both fills, or an empty reference would
    // overwrite the kept one.
    if (!nosFillImage) nosFillImage = lastNosFillImage_;
    lastMobileButtons_ = mobileButtons;
    lastNosFillImage_ = nosFillImage;
    // The four images are looked up by child name on every start, replacing whatever the scene
    // stored in these fields.
    throttleTexture = ControlImage(&*mobileButtons, "throttle");
    brakeTexture = ControlImage(&*mobileButtons, "brake");
    leftTexture = ControlImage(&*mobileButtons, "left");
    rightTexture = ControlImage(&*mobileButtons, "right");

    GameObject* scoreObj = GameObject::Find("score text");
    scoreText = scoreObj ? scoreObj->GetComponent<Text>() : nullptr;
    ShowScore();
    scoreText->color = scoreTextColor;

    SetCameraTarget(body->transform());

    // Contact between a wheel and the frame it is mounted on would work against the wheel spin
    // that drives the bike.
    Physics::IgnoreCollision(ColliderOf(frontWheel), ColliderOf(body), true);
    Physics::IgnoreCollision(ColliderOf(rearWheel), ColliderOf(body), true);
    int moto = Layers::NameToLayer("Motorcycle"), rag = Layers::NameToLayer("Ragdoll");
    // Crash switches the bike and rider layers back to colliding, and that setting belongs to the
    // layers, not to one bike. A respawned bike has to switch it off again, or it would collide
    // with its own seated rider.
    Physics::IgnoreLayerCollision(moto, rag, true);
    Physics::IgnoreLayerCollision(moto, moto, true);

    audioSource = body->gameObject()->GetComponent<AudioSource>();
    // The spin cap limits how fast the driven wheel can turn. Nitro replaces the rear wheel's cap
    // while it burns and puts `speed` back when the gauge is empty.
    rearWheel->set_maxAngularVelocity(speed);
    frontWheel->set_maxAngularVelocity(speed);
}

void Motorcycle_Controller::ShowScore() {
    scoreText->text = "SCORE : " + std::to_string(score);
}

void Motorcycle_Controller::PressJump() {
    if (RideLevel* level = RideLevel::Current())
        level->JumpButton();
    else
        isJump = true;
}

// Covers the rider's bodies too, as they are children of the bike. Only the X bit changes: a body
// frozen in Z has X and Z while held and Z alone after release. Release clears X on all of them,
// so no body can keep an X freeze of its own through a countdown.
void Motorcycle_Controller::HoldAtStart(bool hold) {
    if (hold == heldAtStart_) return;
    heldAtStart_ = hold;
    for (Rigidbody* rb : gameObject()->GetComponentsInChildren<Rigidbody>()) {
        RigidbodyConstraints c = rb->constraints();
        rb->set_constraints(hold ? c | RigidbodyConstraints::FreezePositionX
                                 : c & ~RigidbodyConstraints::FreezePositionX);
    }
}

void Motorcycle_Controller::Update() {
    float dt = Time::deltaTime;
    // A key acts for the frame it goes down, so it is turned into the button's request here
    // rather than read by the physics step (a frame with no physics step would lose it).
    // "Jump" is Space or a pad's A; "Nitro" is N or a pad's RB, as the nitro button does.
    if (Input::GetButtonDown("Jump")) PressJump();
    // One press latches the request; Nitro clears it when the gauge runs out, not when the key is
    // released.
    if (Input::GetButtonDown("Nitro")) isNos = true;
    if (isControllable) {
        // Input comes first because the lean and the throttle pitch below use this frame's flags.
        // CountFlips relies on `onGround` from the latest physics step.
        ReadInput();
        CountFlips();
        // The rider leans by moving the hips joint's target; it stays put without input.
        hips->set_targetPosition(ride::LeanTarget(hips->targetPosition(), leftORright, left, right,
                                                  leanBackwardTargetPosition, leanForwardTargetPosition,
                                                  leanSpeed, dt));
        // This is the squared spin: a wheel turning at 60 rad/s gives 3600, while `speed` is
        // passed unsquared.
        float spin = rearWheel->angularVelocity().sqrMagnitude();
        pitch = ride::ThrottlePitch(pitch, accelerate, spin, speed, dt);
    }
    // `crash` is a request that stays set until the next Start, so `crashed` keeps the joints from
    // being destroyed again on the following frames.
    if (crash && !crashed) Crash();
    // Runs after a crash as well, when the throttle no longer feeds the pitch, so the engine sound
    // keeps winding down.
    pitch = ride::DecayPitch(pitch, dt);
    audioSource->pitch = pitch;
    RestartKeys();
}

// Rebuilds the control flags from scratch. On mobile they come from tilt and touches, and the
// return keeps keys and pad out; otherwise axes, pad buttons and the `is...Btn` flags are
// combined.
void Motorcycle_Controller::ReadInput() {
    if (forMobile) {
        // The code below only ever sets flags to true, so without this reset a lifted finger would
        // leave its control held.
        accelerate = brake = left = right = leftORright = false;
        if (usingAccelerometer) {
            ScreenOrientation o = Screen::orientation();
            if (o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight) {
                // Tilt between -0.07 and 0.07 steers nothing: 0.05 leaves both flags false, while
                // 0.1 sets `left`. In portrait the tilt is ignored altogether.
                float x = Input::acceleration().x;
                if (x > 0.07f)
                    left = true;
                else if (x < -0.07f)
                    right = true;
                leftORright = left || right;
            }
        }
        for (const Touch& t : Input::touches()) {
            // A finger that has just lifted is still in the list for this frame and must not count
            // as holding a button.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
            // Each remaining finger is tested against all four images, so one can hold the
            // throttle while another leans. Touches add to the tilt result and do not replace it.
            if (throttleTexture->HitTest(t.position)) accelerate = true;
            if (brakeTexture->HitTest(t.position)) brake = true;
            if (leftTexture->HitTest(t.position)) left = true;
            if (rightTexture->HitTest(t.position)) right = true;
            leftORright = left || right;
        }
        return;
    }
    float h = Input::GetAxisRaw("Horizontal");
    float v = Input::GetAxisRaw("Vertical");
    // The sources are ORed, so opposite ones do not cancel: the axis pushed right with `isLeftBtn`
    // held sets both `left` and `right`.
    leftORright = h != 0 || isLeftBtn || isRightBtn;
    right = h > 0 || isRightBtn;
    left = h < 0 || isLeftBtn;
    accelerate = v > 0 || isAccBtn || Input::GetKey(KeyCode::JoystickButton2);
    brake = v < 0 || isBrakeBtn || Input::GetKey(KeyCode::JoystickButton1);
}

void Motorcycle_Controller::CountFlips() {
    ride::FlipState s{flip, bFlipInOneGo, fFlipInOneGo};
    ride::FlipKind kind = ride::StepFlip(s, FrameAngle(), onGround);
    // Copied back even when no flip was completed, since a flip builds up over many frames and its
    // progress would be lost by the return below.
    flip = s.flip;
    bFlipInOneGo = s.bFlipInOneGo;
    fFlipInOneGo = s.fFlipInOneGo;
    if (kind == ride::FlipKind::None) return;
    RideLevel* level = RideLevel::Current();
    if (kind == ride::FlipKind::Back) {
        if (level) level->LabelOf(LevelLabel::backflipText).text = "+" + std::to_string(bFlipInOneGo);
        if (level) level->ObjectOf(LevelObject::backflipParticle).SetActive(true);
        PlayFlipVoice();
        score += 100;
        ShowScore();
        bFlip += 1;
        return;
    }
    // The two texts show different counts. If `fFlipInOneGo` is 1 and `fFlip` goes from 1 to 2,
    // the counter gets "+1" and the label "2X", which is why the label is written after the total
    // is raised.
    if (level) level->SetFrontFlipTextCounter("+" + std::to_string(fFlipInOneGo));
    if (level) level->ObjectOf(LevelObject::frontflipParticle).SetActive(true);
    PlayFlipVoice();
    score += 150;
    ShowScore();
    fFlip += 1;
    if (level) level->LabelOf(LevelLabel::frontflipText).text = std::to_string(fFlip) + "X";
}

// Any draw other than 0, 1 or 2 falls through to `wow`, so a clip is always chosen.
void Motorcycle_Controller::PlayFlipVoice() {
    int r = Random::Range(0, 4);
    PlaySound& ps = *PlaySound::instance;
    const AudioClipRef& clip = r == 0 ? ps.amzaing : r == 1 ? ps.keepGoing : r == 2 ? ps.enjoyingIt : ps.wow;
    PlaySound::PlayEffect(PlaySound::voicOvers, clip, 1.0f);
}

// The camera is moved first because its new target is reached through `leftHand`, one of the
// joints destroyed next.
void Motorcycle_Controller::Crash() {
    // The camera follows the rider's hand; the joints go, so the rider falls free. A 3D
    // bike may tumble about any axis, but stays on the track's plane like the rider.
    SetCameraTarget(leftHand->transform());
    Object::Destroy(&*leftHand);
    Object::Destroy(&*rightHand);
    Object::Destroy(&*leftFoot);
    Object::Destroy(&*rightFoot);
    Object::Destroy(&*hips);
    // The seated rider had to pass through the bike; once loose, he should hit it.
    Physics::IgnoreLayerCollision(Layers::NameToLayer("Motorcycle"), Layers::NameToLayer("Ragdoll"), false);
    if (!is2D)
        for (Rigidbody* rb : {body.get(), frontFork.get(), frontWheel.get(), rearFork.get(), rearWheel.get()})
            if (rb) rb->set_constraints(RigidbodyConstraints::FreezePositionZ);  // tumbles, on the track
    // From here Update stops reading input and counting flips, and FixedUpdate returns after its
    // long ground probe. `crashed` is what lets RestartKeys act.
    isControllable = false;
    crashed = true;
}

void Motorcycle_Controller::RestartKeys() {
    int touches = Input::touchCount();
    // A finger that comes down on a button is for that button (a panel's continue or replay),
    // not a tap to restart or respawn.
    bool firstBegan = touches > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
    // The tap must be the first touch and must begin this frame, so a finger already resting on
    // the screen does not trigger a restart. A widget that is not interactable does not claim the
    // tap.
    if (firstBegan) {
        Selectable* widget =
            EventSystem::HandlerFor(EventSystem::RaycastTopmost(Input::GetTouch(0).position));
        if (widget && widget->interactable) firstBegan = false;
    }
    if (Input::GetKeyDown(KeyCode::R) || (touches >= 2 && firstBegan)) {
        if (crashed) {
            // The score outlives the scene, so reloading alone would carry the old one into the
            // new run.
            score = 0;
            Scene here = SceneManager::GetActiveScene();
            SceneManager::LoadScene(here.path.empty() ? here.name : here.path);
        }
    }
    // Until a checkpoint has been reached there is no point to return to, and this does nothing.
    // Unlike the restart above, it leaves the score alone.
    if (RespawnPoint* point = CheckpointState::lastPoint.get()) {
        if ((Input::GetKeyDown(KeyCode::C) || (touches >= 1 && firstBegan)) && crashed) {
            point->Respawn();
            Object::Destroy(gameObject());
        }
    }
}

void Motorcycle_Controller::DumpState(Value& out) const {
    out["score"] = score;
    out["bFlip"] = bFlip;
    out["fFlip"] = fFlip;
    out["crashed"] = crashed;
    out["isControllable"] = isControllable;
    out["onGround"] = onGround;
    out["inAir"] = inAir;
    out["pitch"] = pitch;
}

// The strings are the names scene files use, so renaming a member must leave its string as it is.
// `hit` and the private hop and hold state are left out.
void Motorcycle_Controller::Describe(TypeBuilder<Motorcycle_Controller>& t) {
    using M = Motorcycle_Controller;
    // Start overwrites some of these whatever the scene says: `usingAccelerometer`, the four
    // images, `scoreText`, `audioSource`, and the jump and button flags.
    t.field("nosFillImage", &M::nosFillImage)
        .field("Particle1", &M::Particle1)
        .field("forMobile", &M::forMobile)
        .field("is2D", &M::is2D)
        .field("usingAccelerometer", &M::usingAccelerometer)
        .field("mobileButtons", &M::mobileButtons)
        .field("throttleTexture", &M::throttleTexture)
        .field("brakeTexture", &M::brakeTexture)
        .field("leftTexture", &M::leftTexture)
        .field("rightTexture", &M::rightTexture)
        .field("fig", &M::fig)
        .field("fig2", &M::fig2)
        .field("body", &M::body)
        .field("frontFork", &M::frontFork)
        .field("rearFork", &M::rearFork)
        .field("frontWheel", &M::frontWheel)
        .field("rearWheel", &M::rearWheel)
        .field("speed", &M::speed)
        .field("groundedWeightFactor", &M::groundedWeightFactor)
        .field("inAirRotationSpeed", &M::inAirRotationSpeed)
        .field("leftHand", &M::leftHand)
        .field("rightHand", &M::rightHand)
        .field("leftFoot", &M::leftFoot)
        .field("rightFoot", &M::rightFoot)
        .field("hips", &M::hips)
        .field("leanBackwardTargetPosition", &M::leanBackwardTargetPosition)
        .field("leanForwardTargetPosition", &M::leanForwardTargetPosition)
        .field("leanSpeed", &M::leanSpeed)
        .field("dirt", &M::dirt)
        .field("scoreText", &M::scoreText)
        .field("scoreTextColor", &M::scoreTextColor)
        .field("onGround", &M::onGround)
        .field("inAir", &M::inAir)
        .field("audioSource", &M::audioSource)
        .field("pitch", &M::pitch)
        .field("flip", &M::flip)
        .field("accelerate", &M::accelerate)
        .field("brake", &M::brake)
        .field("left", &M::left)
        .field("right", &M::right)
        .field("leftORright", &M::leftORright)
        .field("isJump", &M::isJump)
        .field("isAccBtn", &M::isAccBtn)
        .field("isBrakeBtn", &M::isBrakeBtn)
        .field("isLeftBtn", &M::isLeftBtn)
        .field("isRightBtn", &M::isRightBtn)
        .field("isNos", &M::isNos)
        .field("bFlipInOneGo", &M::bFlipInOneGo)
        .field("fFlipInOneGo", &M::fFlipInOneGo);
    // Jump clears its request through Invoke with this very name, so the two strings must change
    // together.
    t.method("SetFalse", &M::SetFalse);
}

}  // namespace sl
