// The bike controller on a real bike: set-up, flips through the labels, the crash into a
// ragdoll, the physics step (jump, probes, nitro, brake), lean, pitch and the restart keys.
#include <gtest/gtest.h>

#include <cmath>

#include "RideTestSupport.h"
#include "audio/PlaySound.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Joint.h"
#include "platform/ui/Graphic.h"

namespace sl {
namespace {

using test::ResetRideStatics;
using test::RideFixture;

// Adds two helpers to the shared fixture: one puts a started bike into a fresh rig, the other
// feeds the controller one chosen frame angle at a time. Much of the controller's state is static
// and outlives a bike, so tests that build several bikes call ResetRideStatics first.
struct RideController : RideFixture {
    // Statics and scene flags that set-up must read have to be set before this call, because one
    // frame has already run when it returns. With `ground` false there is no flat below, so those
    // tests spawn the bike high up and let it fall or hold it.
    Motorcycle_Controller* Bike(Vector3 at = {0, 0, 0}, bool ground = true) {
        LoadRig();
        if (ground) AddGround({{-50, 0}, {200, 0}});
        Motorcycle_Controller* mc = SpawnBike(at);
        engine.StepFrames(1);  // Start
        return mc;
    }
    // Turns the held frame to `deg` about z and runs one frame.
    void FrameAt(Motorcycle_Controller* mc, float deg) {
        // The angle jumps straight to `deg` with nothing in between, so the controller sees just
        // the angles a test lists, and their order decides which way the bike seems to turn.
        mc->body->transform()->set_rotation(Quaternion::Euler(0, 0, deg));
        engine.Step();
    }
};

TEST_F(RideController, SetUpShowsTheControlSetAndBindsTheCamera) {
    // These three statics get values that differ from a fresh ride before the bike exists. That
    // way the checks below can tell what set-up clears (crash) from what it leaves alone (score).
    MainMenu::isAcceleormeter = true;
    Motorcycle_Controller::crash = true;
    Motorcycle_Controller::score = 250;
    Motorcycle_Controller* mc = Bike();
    EXPECT_TRUE(mc->usingAccelerometer);
    EXPECT_FALSE(GameObject::Find("GameHUD/buttons")) << "the button set hides with tilt steering";
    EXPECT_TRUE(GameObject::Find("GameHUD/tilt"));
    EXPECT_FALSE(Motorcycle_Controller::crash);
    EXPECT_TRUE(Motorcycle_Controller::isControllable);
    EXPECT_EQ(Motorcycle_Controller::score, 250) << "a controller's set-up keeps the score";
    EXPECT_EQ(GameObject::Find("Canvas/HUD/score text")->GetComponent<Text>()->text, "SCORE : 250");
    EXPECT_EQ(GameObject::Find("Main Camera")->GetComponent<SmoothFollow>()->target.get(),
              mc->body->transform());
    EXPECT_EQ(mc->rearWheel->maxAngularVelocity(), mc->speed);
    // While riding, bike and rider overlap, so their layers must ignore each other. The crash test
    // checks that this pair is switched back on.
    int moto = Layers::NameToLayer("Motorcycle"), rag = Layers::NameToLayer("Ragdoll");
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(moto, rag));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(moto, moto));
    EXPECT_TRUE(Physics::GetIgnoreCollision(mc->rearWheel->gameObject()->GetComponent<Collider>(),
                                            mc->body->gameObject()->GetComponent<Collider>()));
    EXPECT_EQ(mc->throttleTexture.get(),
              GameObject::Find("Canvas/HUD/controls/throttle")->GetComponent<Image>());
}

TEST_F(RideController, FlipsCountThroughTheLabelsAndTheScore) {
    Motorcycle_Controller* mc = Bike({0, 20, 0}, false);
    Hold(mc);
    Text* front = GameObject::Find("Labels/frontflip")->GetComponent<Text>();
    Text* back = GameObject::Find("Labels/backflip")->GetComponent<Text>();
    // Three front flips in one jump, then a back flip.
    for (int i = 0; i < 3; ++i)
        for (float a : {300.0f, 215.0f, 100.0f, 10.0f}) FrameAt(mc, a);
    // A front flip is a falling angle: 300, 215, 100, 10 is one turn, and the next pass starts
    // again from 300. The bike is held in the air throughout, so the three turns also add up as
    // one go.
    EXPECT_EQ(Motorcycle_Controller::fFlip, 3);
    EXPECT_EQ(mc->fFlipInOneGo, 3);
    EXPECT_EQ(front->text, "3X") << "the counter's text is replaced by the run's total";
    // Rising angles, carried on from the 10 left by the last pass, make a back flip. One flip
    // shows as "+1", where three in one go showed as "3X".
    for (float a : {100.0f, 215.0f, 330.0f}) FrameAt(mc, a);
    EXPECT_EQ(back->text, "+1");
    EXPECT_EQ(Motorcycle_Controller::bFlip, 1);
    // A front flip is worth 150 and a back flip 100, so 450 + 100 gives the 550 in the score text.
    EXPECT_EQ(Motorcycle_Controller::score, 3 * 150 + 100);
    EXPECT_EQ(GameObject::Find("Canvas/HUD/score text")->GetComponent<Text>()->text, "SCORE : 550");
    EXPECT_TRUE(GameObject::Find("Effects/frontflip"));
    EXPECT_TRUE(GameObject::Find("Effects/backflip"));
    EXPECT_TRUE(PlaySound::voicOvers->isPlaying()) << "a praise voice follows a flip";
    // Out of the player's hands no flip counts.
    Motorcycle_Controller::isControllable = false;
    for (float a : {215.0f, 330.0f}) FrameAt(mc, a);
    EXPECT_EQ(Motorcycle_Controller::bFlip, 1);
}

TEST_F(RideController, ACrashRequestTurnsTheRiderIntoARagdoll) {
    for (bool is2D : {false, true}) {
        SCOPED_TRACE(is2D ? "2D" : "3D");
        // The pass before leaves crashed set and isControllable cleared. Both are static, so
        // without the reset the second bike would begin as a wreck.
        ResetRideStatics();
        LoadRig();
        AddGround({{-50, 0}, {200, 0}});
        Motorcycle_Controller* mc = SpawnBike();
        // Set between the spawn and the first frame, so that the bike's first frame already sees
        // the mode. Bike() would be too late, since it runs that frame itself.
        mc->is2D = is2D;
        GameObject* cam = GameObject::Find("Main Camera");
        cam->GetComponent<CameraFollow2D>()->set_enabled(is2D);
        engine.StepFrames(30);
        // Taken before the crash, because the crash empties mc->leftHand. The hand's transform
        // outlives its joint and is what the camera must end up following.
        Transform* hand = mc->leftHand->transform();
        Rigidbody* frame = mc->body.get();
        Motorcycle_Controller::crash = true;
        engine.Step();
        EXPECT_TRUE(Motorcycle_Controller::crashed);
        EXPECT_FALSE(Motorcycle_Controller::isControllable);
        EXPECT_FALSE(mc->leftHand || mc->rightHand || mc->leftFoot || mc->rightFoot || mc->hips)
            << "the five joints that held the rider are gone";
        EXPECT_EQ(mc->gameObject()->GetComponentsInChildren<ConfigurableJoint>().size(), 2u)
            << "the forks stay sprung";
        Transform* target = is2D ? cam->GetComponent<CameraFollow2D>()->target.get()
                                 : cam->GetComponent<SmoothFollow>()->target.get();
        EXPECT_EQ(target, hand) << "the camera follows the rider's hand";
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::NameToLayer("Motorcycle"),
                                                      Layers::NameToLayer("Ragdoll")))
            << "bike and rider collide again";
        EXPECT_EQ(frame->constraints(), is2D ? RigidbodyConstraints::FreezePositionZ |
                                                   RigidbodyConstraints::FreezeRotationX |
                                                   RigidbodyConstraints::FreezeRotationY
                                             : RigidbodyConstraints::FreezePositionZ)
            << "the 3D bike may tumble about any axis; both stay on the track's plane";
        // A crashed bike reads no input and drives no more.
        mc->isAccBtn = true;
        engine.StepFrames(5);
        EXPECT_FALSE(mc->accelerate);
    }
}

TEST_F(RideController, TheJumpRepeatsEachStepUntilClearedAndActsAfterACrash) {
    for (bool crashed : {false, true}) {
        SCOPED_TRACE(crashed ? "crashed" : "riding");
        ResetRideStatics();
        Motorcycle_Controller* mc = Bike({0, 30, 0}, false);  // in the air: nothing but gravity and the jump
        // The crash gets its own frame before the momentum is first read, so whatever it does to
        // the bodies stays out of the jump's figures.
        if (crashed) {
            Motorcycle_Controller::crash = true;
            engine.Step();
        }
        // Momentum is summed along y for the whole bike, so forces between its jointed parts
        // cancel out and what remains is gravity and the jump.
        float m = Mass(mc), p0 = Momentum(mc, 1);
        double t0 = Time::fixedTime;
        mc->isJump = true;
        engine.StepSeconds(0.3);
        EXPECT_FALSE(mc->isJump) << "SetFalse clears the request 0.1 s after the first impulse";
        // Gravity acts in physics steps, so its share is worked out from the fixed time that
        // really passed, not from the 0.3 s asked for.
        float gravity = -9.81f * m * float(Time::fixedTime - t0);
        // What gravity does not explain is divided by the size of one impulse: a remainder of 216
        // would be 12 impulses, inside the range of 10 to 14 checked below.
        float impulses = (Momentum(mc, 1) - p0 - gravity) / 18.0f;
        EXPECT_NEAR(impulses, std::round(impulses), 0.05f) << "whole impulses of 18";
        // One impulse per step from the first until the frame in which SetFalse runs, 0.1 s
        // (and the rest of a frame) later.
        EXPECT_GE(std::round(impulses), 10);
        EXPECT_LE(std::round(impulses), 14);
    }
}

TEST_F(RideController, NitroRaisesTheSpinCapUntilTheGaugeEmpties) {
    Motorcycle_Controller* mc = Bike();
    Image* gauge = mc->nosFillImage->GetComponent<Image>();
    gauge->set_fillAmount(0.05f);  // 15 steps of nitro
    mc->isNos = true;
    engine.Step();
    EXPECT_EQ(Motorcycle_Controller::NOS, 85.0f);
    EXPECT_EQ(mc->rearWheel->maxAngularVelocity(), 85.0f);
    EXPECT_TRUE(mc->Particle1->activeSelf());
    EXPECT_LT(gauge->fillAmount(), 0.05f);
    // The loop stops in the frame that clears isNos; 20 is just a bound so that a gauge that fails
    // to empty cannot hang the test.
    for (int i = 0; i < 20 && mc->isNos; ++i) engine.Step();
    EXPECT_FALSE(mc->isNos) << "an empty gauge ends the nitro";
    EXPECT_EQ(gauge->fillAmount(), 0.0f);
    EXPECT_EQ(mc->rearWheel->maxAngularVelocity(), mc->speed);
    // The spin cap is back as soon as the gauge is empty, but NOS and the particles follow a frame
    // later, hence this extra step.
    engine.Step();
    EXPECT_EQ(Motorcycle_Controller::NOS, 1.0f);
    EXPECT_FALSE(mc->Particle1->activeSelf());
    // A press with the gauge empty still burns one step, then goes out.
    mc->isNos = true;
    engine.Step();
    EXPECT_FALSE(mc->isNos);
    EXPECT_EQ(mc->rearWheel->maxAngularVelocity(), mc->speed);
}

TEST_F(RideController, TheBrakeLocksTheRearWheelUnderThrottle) {
    Motorcycle_Controller* mc = Bike();
    mc->isAccBtn = true;
    engine.StepSeconds(1);
    // A wheel rolling towards +x turns negatively about z, so the size of the spin is compared.
    EXPECT_GT(std::fabs(mc->rearWheel->angularVelocity().z), 10.0f);
    // The throttle stays pressed here, which shows that the lock wins over the drive and does not
    // depend on accelerate being cleared.
    mc->isBrakeBtn = true;
    engine.StepFrames(3);
    EXPECT_TRUE(mc->accelerate && mc->brake) << "both flags stand";
    EXPECT_TRUE(mc->rearWheel->freezeRotation());
    EXPECT_NEAR(mc->rearWheel->angularVelocity().z, 0.0f, 1e-3f);
    float v = mc->body->velocity().x;
    mc->isAccBtn = false;
    engine.StepSeconds(4);
    EXPECT_LT(mc->body->velocity().x, 0.2f) << "the brake stops the bike from " << v;
    EXPECT_FALSE(Motorcycle_Controller::crash) << "a hard stop keeps the rider on";
    mc->isBrakeBtn = false;
    engine.StepFrames(2);  // the frame reads the flag, the next step lets the wheel go
    EXPECT_FALSE(mc->rearWheel->freezeRotation());
}

TEST_F(RideController, GroundProbesReachPointTwoAndPointFour) {
    struct Row {
        const char* what;
        float gap;  // between the rear wheel's centre and the surface below
        const char* tag;
        bool controllable, onGround, inAir;
    };
    const Row rows[] = {
        {"Ground within 0.2", 0.15f, "Ground", true, true, false},
        {"Ground between 0.2 and 0.4", 0.3f, "Ground", true, false, true},
        {"nothing within 0.4", 0.6f, "Ground", true, false, true},
        {"another tag within 0.2: grounded torques, no flip reset", 0.15f, "pipe", true, false, false},
        {"out of hands: the long probe alone", 0.3f, "Ground", false, true, true},
    };
    // onGround and inAir are not opposites: the pipe row ends with both false, and the
    // out-of-hands row with both true.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ResetRideStatics();
        Motorcycle_Controller* mc = Bike({0, 5, 0}, false);
        Hold(mc);
        // Starts out true, so a row that expects false proves that the probe cleared it.
        mc->inAir = true;
        float surface = mc->rearWheel->position().y - r.gap;
        GameObject* block = GameObject::Create("block", GameObject::Find("Level")->transform());
        block->set_tag(r.tag);
        // The box is 1 high, so its centre lies 0.5 below the wanted surface. With the wheel's
        // centre at 5.2 and a gap of 0.3, the surface is at 4.9 and the box's centre at 4.4.
        block->transform()->set_position({mc->rearWheel->position().x, surface - 0.5f, 0});
        block->AddComponent<BoxCollider>()->set_size({4, 1, 4});
        // Has to come after Bike(), because set-up turns isControllable on.
        Motorcycle_Controller::isControllable = r.controllable;
        engine.StepFrames(2);
        EXPECT_EQ(mc->onGround, r.onGround);
        EXPECT_EQ(mc->inAir, r.inAir);
    }
}

TEST_F(RideController, TheRiderLeansTowardsTheTargetsAndStays) {
    Motorcycle_Controller* mc = Bike();
    Hold(mc);  // held still: leaning forward on the spot would tip the bike onto its nose
    ConfigurableJoint* hips = mc->hips.get();
    mc->isLeftBtn = true;
    engine.StepSeconds(0.5);
    Vector3 back = hips->targetPosition();
    EXPECT_LT(back.x, 0) << "towards leanBackwardTargetPosition";
    // After half a second the rider is still on the way: the target moves over time and does not
    // snap to the full lean.
    EXPECT_GT(back.x, mc->leanBackwardTargetPosition.x);
    mc->isLeftBtn = false;
    engine.StepSeconds(0.5);
    EXPECT_EQ(hips->targetPosition(), back) << "no return to neutral";
    mc->isRightBtn = true;
    engine.StepSeconds(3);
    EXPECT_NEAR(hips->targetPosition().x, mc->leanForwardTargetPosition.x, 0.01f);
}

TEST_F(RideController, EnginePitchFollowsTheRearWheelAndSinks) {
    LoadRig();
    AddGround({{-50, 0}, {200, 0}});
    // Spawned without Bike(), whose frame would already have raised the pitch from 0 to 0.5.
    Motorcycle_Controller* mc = SpawnBike();
    EXPECT_EQ(mc->pitch, 0.0f);
    engine.Step();
    EXPECT_FLOAT_EQ(mc->pitch, 0.5f) << "0 becomes 0.5 in the first frame without throttle";
    mc->isAccBtn = true;
    engine.StepSeconds(1);
    EXPECT_GT(mc->pitch, 1.0f);
    EXPECT_EQ(mc->audioSource->pitch, mc->pitch);
    Motorcycle_Controller::isControllable = false;
    engine.StepSeconds(1);
    // 0.5 is also the floor: from 2.0 the pitch needs 0.75 s to get there, then stays for the rest
    // of the second.
    EXPECT_FLOAT_EQ(mc->pitch, 0.5f) << "out of hands the pitch sinks by 2 a second";
}

TEST_F(RideController, TouchesOnTheControlImagesSetTheFlags) {
    Motorcycle_Controller* mc = Bike();
    mc->forMobile = true;
    auto centre = [](const char* name) {
        return GameObject::Find(std::string("Canvas/HUD/controls/") + name)
            ->GetComponent<Image>()
            ->rectTransform()
            ->screenCenter();
    };
    // The two fingers have different ids, so lifting one later leaves the other pressed.
    Input::InjectTouch(3, centre("throttle"), true);
    Input::InjectTouch(4, centre("left"), true);
    engine.Step();
    EXPECT_TRUE(mc->accelerate);
    EXPECT_TRUE(mc->left && mc->leftORright);
    EXPECT_FALSE(mc->brake || mc->right);
    Input::InjectTouch(3, centre("throttle"), false);
    engine.StepFrames(2);
    EXPECT_FALSE(mc->accelerate) << "a lifted finger lets go";
    // Tilt with touch controls: in landscape only, and 0.07 g is not yet a lean.
    mc->usingAccelerometer = true;
    // The finger on the left button is lifted first, so that any lean left over could come from
    // the tilt alone.
    Input::InjectTouch(4, centre("left"), false);
    Input::InjectTilt({0.07f, -0.5f, -0.85f});
    engine.StepFrames(2);
    EXPECT_FALSE(mc->left || mc->right);
    Input::InjectTilt({-0.2f, -0.5f, -0.85f});
    engine.Step();
    EXPECT_TRUE(mc->right);
}

TEST_F(RideController, RestartAndRespawnOnlyAfterACrash) {
    Motorcycle_Controller* first = Bike({0, 0, 0});
    // A Ref turns false once its object is destroyed, which the checks below rely on; the plain
    // pointer could not tell.
    Ref<Motorcycle_Controller> mc = first;
    Motorcycle_Controller::score = 400;
    // A checkpoint passed: C respawns there, but only once crashed.
    GameObject* point = GameObject::Create("checkpoint");
    point->transform()->set_position({30, 1, 0});
    Checkpoint* cp = point->AddComponent<Checkpoint>();
    cp->motorcyclePrefab = "prefabs/bike1.json";
    engine.Step();
    Checkpoint::lastPoint = cp;
    Checkpoint::scoreAtLastPoint = 300;
    for (KeyCode k : {KeyCode::R, KeyCode::C}) {
        Input::InjectKey(k, true);
        engine.Step();
        // The key is let go for a frame, so the next press counts as a new one.
        Input::InjectKey(k, false);
        engine.Step();
    }
    EXPECT_TRUE(mc) << "before a crash R and C do nothing";
    EXPECT_EQ(Motorcycle_Controller::score, 400);

    Motorcycle_Controller::crash = true;
    engine.Step();
    Input::InjectKey(KeyCode::C, true);
    engine.StepFrames(2);
    Input::InjectKey(KeyCode::C, false);
    EXPECT_FALSE(mc) << "the wreck is removed";
    GameObject* fresh = GameObject::FindWithTag("OurPlayer");
    ASSERT_NE(fresh, nullptr);
    Motorcycle_Controller* again = fresh->GetComponent<Motorcycle_Controller>();
    EXPECT_NEAR(fresh->transform()->position().x, 30, 1e-3f);
    EXPECT_EQ(Motorcycle_Controller::score, 300) << "the score of the checkpoint comes back";
    EXPECT_FALSE(Motorcycle_Controller::crashed) << "the fresh bike starts riding";
    EXPECT_EQ(again->mobileButtons.get(), GameObject::Find("Canvas/HUD/controls")->transform())
        << "a bike spawned from its prefab takes the scene's control images";

    // R after a crash: score 0 and the scene is loaded again.
    Motorcycle_Controller::crash = true;
    // This frame turns the request into a crash; R is pressed after it because the restart keys
    // work on a crashed bike.
    engine.Step();
    Input::InjectKey(KeyCode::R, true);
    engine.Step();
    EXPECT_EQ(Motorcycle_Controller::score, 0);
    EXPECT_EQ(GameObject::FindWithTag("OurPlayer"), nullptr) << "the reload leaves the rig without the bike";
}

}  // namespace
}  // namespace sl
