#pragma once
// The ride's rules as plain functions: flip counting, rider lean, engine pitch, the
// rotation torques, the finish reward and unlock, and how the rider's body sorts what it
// touches. The components call these; tests drive them with tables.
#include <string>

#include "platform/core/Math.h"

namespace sl::ride {

// ---- flips ----

enum class FlipKind { None, Back, Front };

// The armed flag and the flips since the bike last touched the ground.
struct FlipState {
    bool flip = false;
    int bFlipInOneGo = 0;
    int fFlipInOneGo = 0;
};

// One frame of flip detection with the frame body's rotation about z, `angle` in [0, 360).
// Arms inside the upside-down band (210, 220); the first of the two thresholds reached
// afterwards counts a flip (> 320 back, < 30 front), whatever the direction of rotation.
FlipKind StepFlip(FlipState& s, float angle, bool onGround);

// The rotation about the world z axis in [0, 360) degrees, as the flip test reads it.
float AngleAboutZ(const Quaternion& q);

// ---- rider lean and engine sound ----

// The hips joint's target after one frame of lean input.
Vector3 LeanTarget(Vector3 current, bool leftORright, bool left, bool right, Vector3 backTarget,
                   Vector3 forwardTarget, float leanSpeed, float dt);

constexpr float kMinPitch = 0.5f;
constexpr float kMaxPitch = 1.8f;
// The controllable part: follows the rear wheel's spin (its squared rate) under throttle,
// sinks otherwise.
float ThrottlePitch(float pitch, bool accelerate, float rearSpinSquared, float speed, float dt);
// The decay applied every frame in every state.
float DecayPitch(float pitch, float dt);

// ---- drive ----

constexpr float kJumpImpulse = 18.0f;
constexpr float kJumpForwardImpulse = 1.0f;
constexpr float kJumpClearDelay = 0.1f;
// A jump from ground within this many degrees of level is a hop: the frame keeps the
// attitude it left with, instead of its cross drag turning it into its path, until it lands
// or falls below the height it left from (or after the longest a hop lasts).
constexpr float kHopLevelAngle = 10.0f;
constexpr float kHopLongest = 1.5f;
constexpr float kLongProbe = 0.4f;
constexpr float kShortProbe = 0.2f;
constexpr float kNitroPower = 85.0f;
constexpr float kNitroGaugeSeconds = 3.0f;
constexpr float kIdleWheelNudge = 0.5f;

struct RotationInput {
    bool usingAccelerometer = false;
    bool forMobile = false;
    Vector3 acceleration;  // device acceleration, g
    bool left = false, right = false, accelerate = false;
    bool inAir = false;
    float dt = 0.01f;
    float groundedWeightFactor = 20;
    float inAirRotationSpeed = 10;
    int fig = 10;
    int fig2 = 6;
};

struct RotationOutput {
    float torqueZ = 0;             // continuous torque on the frame
    float rearWheelImpulseZ = 0;   // angular impulse on the rear wheel
    float frontWheelImpulseZ = 0;  // angular impulse on the front wheel
};

// Step 7 of the physics step: tilt, lean back, lean forward, or nothing, in that order.
RotationOutput RotationTorque(const RotationInput& in);

// ---- finish ----

// Below 20 s the run earns 100, from 20 s on 50 (a clock of exactly 20 s earns 50).
int TimeBonus(float seconds);
int FinishReward(int level, int backFlips, int frontFlips, float seconds, int stars);
// "UnlockedLevel" after finishing `level`: one more when the finished level is at least the
// unlocked one and the unlocked one is below the last level.
int UnlockedAfterFinish(int level, int unlocked, int maxLevel);

// ---- the rider's body ----

enum class BodyContact {
    Finish,
    Nothing,
    TreeAnimation,
    Water,
    Signal,
    GreenLight,
    ProbTrigger,
    Star,
    Crash,
};

// What the rider's trigger does with a collider of tag `tag`; the first rule that applies
// decides. `boxCollider`: the collider is a box (harmless pipes are); `crashRequested`: the
// crash flag is up (a finish after a crash counts as a crash contact, which then does nothing).
BodyContact ClassifyBodyContact(const std::string& tag, bool boxCollider, bool crashRequested);
// 0, 1, 2 for "star1", "star2", "star3"; -1 otherwise.
int StarIndex(const std::string& tag);

}  // namespace sl::ride
