/*
 * Computes the ride's numbers and decisions from arguments alone; the one state kept between calls
 * is the FlipState that StepFlip is handed. AngleAboutZ supplies the half-open range that
 * StepFlip's thresholds expect. The two pitch functions share one clamp, and RotationTorque only
 * returns values, leaving the caller to apply them to the bodies.
 */
#include "ride/RideRules.h"

#include <cmath>

namespace sl::ride {

FlipKind StepFlip(FlipState& s, float a, bool onGround) {
    // Angles of 215, 260 and 325 on successive frames arm the flag and then count one back flip;
    // 215, 100 and 20 count a front flip. Counting lowers the flag, so staying past the threshold
    // adds nothing.
    if (a > 210.0f && a < 220.0f) s.flip = true;
    if (onGround) {
        s.bFlipInOneGo = 0;
        s.fFlipInOneGo = 0;
    }
    if (a > 320.0f && s.flip) {
        s.bFlipInOneGo += 1;
        s.flip = false;
        return FlipKind::Back;
    }
    if (a < 30.0f && s.flip) {
        s.flip = false;
        s.fFlipInOneGo += 1;
        return FlipKind::Front;
    }
    return FlipKind::None;
}

float AngleAboutZ(const Quaternion& q) {
    float a = q.eulerAngles().z;
    // Repeat on a tiny negative angle can round up to exactly 360, which the return turns into 0.
    if (!(a >= 0.0f) || a >= 360.0f) a = Mathf::Repeat(a, 360.0f);
    return a >= 360.0f ? 0.0f : a;
}

Vector3 LeanTarget(Vector3 current, bool leftORright, bool left, bool right, Vector3 backTarget,
                   Vector3 forwardTarget, float leanSpeed, float dt) {
    if (leftORright && left) current = Vector3::Lerp(current, backTarget, leanSpeed * dt);
    if (leftORright && right) current = Vector3::Lerp(current, forwardTarget, leanSpeed * dt);
    return current;
}

float ThrottlePitch(float pitch, bool accelerate, float rearSpinSquared, float speed, float dt) {
    // Under throttle the pitch starts from 1, not from its previous value: dt 0.02, squared spin
    // 200 and speed 20 give 1.4.
    if (accelerate) return Mathf::Clamp(1.0f + 2.0f * dt * rearSpinSquared / speed, kMinPitch, kMaxPitch);
    return DecayPitch(pitch, dt);
}

float DecayPitch(float pitch, float dt) {
    return Mathf::Clamp(pitch - 2.0f * dt, kMinPitch, kMaxPitch);
}

RotationOutput RotationTorque(const RotationInput& in) {
    RotationOutput out;
    const Vector3& acc = in.acceleration;
    if (in.usingAccelerometer) {
        float k = in.forMobile ? std::fabs(acc.y) : -acc.x;
        float f = in.inAir ? in.inAirRotationSpeed : in.groundedWeightFactor;
        out.torqueZ = in.dt * k * f * 100.0f;
        return out;
    }
    float k = in.forMobile ? std::fabs(acc.x) : 1.0f;
    // With the default factors, dt 0.01 and k 1, leaning back gives 60 in the air and 200 on the
    // ground, leaning forward -60 and -400. Back wins when both are held.
    if (in.left) {
        out.torqueZ = in.inAir ? in.dt * k * in.inAirRotationSpeed * 600.0f
                               : in.dt * k * in.groundedWeightFactor * 100.0f * float(in.fig);
        if (!in.accelerate) out.rearWheelImpulseZ = -kIdleWheelNudge * in.dt;
        return out;
    }
    if (in.right) {
        out.torqueZ = in.inAir ? -in.dt * k * in.inAirRotationSpeed * 100.0f * float(in.fig2)
                               : -in.dt * k * in.groundedWeightFactor * 200.0f * float(in.fig);
        if (!in.accelerate) out.frontWheelImpulseZ = kIdleWheelNudge * in.dt;
    }
    return out;
}

int TimeBonus(float seconds) {
    return seconds < 20.0f ? 100 : 50;
}

int FinishReward(int level, int backFlips, int frontFlips, float seconds, int stars) {
    // Level 3 with three flips, 18 s and 2 stars earns 150 + 30 + 100 + 2 = 282.
    return 50 * level + 10 * (backFlips + frontFlips) + TimeBonus(seconds) + stars;
}

int UnlockedAfterFinish(int level, int unlocked, int maxLevel) {
    return (level >= unlocked && unlocked < maxLevel) ? unlocked + 1 : unlocked;
}

int StarIndex(const std::string& tag) {
    if (tag == "star1") return 0;
    if (tag == "star2") return 1;
    if (tag == "star3") return 2;
    return -1;
}

BodyContact ClassifyBodyContact(const std::string& t, bool boxCollider, bool crashRequested) {
    if (t == "Finish" && !crashRequested) return BodyContact::Finish;
    if (t == "fan" || t == "fan2" || t == "nos") return BodyContact::Nothing;
    if (t == "pipe" && boxCollider) return BodyContact::Nothing;
    if (t == "TreeAnimationTrigger") return BodyContact::TreeAnimation;
    if (t == "water") return BodyContact::Water;
    if (t == "CameraEffectTriggers") return BodyContact::Nothing;
    if (t == "signal") return BodyContact::Signal;
    if (t == "greenlight") return BodyContact::GreenLight;
    if (t == "probTriggers") return BodyContact::ProbTrigger;
    if (StarIndex(t) >= 0) return BodyContact::Star;
    if (t == "HelicopterTrigger") return BodyContact::Nothing;
    if (t == "Checkpoint") return BodyContact::Nothing;
    // A tag without a rule above is a crash, so a new harmless trigger needs its own rule; a pipe
    // whose collider is not a box also ends here.
    return BodyContact::Crash;
}

}  // namespace sl::ride
