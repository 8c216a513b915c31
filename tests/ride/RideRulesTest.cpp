// The ride's rules as tables: flips, lean, pitch, torques, reward, unlock, body contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ride/RideRules.h"
#include "state/GameConstants.h"

namespace sl::ride {
namespace {

// Feeds the ride's rule functions with rows of inputs and compares the results, with no engine,
// scene or physics running. StepFlip is the one function here that carries state from call to
// call, so its cases are whole sequences of frames run through one FlipState. The other functions
// get everything they need as arguments, so their rows can be reordered or extended freely. Row
// labels and values are streamed into the failure messages, which is how a failing row is found.
struct FlipFrame {
    float angle;
    bool onGround;
    FlipKind expect;
    // Both counts are what the state holds after this frame has been stepped, so a landing frame
    // already shows the reset.
    int backInOneGo, frontInOneGo;
};

// The frames run in order on one state, so each expectation depends on the angles before it;
// inserting or removing a frame can change the rows that follow.
struct FlipCase {
    const char* what;
    std::vector<FlipFrame> frames;
};

TEST(RideFlipTable, SequencesOfFrameAngles) {
    using F = FlipKind;
    // The sequences pin down a two-stage rule. An angle strictly between 210 and 220 arms the
    // state; after that an angle above 320 counts a back flip and one below 30 a front flip, and
    // counting disarms it. So 215, 330, 350 gives one back flip and not two, while 215, 330, 100,
    // 216, 340 gives two because 216 arms it again.
    const std::vector<FlipCase> cases = {
        {"a full back flip: up, through the band, over 320",
         {{10, true, F::None, 0, 0},
          {90, false, F::None, 0, 0},
          {180, false, F::None, 0, 0},
          {215, false, F::None, 0, 0},
          {300, false, F::None, 0, 0},
          {330, false, F::Back, 1, 0},
          {350, false, F::None, 1, 0}}},
        {"a full front flip: down through the band and on below 30",
         {{350, false, F::None, 0, 0},
          {270, false, F::None, 0, 0},
          {212, false, F::None, 0, 0},
          {120, false, F::None, 0, 0},
          {29, false, F::Front, 0, 1},
          {10, false, F::None, 0, 1}}},
        {"stepping over the band between two frames arms nothing",
         {{200, false, F::None, 0, 0},
          {225, false, F::None, 0, 0},
          {330, false, F::None, 0, 0},
          {10, false, F::None, 0, 0}}},
        {"the band is open at both ends",
         {{210, false, F::None, 0, 0}, {220, false, F::None, 0, 0}, {330, false, F::None, 0, 0}}},
        {"armed at 215 and back over 320 counts a back flip without a full turn",
         {{215, false, F::None, 0, 0}, {321, false, F::Back, 1, 0}}},
        {"armed at 215 and on below 30 counts a front flip",
         {{215, false, F::None, 0, 0}, {20, false, F::Front, 0, 1}}},
        {"two back flips in one jump count up the in-one-go number",
         {{215, false, F::None, 0, 0},
          {330, false, F::Back, 1, 0},
          {100, false, F::None, 1, 0},
          {216, false, F::None, 1, 0},
          {340, false, F::Back, 2, 0}}},
        {"landing resets the in-one-go counts before the next jump",
         {{215, false, F::None, 0, 0},
          {330, false, F::Back, 1, 0},
          {0, true, F::None, 0, 0},
          {215, false, F::None, 0, 0},
          {330, false, F::Back, 1, 0}}},
        {"a flip counted in the frame of landing still counts, after the reset",
         {{215, false, F::None, 0, 0},
          {330, false, F::Back, 1, 0},
          {215, false, F::None, 1, 0},
          {335, true, F::Back, 1, 0}}},
        {"thresholds are strict: 320 and 30 do not count",
         {{215, false, F::None, 0, 0},
          {320, false, F::None, 0, 0},
          {30, false, F::None, 0, 0},
          {29.9f, false, F::Front, 0, 1}}},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, so that an armed flip or a count cannot leak into the next
        // one.
        FlipState s;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const FlipFrame& f = c.frames[i];
            // StepFlip changes the state as well as returning the flip, so it must run once per
            // frame, before the counts are read. On the ground it clears the counts before judging
            // the flip: with one back flip counted, 335 on the ground goes 1, 0, 1 and not 1, 2.
            FlipKind k = StepFlip(s, f.angle, f.onGround);
            EXPECT_EQ(k, f.expect) << c.what << ", frame " << i << " at " << f.angle;
            EXPECT_EQ(s.bFlipInOneGo, f.backInOneGo) << c.what << ", frame " << i;
            EXPECT_EQ(s.fFlipInOneGo, f.frontInOneGo) << c.what << ", frame " << i;
        }
    }
}

TEST(RideFlipTable, AngleAboutZIsInZeroTo360) {
    // Includes angles outside one turn: -30 has to come back as 330, and 725 as 5.
    for (float deg : {0.0f, 15.0f, 179.0f, 215.0f, 330.0f, -30.0f, 725.0f}) {
        float a = AngleAboutZ(Quaternion::Euler(0, 0, deg));
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
        // Compared around the circle, because rounding may turn 0 into something just under 360,
        // which is still the right direction.
        EXPECT_NEAR(Mathf::DeltaAngle(a, deg), 0.0f, 0.01f) << deg;
    }
}

TEST(RideLean, MovesTowardsTheChosenTargetAndStaysWithoutInput) {
    const Vector3 back{-0.4f, 0, 0}, fwd{0.4f, 0.1f, 0};
    Vector3 t{};
    t = LeanTarget(t, true, true, false, back, fwd, 2.0f, 0.1f);
    EXPECT_NEAR(t.x, -0.08f, 1e-5f) << "a fifth of the way at rate 2 over 0.1 s";
    // The back flag is still true here; it is the first flag being false that keeps the target
    // where it was.
    Vector3 held = LeanTarget(t, false, true, false, back, fwd, 2.0f, 0.1f);
    EXPECT_EQ(held, t) << "without a lean input the hips stay; no return to neutral";
    Vector3 both = LeanTarget({}, true, true, true, back, fwd, 2.0f, 0.1f);
    Vector3 expect = Vector3::Lerp(Vector3::Lerp({}, back, 0.2f), fwd, 0.2f);
    EXPECT_NEAR(both.x, expect.x, 1e-6f) << "back first, then forward from there";
    // 2 * 5 = 10 would carry the hips far past the target if the factor were not limited.
    Vector3 far = LeanTarget({}, true, false, true, back, fwd, 2.0f, 5.0f);
    EXPECT_EQ(far, fwd) << "the factor is clamped to 1";
}

TEST(RidePitch, FollowsTheSquaredSpinAndDecays) {
    // Decay takes off 2 per second and stops at 0.5, so even a pitch of 0 is lifted to 0.5, while
    // 1.8 after 0.1 s gives 1.8 - 0.2 = 1.6.
    EXPECT_FLOAT_EQ(DecayPitch(0.0f, 1.0f / 60), 0.5f) << "pitch starts at 0 and is 0.5 after a frame";
    EXPECT_FLOAT_EQ(ThrottlePitch(0.0f, false, 0, 60, 1.0f / 60), 0.5f);
    // s = 30^2 = 900: 1 + 2 * (1/60) * 900 / 60 = 1.5.
    EXPECT_NEAR(ThrottlePitch(0.5f, true, 900.0f, 60.0f, 1.0f / 60), 1.5f, 1e-5f);
    // The same formula gives 1 + 2 * (1/60) * 3600 / 60 = 3 before the limit of 1.8 applies.
    EXPECT_FLOAT_EQ(ThrottlePitch(0.5f, true, 3600.0f, 60.0f, 1.0f / 60), 1.8f) << "capped";
    EXPECT_FLOAT_EQ(DecayPitch(1.8f, 0.1f), 1.6f);
}

TEST(RideRotationTorque, TheDriveConstants) {
    // Per unit of dt (1 s here) with the constructor values, k = 1.
    struct Row {
        const char* what;
        bool tilt, left, right, inAir;
        Vector3 acc;
        float torque;
    };
    // With tilt the torque is x times -2000 on the ground and x times -1000 in the air, so x = -1
    // gives 2000 and x = 0.5 in the air gives -500. Leaning forward on the ground is twice as
    // strong as leaning back, yet with both flags set the result is 20000, not the sum of -20000.
    const std::vector<Row> rows = {
        {"lean back on the ground", false, true, false, false, {}, 20000},
        {"lean back in the air", false, true, false, true, {}, 6000},
        {"lean forward on the ground", false, false, true, false, {}, -40000},
        {"lean forward in the air", false, false, true, true, {}, -6000},
        {"both leans: only lean back turns", false, true, true, false, {}, 20000},
        {"no input", false, false, false, false, {}, 0},
        {"tilt on the ground, x = -1", true, false, false, false, {-1, 0, 0}, 2000},
        {"tilt in the air, x = 0.5", true, false, false, true, {0.5f, 0, 0}, -500},
        {"tilt ignores the lean flags", true, true, false, false, {0, 0, 0}, 0},
    };
    for (const auto& r : rows) {
        RotationInput in;
        in.dt = 1.0f;
        in.usingAccelerometer = r.tilt;
        in.left = r.left;
        in.right = r.right;
        in.inAir = r.inAir;
        in.acceleration = r.acc;
        EXPECT_FLOAT_EQ(RotationTorque(in).torqueZ, r.torque) << r.what;
    }
    RotationInput in;
    // The wheel impulse is 0.5 per second of dt, here 0.5 * 0.01 = 0.005, and it goes away once
    // the throttle is held.
    in.dt = 0.01f;
    in.left = true;
    RotationOutput o = RotationTorque(in);
    EXPECT_FLOAT_EQ(o.rearWheelImpulseZ, -0.005f) << "lean back off the throttle nudges the rear wheel";
    in.accelerate = true;
    EXPECT_FLOAT_EQ(RotationTorque(in).rearWheelImpulseZ, 0.0f);
    in = {};
    // The reset above also clears the throttle and puts dt back to its default, so the 0.005
    // expected next depends on that default.
    in.right = true;
    EXPECT_FLOAT_EQ(RotationTorque(in).frontWheelImpulseZ, 0.005f);
    in.forMobile = true;
    // 0.25 of the full -40000 is -10000.
    in.acceleration = {0.25f, 0, 0};
    in.dt = 1.0f;
    EXPECT_FLOAT_EQ(RotationTorque(in).torqueZ, -10000.0f) << "touch controls scale by |acceleration x|";
    in.usingAccelerometer = true;
    // x is 0 here, so the 1000 can come only from y: 0.5 * 2000.
    in.acceleration = {0, -0.5f, 0};
    EXPECT_FLOAT_EQ(RotationTorque(in).torqueZ, 1000.0f) << "tilt with touch controls uses |acceleration y|";
}

TEST(RideFinishReward, ExampleAndTimeBonus) {
    // The first argument is worth 50 a unit, 3 * 50 = 150; the next two together bring 30, the 15
    // s clock 100, and the last argument is added as it is.
    EXPECT_EQ(FinishReward(3, 2, 1, 15.0f, 4), 284) << "150 + 30 + 100 + 4";
    EXPECT_EQ(TimeBonus(19.99f), 100);
    EXPECT_EQ(TimeBonus(20.0f), 50) << "a clock of exactly 20 s earns the lower bonus";
    EXPECT_EQ(TimeBonus(75.0f), 50);
    // 50 for the first argument plus the lower time bonus of 50.
    EXPECT_EQ(FinishReward(1, 0, 0, 20.0f, 0), 100);
}

TEST(RideFinishReward, UnlockRule) {
    const int max = GameConstants::maxLevel;
    struct Row {
        int level, unlocked, expect;
    };
    // A finish at or above the unlocked level opens just one more, even from further ahead: level
    // 5 with 3 unlocked gives 4. Replaying an earlier level changes nothing. The row 9, 9, 9 holds
    // only while maxLevel is 9, so raising the constant means changing this table.
    const std::vector<Row> rows = {
        {1, 1, 2}, {3, 3, 4}, {5, 3, 4}, {8, 8, 9}, {9, 9, 9}, {2, 5, 5}, {8, 9, 9},
    };
    for (const auto& r : rows)
        EXPECT_EQ(UnlockedAfterFinish(r.level, r.unlocked, max), r.expect)
            << "level " << r.level << " with " << r.unlocked << " unlocked";
}

TEST(RideBodyContact, TagsInTheirOrder) {
    using B = BodyContact;
    struct Row {
        const char* tag;
        bool box, crash;
        B expect;
    };
    // A tag the classifier does not know counts as a crash, as star4, Untagged and the lower-case
    // finish show, so a new harmless trigger needs a rule of its own. The box flag excuses a pipe
    // but not the ground, and water is still water after a crash.
    const std::vector<Row> rows = {
        {"Finish", false, false, B::Finish},
        {"Finish", true, true, B::Crash},  // after a crash: the crash branch, which then stops
        {"fan", false, false, B::Nothing},
        {"fan2", false, false, B::Nothing},
        {"nos", false, false, B::Nothing},
        {"pipe", true, false, B::Nothing},
        {"pipe", false, false, B::Crash},
        {"TreeAnimationTrigger", false, false, B::TreeAnimation},
        {"water", false, false, B::Water},
        {"water", false, true, B::Water},
        {"CameraEffectTriggers", false, false, B::Nothing},
        {"signal", false, false, B::Signal},
        {"greenlight", false, false, B::GreenLight},
        {"probTriggers", false, false, B::ProbTrigger},
        {"star1", false, false, B::Star},
        {"star3", false, false, B::Star},
        {"star4", false, false, B::Crash},
        {"HelicopterTrigger", false, false, B::Nothing},
        {"Checkpoint", false, false, B::Nothing},
        {"Ground", true, false, B::Crash},
        {"Untagged", false, false, B::Crash},
        {"finish", false, false, B::Crash},  // tags are case-sensitive
    };
    for (const auto& r : rows)
        EXPECT_EQ(ClassifyBodyContact(r.tag, r.box, r.crash), r.expect) << r.tag << " box=" << r.box;
    // The index is one less than the digit, and -1 means no star, so a caller must check it before
    // indexing with it.
    EXPECT_EQ(StarIndex("star2"), 1);
    EXPECT_EQ(StarIndex("star"), -1);
}

}  // namespace
}  // namespace sl::ride
