#pragma once
// A rider for headless runs and demos: it rides whatever bike carries the tag "OurPlayer"
// the way a player would, through the bike's on-screen button flags (or touches on the
// control images when the bike reads touches, or the tilt when it steers by tilt). On the
// ground it keeps throttle on and holds the frame to the slope; in the air it predicts the
// landing, turns a back flip when the air time allows one, and levels the bike to the
// landing slope. It waits out the level's countdown and logs one line at the finish or
// the crash.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/script/Registry.h"
#include "ride/RiderHands.h"

namespace sl {

class Motorcycle_Controller;

class Autopilot : public Behaviour {
  public:
    bool doFlips = true;
    float cruiseSpeed = 9.0f;     // throttle off above this on the ground, world units per second
    float minFlipAirTime = 1.2f;  // least predicted seconds of air a back flip is tried with
    float quitAfterEnd = 6.0f;    // the program ends this long after the finish or a crash (< 0: never)
    float leanBand = 4.0f;        // degrees of the air attitude left alone
    float landingNoseUp = 3.0f;   // degrees above the landing slope: rear wheel first
    float hopLead = 0.45f;        // seconds before a mine on the ground it jumps

    // What the last frame decided (for tests and the state dump).
    bool throttle = false, brakeHeld = false, leanBack = false, leanForward = false, jump = false;
    bool flipping = false;
    float predictedAirTime = 0;  // seconds until the predicted landing, in the air
    float landingSlope = 0;      // degrees

    void Update() override;
    void DumpState(Value& out) const override;

    static void Describe(TypeBuilder<Autopilot>& t);

  private:
    void Decide(Motorcycle_Controller& mc, float dt);
    void Apply(Motorcycle_Controller& mc);
    void Release(Motorcycle_Controller& mc);
    bool PredictLanding(const Motorcycle_Controller& mc, float& airTime, float& slope) const;
    float GroundSlopeUnder(Vector3 p, float angle, float reach) const;
    void Report(Motorcycle_Controller& mc, const char* what);

    Ref<Motorcycle_Controller> bike_;
    bool wasInAir_ = false;
    bool groundSeen_ = false;    // lastGroundSlope_ is from the frame before, on the ground
    float lastGroundSlope_ = 0;  // degrees
    float groundTurn_ = 0;       // how fast the ground under it turns, degrees per second
    float unwrapped_ = 0;        // the frame angle, unwrapped, degrees
    float lastAngle_ = 0;
    float flipTarget_ = 0;  // unwrapped angle the flip ends at
    bool flippedThisJump_ = false;
    float spinRate_ = 1000;  // degrees per second squared a lean gives in the air
    float airTime_ = 0;
    double startTime_ = -1;
    double endTime_ = -1;
    bool reported_ = false;
    std::vector<Vector3> mines_;  // the level's mines, in order along the course
    size_t nextMine_ = 0;
    RiderHands hands_{11};  // fingers 11 to 14 on the control images
};

// Switches the autopilot on for this run: a persistent object "Autopilot" that rides the
// bike tagged "OurPlayer" of whatever scene is loaded (a respawned bike too).
void EnableAutopilot();

}  // namespace sl
