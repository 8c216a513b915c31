#include "ride/Autopilot.h"

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "ride/BodyTrigger.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideLevel.h"
#include "ride/Wheels.h"
#include "state/RunState.h"

namespace sl {

namespace {

constexpr float kPredictStep = 0.02f;
constexpr float kPredictHorizon = 3.0f;
// How far below the frame's centre of mass the wheels reach, about.
constexpr float kWheelReach = 0.42f;

// The level's ground: everything but the bike and its rider, and no trigger volumes.
int GroundMask() {
    int mask = Physics::DefaultRaycastLayers;
    for (const char* name : {"Motorcycle", "Ragdoll"}) {
        int l = Layers::NameToLayer(name);
        if (l >= 0) mask &= ~(1 << l);
    }
    return mask;
}

float SlopeOf(Vector3 normal) {
    return std::atan2(-normal.x, normal.y) * kRad2Deg;
}

// How fast a lean turns the whole bike in the air, degrees per second squared: the lean
// torque over the moment of inertia of all its bodies about their common centre of mass.
float AirSpinRate(const Motorcycle_Controller& mc) {
    std::vector<Rigidbody*> bodies = mc.gameObject()->GetComponentsInChildren<Rigidbody>();
    float mass = 0;
    Vector3 centre{};
    for (Rigidbody* rb : bodies) {
        mass += rb->mass();
        centre += rb->worldCenterOfMass() * rb->mass();
    }
    if (mass <= 0) return 1000;
    centre = centre / mass;
    float inertia = 0;
    for (Rigidbody* rb : bodies) {
        Vector3 r = rb->worldCenterOfMass() - centre;
        inertia += rb->inertiaTensor().z + rb->mass() * (r.x * r.x + r.y * r.y);
    }
    float torque = Time::fixedDeltaTime * mc.inAirRotationSpeed * 600.0f;
    return inertia > 0 ? torque / inertia * kRad2Deg : 1000;
}

// A wheel in a lifting fan's updraft: the flight is not ballistic, so no landing prediction
// holds and no flip is started there.
bool InUpdraft(const Motorcycle_Controller& mc) {
    for (const Ref<Rigidbody>* w : {&mc.frontWheel, &mc.rearWheel})
        if (const Wheels* wh = (*w)->gameObject()->GetComponent<Wheels>(); wh && wh->isFanOn) return true;
    return false;
}

}  // namespace

void Autopilot::Update() {
    GameObject* go = GameObject::FindWithTag("OurPlayer");
    Motorcycle_Controller* mc = go ? go->GetComponent<Motorcycle_Controller>() : nullptr;
    if (!mc || !mc->started()) return;
    if (bike_.get() != mc) {
        bike_ = mc;
        wasInAir_ = false;
        flipping = flippedThisJump_ = false;
        airTime_ = 0;
        lastAngle_ = mc->FrameAngle();
        unwrapped_ = Mathf::DeltaAngle(0, lastAngle_);
        reported_ = false;
        hands_.Forget();
        mines_ = RiderHands::Mines();
        nextMine_ = 0;
    }
    // A level holds the bike until its countdown is over.
    if (RideLevel* level = RideLevel::Current(); level && level->HoldsTheBike()) {
        Release(*mc);
        return;
    }
    double now = Time::timeAsDouble;
    if (startTime_ < 0) startTime_ = now;
    if (!Motorcycle_Controller::isControllable) {
        Release(*mc);
        if (!reported_) {
            Report(*mc, BodyTrigger::finish              ? "finish"
                        : Motorcycle_Controller::crashed ? "crash"
                                                         : "stopped");
            reported_ = true;
            endTime_ = now;
        }
        if (quitAfterEnd >= 0 && now - endTime_ >= quitAfterEnd - 1e-6) Engine::Get().Quit();
        return;
    }
    Decide(*mc, Time::deltaTime);
    Apply(*mc);
}

float Autopilot::GroundSlopeUnder(Vector3 p, float angle, float reach) const {
    // along the frame's own down: in a loop the ground under the wheels is above the bike
    RaycastHit hit;
    float r = angle * kDeg2Rad;
    Vector3 down{std::sin(r), -std::cos(r), 0};
    if (!Physics::Raycast(p, down, hit, reach, GroundMask(), QueryTriggerInteraction::Ignore)) return angle;
    return SlopeOf(hit.normal);
}

bool Autopilot::PredictLanding(const Motorcycle_Controller& mc, float& airTime, float& slope) const {
    Vector3 p = mc.body->worldCenterOfMass();
    Vector3 v = mc.body->velocity();
    Vector3 g = Physics::gravity();
    int mask = GroundMask();
    for (float t = 0; t <= kPredictHorizon; t += kPredictStep) {
        RaycastHit hit;
        if (Physics::Raycast(p, Vector3::down(), hit, kWheelReach, mask, QueryTriggerInteraction::Ignore)) {
            airTime = t;
            slope = SlopeOf(hit.normal);
            return true;
        }
        p += v * kPredictStep + g * (0.5f * kPredictStep * kPredictStep);
        v += g * kPredictStep;
    }
    return false;
}

void Autopilot::Decide(Motorcycle_Controller& mc, float dt) {
    Rigidbody& frame = *mc.body;
    float a = mc.FrameAngle();
    unwrapped_ += Mathf::DeltaAngle(lastAngle_, a);
    lastAngle_ = a;
    float spin = frame.angularVelocity().z * kRad2Deg;  // degrees per second, nose up positive
    Vector3 v = frame.velocity();
    throttle = brakeHeld = leanBack = leanForward = jump = false;

    // Hop the next mine on the ground ahead.
    Vector3 at = frame.position();
    while (nextMine_ < mines_.size() && mines_[nextMine_].x < at.x - 1.0f) ++nextMine_;
    if (!mc.inAir && nextMine_ < mines_.size() && v.x > 1.0f &&
        (mines_[nextMine_].x - at.x) / v.x < hopLead) {
        Vector3 mine = mines_[nextMine_];
        jump = RiderHands::OnTheLine(mine, at);  // one down in a gap is cleared by the jump itself
        while (nextMine_ < mines_.size() && mines_[nextMine_].x < mine.x + 2.5f) ++nextMine_;
    }

    if (!mc.inAir) {
        wasInAir_ = false;
        flipping = flippedThisJump_ = false;
        airTime_ = 0;
        predictedAirTime = 0;
        // Hold the frame to the ground under it: lean against a wheelie or a dive, with a
        // little anticipation of the spin.
        float slope = GroundSlopeUnder(frame.worldCenterOfMass(), a, 2.0f);
        // The spin that counts is against the ground's own turning (round a loop the ground
        // turns the bike over at speed / radius),
        // smoothed over a tenth of a second (the slope steps where one piece of ground meets
        // the next).
        float turn = groundSeen_ && dt > 0 ? Mathf::DeltaAngle(lastGroundSlope_, slope) / dt : 0;
        groundTurn_ += (std::clamp(turn, -400.0f, 400.0f) - groundTurn_) * std::min(1.0f, dt / 0.1f);
        lastGroundSlope_ = slope;
        groundSeen_ = true;
        // Only where the bike stands steeper than 70 degrees, as round a loop: off a kicker's
        // lip the spin it gave the bike goes on in the air, and the anticipation is for that.
        float nose = Mathf::DeltaAngle(slope, a) + 0.12f * (spin - (std::fabs(a) > 70.0f ? groundTurn_ : 0));
        throttle = v.x < cruiseSpeed;
        brakeHeld = v.x > cruiseSpeed * 1.35f;
        if (nose > 18.0f) {
            leanForward = true;
            if (nose > 38.0f) throttle = false;
        } else if (nose < -14.0f) {
            leanBack = true;
        }
        return;
    }

    groundSeen_ = false;
    groundTurn_ = 0;
    if (!wasInAir_) {
        wasInAir_ = true;
        airTime_ = 0;
        spinRate_ = AirSpinRate(mc);
    }
    airTime_ += dt;
    // A fan's updraft that no longer carries the bike: a hop keeps it up to the far side.
    if (InUpdraft(mc) && v.y < -1.0f) mc.PressJump();
    float t = 0, s = 0;
    bool known = PredictLanding(mc, t, s);
    predictedAirTime = known ? t : kPredictHorizon;
    landingSlope = known ? s : 0;
    float desired = landingSlope + landingNoseUp;

    // A full turn at this bike's rate (its spin capped by the frame's maximum), and time to
    // settle for the landing.
    float top = mc.body->maxAngularVelocity() * kRad2Deg;
    float turnTime = std::sqrt(360.0f * spinRate_) <= top ? 2.0f * std::sqrt(360.0f / spinRate_)
                                                          : 360.0f / top + top / spinRate_;
    if (doFlips && !flippedThisJump_ && airTime_ > 0.1f && !InUpdraft(mc) &&
        predictedAirTime > std::max(minFlipAirTime, turnTime + 0.2f)) {
        flipping = flippedThisJump_ = true;
        flipTarget_ = unwrapped_ + Mathf::DeltaAngle(a, desired) + 360.0f;
    }
    float target;
    if (flipping) {
        // Follow the landing slope as the prediction firms up; the turn stays one full flip.
        flipTarget_ += Mathf::DeltaAngle(Mathf::Repeat(flipTarget_, 360.0f), desired);
        target = flipTarget_;
        if (std::fabs(target - unwrapped_) < 20.0f) flipping = false;
    } else {
        target = unwrapped_ + Mathf::DeltaAngle(a, desired);
    }
    // Lean towards the target until the spin would just stop there (leaning the other way
    // brakes it at the same rate).
    float stopping = spin * std::fabs(spin) / (2.0f * spinRate_);
    float ahead = target - unwrapped_ - stopping;
    leanBack = ahead > leanBand;
    leanForward = ahead < -leanBand;
    throttle = true;
}

void Autopilot::Apply(Motorcycle_Controller& mc) {
    hands_.throttle = throttle;
    hands_.brake = brakeHeld;
    hands_.leanBack = leanBack;
    hands_.leanForward = leanForward;
    hands_.jump = jump;
    hands_.Apply(mc);
}

void Autopilot::Release(Motorcycle_Controller& mc) {
    throttle = brakeHeld = leanBack = leanForward = jump = false;
    flipping = false;
    hands_.Release(mc);
}

void Autopilot::Report(Motorcycle_Controller& mc, const char* what) {
    Vector3 p = mc.body->position();
    Log::Infof(
        "Autopilot: {} after {:.2f} s, clock {:.0f} s, back flips {}, front flips {}, score {}, frame at "
        "({:.3f}, {:.3f})",
        what, Time::timeAsDouble - startTime_, GamePlayDesignState::timeS, Motorcycle_Controller::bFlip,
        Motorcycle_Controller::fFlip, Motorcycle_Controller::score, p.x, p.y);
}

void Autopilot::DumpState(Value& out) const {
    out["throttle"] = throttle;
    out["brake"] = brakeHeld;
    out["leanBack"] = leanBack;
    out["leanForward"] = leanForward;
    out["flipping"] = flipping;
    out["predictedAirTime"] = predictedAirTime;
}

void Autopilot::Describe(TypeBuilder<Autopilot>& t) {
    t.field("doFlips", &Autopilot::doFlips)
        .field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .field("minFlipAirTime", &Autopilot::minFlipAirTime)
        .field("quitAfterEnd", &Autopilot::quitAfterEnd)
        .field("leanBand", &Autopilot::leanBand)
        .field("landingNoseUp", &Autopilot::landingNoseUp)
        .field("hopLead", &Autopilot::hopLead);
}

void EnableAutopilot() {
    for (Autopilot* a : FindObjectsOfType<Autopilot>(true)) {
        a->gameObject()->SetActive(true);
        a->set_enabled(true);
        return;
    }
    GameObject* go = GameObject::Create("Autopilot");
    go->AddComponent<Autopilot>();
    SceneManager::DontDestroyOnLoad(go);
}

}  // namespace sl
