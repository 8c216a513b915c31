#include "ride/HumanRider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "ride/BodyTrigger.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideLevel.h"
#include "state/RunState.h"

namespace sl {

namespace {

constexpr double kMemory = 1.0;            // seconds of what it saw that it keeps
constexpr double kMotionWindow = 0.1;      // speed and spin are judged over this long
constexpr float kLookDown = 15.0f;         // it looks this far below its line of flight, degrees
constexpr float kLookReach = 30.0f;        // metres it can judge the ground at
constexpr float kSpinAnticipation = 0.2f;  // seconds of spin it carries forward in its mind
constexpr float kSettleTime = 0.7f;        // seconds it would take to turn to the slope it wants
constexpr float kTurnRate = 150.0f;        // degrees per second it ever wants the bike turning
constexpr float kLandingNoseUp = 4.0f;     // degrees above the landing slope it aims for
constexpr float kWheelieLimit = 22.0f;     // degrees off the ground's slope it corrects on the ground
constexpr float kScaredWheelie = 35.0f;    // ... and lets go of the throttle at
constexpr float kStuckSpeed = 0.3f;        // m/s
constexpr double kStuckTime = 8.0;         // seconds standing still before it gives up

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

// The slope of the ground under the bike, seen along the bike's own down (in a loop the
// ground under the wheels is above it).
float GroundSlopeUnder(Vector3 p, float angle, float reach) {
    RaycastHit hit;
    float a = angle * kDeg2Rad;
    Vector3 down{std::sin(a), -std::cos(a), 0};
    if (!Physics::Raycast(p, down, hit, reach, GroundMask(), QueryTriggerInteraction::Ignore)) return angle;
    return SlopeOf(hit.normal);
}

uint64_t SplitMix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Unit(uint64_t& s) {  // [0, 1)
    return float(SplitMix(s) >> 40) / float(1ull << 24);
}

}  // namespace

void HumanRider::Configure(int variantNumber) {
    variant = variantNumber;
    rng_ = 0x5EED0000ull + uint64_t(uint32_t(variantNumber)) * 7919ull;
    reactionTime = 0.2f + 0.1f * Unit(rng_);
    tapLength = 0.05f + 0.05f * Unit(rng_);
    boldness = Unit(rng_);
    cruiseSpeed = 7.5f + 3.5f * boldness;
    attitudeSlack = 10.0f + 8.0f * Unit(rng_);
    hopLead = 0.7f + 0.3f * Unit(rng_);
    startDelay = reactionTime - 0.3f + 0.6f * Unit(rng_);
    phase_ = decisionInterval * Unit(rng_);
}

float HumanRider::Noise(float amplitude) {
    return amplitude * (2.0f * Unit(rng_) - 1.0f);
}

void HumanRider::Update() {
    GameObject* go = GameObject::FindWithTag("OurPlayer");
    Motorcycle_Controller* mc = go ? go->GetComponent<Motorcycle_Controller>() : nullptr;
    if (!mc || !mc->started()) return;
    double now = Time::timeAsDouble;
    if (bike_ != mc) {  // a new bike (the level's, or a respawn): start watching afresh
        bike_ = mc;
        seen_.clear();
        lastAngle_ = mc->FrameAngle();
        unwrapped_ = Mathf::DeltaAngle(0, lastAngle_);
        hands_.Forget();
        endedAt_ = -1;
        airSince_ = slowSince_ = -1;
        mines_ = RiderHands::Mines();
        nextMine_ = 0;
    }
    if (endedAt_ >= 0) {
        if (quitAfterEnd >= 0 && now - endedAt_ >= double(quitAfterEnd) - 1e-6) Engine::Get().Quit();
        return;
    }
    if (respawnKeyDown_) {  // the key goes up the frame after it went down
        Input::InjectKey(KeyCode::C, false);
        respawnKeyDown_ = false;
    }
    if (RunOver(*mc)) {
        hands_.Release(*mc);
        if (MayContinue()) {
            // A person sees the crash, then taps to go back to the last checkpoint.
            if (respawnAt_ < 0) respawnAt_ = now + double(reactionTime) + 0.4;
            if (now >= respawnAt_ && Motorcycle_Controller::crashed) {  // the tap needs the wreck down
                Input::InjectKey(KeyCode::C, true);
                respawnKeyDown_ = true;
                respawnAt_ = -1;
                ++continuesUsed;
            }
            return;
        }
        Report(BodyTrigger::finish                                                ? "finish"
               : (Motorcycle_Controller::crash || Motorcycle_Controller::crashed) ? "crash"
                                                                                  : "fail");
        endedAt_ = now;
        return;
    }
    Watch(*mc, now);
    if (CountdownRunning(now)) {
        hands_.Release(*mc);
        return;
    }
    if (!started_) {
        if (now < goAt_ + double(startDelay)) return;
        started_ = true;
        hands_.throttle = true;
        nextDecision_ = now + double(phase_);
    }

    if (leanUntil_ >= 0 && now >= leanUntil_ - 1e-9) {
        hands_.leanBack = hands_.leanForward = false;
        leanUntil_ = -1;
    }
    if (jumpUp_ >= 0 && now >= jumpUp_ - 1e-9) {
        hands_.jump = false;
        jumpUp_ = -1;
    }
    if (now >= nextDecision_ - 1e-9) {
        nextDecision_ += double(decisionInterval);
        View v = Perceive(now);
        if (v.wheelsDown)
            DecideOnGround(v, now);
        else
            DecideInAir(v, now);
        HopMinesAhead(v, now);
    }
    hands_.Apply(*mc);

    // The figures of the run, from what happened (not what it saw).
    if (mc->inAir) {
        if (airSince_ < 0) airSince_ = now;
        longestAir = std::max(longestAir, float(now - airSince_));
    } else {
        airSince_ = -1;
    }
    if (seen_.size() >= 2) {
        const Seen &a = seen_[seen_.size() - 2], &b = seen_.back();
        float speed = b.t > a.t ? (b.position - a.position).magnitude() / float(b.t - a.t) : 0;
        if (speed < kStuckSpeed) {
            if (slowSince_ < 0) slowSince_ = now;
            if (now - slowSince_ >= kStuckTime) {
                hands_.Release(*mc);
                Report("stuck");
                endedAt_ = now;
            }
        } else {
            slowSince_ = -1;
        }
    }
}

void HumanRider::Watch(const Motorcycle_Controller& mc, double now) {
    float a = mc.FrameAngle();
    unwrapped_ += Mathf::DeltaAngle(lastAngle_, a);
    lastAngle_ = a;
    seen_.push_back({now, mc.body->position(), unwrapped_, !mc.inAir});
    while (seen_.size() > 2 && seen_.front().t < now - kMemory) seen_.pop_front();
}

HumanRider::View HumanRider::Perceive(double now) const {
    auto at = [&](double t) -> const Seen& {
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
            if (it->t <= t + 1e-9) return *it;
        return seen_.front();
    };
    const Seen& late = at(now - double(reactionTime));
    const Seen& before = at(late.t - kMotionWindow);
    View v;
    v.position = late.position;
    v.angle = late.angle;
    v.wheelsDown = late.wheelsDown;
    float dt = float(late.t - before.t);
    if (dt > 0) {
        v.velocity = (late.position - before.position) / dt;
        v.spin = (late.angle - before.angle) / dt;
    }
    return v;
}

void HumanRider::DecideOnGround(const View& v, double now) {
    float slope = GroundSlopeUnder(v.position, v.angle, 2.0f);
    float nose = Mathf::DeltaAngle(slope, v.angle) + Noise(2.0f);
    float speed = v.velocity.x;
    // Throttle with a little hysteresis, as a thumb lifts and comes back.
    if (nose > kScaredWheelie)
        hands_.throttle = false;
    else if (hands_.throttle)
        hands_.throttle = speed < cruiseSpeed + 0.5f;
    else
        hands_.throttle = speed < cruiseSpeed - 0.5f;
    hands_.brake = speed > cruiseSpeed + 3.5f;
    if (nose > kWheelieLimit)
        Tap(false, now);
    else if (nose < -kWheelieLimit)
        Tap(true, now);
}

void HumanRider::DecideInAir(const View& v, double now) {
    // Where it is heading: along its line of flight, a little below it, to the ground.
    float slope = 0;
    Vector3 dir = v.velocity;
    dir.z = 0;
    RaycastHit hit;
    bool seen = false;
    if (dir.magnitude() > 0.5f) {
        float a = std::atan2(dir.y, dir.x) - kLookDown * kDeg2Rad;
        Vector3 look{std::cos(a), std::sin(a), 0};
        if (Physics::Raycast(v.position, look, hit, kLookReach, GroundMask(),
                             QueryTriggerInteraction::Ignore) &&
            hit.normal.y > 0.6f) {
            slope = SlopeOf(hit.normal);
            seen = true;
        }
    }
    // Nothing ahead on that line: the ground below, where it looks like riding ground
    // (not the sheer back of a kicker).
    for (float ahead = 0; !seen && ahead <= 4.5f; ahead += 1.5f)
        if (Physics::Raycast(v.position + Vector3{ahead, 0, 0}, Vector3::down(), hit, kLookReach,
                             GroundMask(), QueryTriggerInteraction::Ignore) &&
            hit.normal.y > 0.6f) {
            slope = SlopeOf(hit.normal);
            seen = true;
        }
    float desired = slope + kLandingNoseUp;
    // It steers the turn, not just the angle: the nearer the bike is to the slope it wants,
    // the slower it wants it turning, so a spin it started is braked before it overshoots.
    float angle = v.angle + v.spin * kSpinAnticipation + Noise(3.0f);
    float wanted = std::clamp(Mathf::DeltaAngle(angle, desired) / kSettleTime, -kTurnRate, kTurnRate);
    float error = wanted - v.spin;
    if (error > attitudeSlack / kSettleTime)
        Tap(true, now);
    else if (error < -attitudeSlack / kSettleTime)
        Tap(false, now);
}

void HumanRider::Tap(bool back, double now) {
    hands_.leanBack = back;
    hands_.leanForward = !back;
    leanUntil_ = now + double(std::clamp(tapLength + Noise(0.01f), 0.05f, 0.1f));
    ++leanTaps;
}

void HumanRider::HopMinesAhead(const View& v, double now) {
    while (nextMine_ < mines_.size() && mines_[nextMine_].x < v.position.x - 1.0f) ++nextMine_;
    if (nextMine_ >= mines_.size() || !v.wheelsDown || v.velocity.x < 1.0f || jumpUp_ >= 0) return;
    Vector3 mine = mines_[nextMine_];
    if ((mine.x - v.position.x) / v.velocity.x > hopLead) return;
    if (!RiderHands::OnTheLine(mine, v.position)) {  // down in a gap: the jump itself clears it
        ++nextMine_;
        return;
    }
    hands_.jump = true;
    jumpUp_ = now + 0.08;
    ++hops;
    // One hop for a cluster of mines close together.
    while (nextMine_ < mines_.size() && mines_[nextMine_].x < mine.x + 2.5f) ++nextMine_;
}

bool HumanRider::CountdownRunning(double now) {
    RideLevel* level = RideLevel::Current();
    if (!level) {  // a bare ride: it goes at once
        if (goAt_ < 0) goAt_ = now;
        return false;
    }
    if (level->PlayingCutScene()) return true;
    // It goes on "GO!" as it sees it (or when the clock runs, after a continue).
    if (goAt_ < 0) {
        Text* text = level->FindLabel(LevelLabel::TimerText);
        bool go = text && text->gameObject()->activeInHierarchy() && text->text == "GO!";
        if (go || level->Countdown() < 0) goAt_ = now;
    }
    return goAt_ < 0;
}

bool HumanRider::MayContinue() const {
    bool crashing = Motorcycle_Controller::crash || Motorcycle_Controller::crashed;
    return continuesUsed < continues && crashing && !BodyTrigger::finish &&
           CheckpointState::lastPoint.get() != nullptr;
}

bool HumanRider::RunOver(const Motorcycle_Controller& mc) const {
    (void)mc;
    if (!Motorcycle_Controller::isControllable || Motorcycle_Controller::crash) return true;
    RideLevel* level = RideLevel::Current();
    if (!level) return false;
    for (LevelObject panel : {LevelObject::LevelFailPanel, LevelObject::LevelRetryPanel}) {
        GameObject* p = level->FindObject(panel);
        if (p && p->activeInHierarchy()) return true;
    }
    // The level takes the controls away when the run fails (a fall into the water).
    GameObject* hud = level->FindObject(LevelObject::HUD);
    return started_ && hud && !hud->activeInHierarchy();
}

void HumanRider::Report(const char* what) {
    Vector3 p = bike_ ? bike_->body->position() : Vector3{};
    RideLevel* level = RideLevel::Current();
    double clock = level ? double(level->RunTime()) : 0.0;
    Log::Infof(
        "HumanRider: {} after {:.2f} s, clock {:.2f} s, variant {}, longest air {:.2f} s, lean taps {}, hops "
        "{}, continues {}, "
        "frame at ({:.2f}, {:.2f})",
        what, Time::timeAsDouble - goAt_, clock, variant, longestAir, leanTaps, hops, continuesUsed, p.x,
        p.y);
}

void HumanRider::DumpState(Value& out) const {
    out["variant"] = variant;
    out["reactionTime"] = reactionTime;
    out["tapLength"] = tapLength;
    out["boldness"] = boldness;
    out["leanTaps"] = leanTaps;
    out["hops"] = hops;
    out["longestAir"] = longestAir;
    out["continuesUsed"] = continuesUsed;
}

void HumanRider::Describe(TypeBuilder<HumanRider>& t) {
    t.field("variant", &HumanRider::variant)
        .field("reactionTime", &HumanRider::reactionTime)
        .field("decisionInterval", &HumanRider::decisionInterval)
        .field("tapLength", &HumanRider::tapLength)
        .field("boldness", &HumanRider::boldness)
        .field("cruiseSpeed", &HumanRider::cruiseSpeed)
        .field("attitudeSlack", &HumanRider::attitudeSlack)
        .field("hopLead", &HumanRider::hopLead)
        .field("startDelay", &HumanRider::startDelay)
        .field("quitAfterEnd", &HumanRider::quitAfterEnd)
        .field("continues", &HumanRider::continues);
}

void EnableHumanRider(int variant, int continues) {
    GameObject* go = GameObject::Create("HumanRider");
    HumanRider* r = go->AddComponent<HumanRider>();
    r->Configure(variant);
    r->continues = continues;
    SceneManager::DontDestroyOnLoad(go);
}

}  // namespace sl
