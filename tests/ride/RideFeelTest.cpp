// How the shipped bikes behave on the ground: the hop of the jump, Space as the jump
// button, hard landings, lean back at speed, and a crash that stays on the track. Each case
// rides every bike prefab; bench/ride_feel prints the same figures and the air ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "RideTestSupport.h"

namespace sl {
namespace {

using test::ResetRideStatics;
using test::RideFixture;

const char* const kBikes[] = {"prefabs/bike1.json", "prefabs/bike2.json", "prefabs/bike3.json"};

struct RideFeel : RideFixture {
    Motorcycle_Controller* mc = nullptr;

    // A bike of `prefab` on a long flat, `withGameplay` with the level controller's stand-in.
    void Ride(const std::string& prefab, Vector3 at = {0, 0, 0}, bool withGameplay = false) {
        ResetRideStatics();
        Input::Reset();
        LoadRig(withGameplay);
        AddGround({{-50, 0}, {5000, 0}});
        mc = SpawnBike(at, prefab);
        engine.StepFrames(1);
    }
    // Throttle below `speed`, for `seconds`.
    void Cruise(float speed, float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            mc->isAccBtn = mc->body->velocity().x < speed;
            engine.Step();
        }
    }
    float Pitch() const { return Mathf::DeltaAngle(0, mc->FrameAngle()); }
    // Height of the lower wheel's lowest point above the flat at y = 0.
    float Clearance() const {
        float r = mc->rearWheel->gameObject()->GetComponent<SphereCollider>()->radius();
        return std::min(mc->rearWheel->position().y, mc->frontWheel->position().y) - r;
    }
};

// The jump button's request and the Space key give the same single hop of about a metre,
// level from take-off to landing, at a standstill and at riding speeds; the frame's cross
// drag, set aside for the hop, is back once it has landed.
TEST_F(RideFeel, TheJumpIsOneLevelHopOfAboutAMetreByButtonOrSpace) {
    for (const char* prefab : kBikes)
        for (float speed : {0.0f, 8.0f, 12.0f})
            for (bool space : {false, true}) {
                if (space && speed > 10) continue;
                SCOPED_TRACE(std::string(prefab) + (space ? " Space" : " button") + " at " +
                             std::to_string(int(speed)));
                Ride(prefab);
                Cruise(speed, 4);
                float drag = mc->body->crossDrag();
                if (space)
                    Input::InjectKey(KeyCode::Space, true);
                else
                    mc->isJump = true;
                float top = 0, worst = 0, landing = 0;
                int offFrames = 0, hops = 0;
                bool off = false;
                for (int i = 0; i < 60 * 3; ++i) {
                    if (i == 1 && space) Input::InjectKey(KeyCode::Space, false);
                    mc->isAccBtn = mc->body->velocity().x < speed;
                    engine.Step();
                    float c = Clearance();
                    top = std::max(top, c);
                    worst = std::max(worst, std::fabs(Pitch()));
                    if (c > 0.05f) ++offFrames;
                    if (c > 0.05f && !off) ++hops;
                    if (off && c <= 0.05f) landing = Pitch();
                    off = c > 0.05f;
                }
                EXPECT_GT(top, 0.75f) << "wheels clear the ground by about a metre";
                EXPECT_LT(top, 1.35f);
                EXPECT_EQ(hops, 1) << "one hop, no bounce";
                EXPECT_GT(offFrames, 40) << "most of a second in the air";
                EXPECT_LT(std::fabs(landing), 6) << "it lands level";
                EXPECT_LT(worst, 25) << "the frame stays near level, landing included";
                EXPECT_FALSE(Motorcycle_Controller::crash);
                EXPECT_EQ(mc->body->crossDrag(), drag);
            }
}

// With a level controller the key goes through its jump button, lock-out and all.
TEST_F(RideFeel, SpaceWithALevelControllerPressesItsJumpButton) {
    Ride(kBikes[0], {0, 0, 0}, true);
    Input::InjectKey(KeyCode::Space, true);
    engine.Step();
    Input::InjectKey(KeyCode::Space, false);
    engine.StepFrames(3);
    EXPECT_EQ(std::count(gp->calls.begin(), gp->calls.end(), "JumpButton"), 1);
    EXPECT_FALSE(mc->isJump) << "the request is the level's to make";
}

// Held at the start: throttle, lean and jump pressed in the countdown move nothing, and the
// jump pressed then is not saved up for the moment the bike is let go.
TEST_F(RideFeel, HeldAtTheStartNothingMovesAndNoJumpWaitsForGo) {
    Ride(kBikes[0], {0, 0.3f, 0});
    mc->HoldAtStart(true);
    mc->isAccBtn = mc->isLeftBtn = true;
    engine.StepSeconds(1);  // it settles onto the ground
    float x0 = mc->body->position().x;
    mc->isJump = true;
    engine.StepSeconds(1);
    EXPECT_NEAR(mc->body->position().x, x0, 0.01f);
    EXPECT_LT(Clearance(), 0.02f) << "no hop while held";
    mc->isLeftBtn = false;
    mc->HoldAtStart(false);
    float top = 0;
    for (int i = 0; i < 60; ++i) {
        engine.Step();
        top = std::max(top, Clearance());
    }
    EXPECT_LT(top, 0.1f) << "the countdown's jump was dropped";
    EXPECT_GT(mc->body->position().x - x0, 1) << "away under throttle";
    EXPECT_EQ(mc->body->constraints(), RigidbodyConstraints::FreezePositionZ |
                                           RigidbodyConstraints::FreezeRotationX |
                                           RigidbodyConstraints::FreezeRotationY)
        << "the prefab's own constraints back";
}

// Thrown at the flat at up to 25 m/s: no wheel goes into the ground, and the bike rides on.
TEST_F(RideFeel, HardLandingsStayOnTheGroundAndRideOn) {
    struct Throw {
        Vector2 v;
        float height;
    } throws[] = {{{18.5f, -4}, 1.5f}, {{21.6f, -12.5f}, 4.5f}, {{12.5f, -21.6f}, 12.5f},
                  {{0, -20}, 10.5f},   {{0, -20}, 5.9f},        {{0, -20}, 7.1f},
                  {{0, -25}, 10.1f},   {{0, -25}, 8.3f}};  // straight down, where forks used to wedge
    for (const char* prefab : kBikes)
        for (const Throw& t : throws) {
            SCOPED_TRACE(std::string(prefab) + " at " + std::to_string(t.v.x) + ", " + std::to_string(t.v.y));
            Ride(prefab, {0, t.height, 0});
            for (Rigidbody* b : mc->gameObject()->GetComponentsInChildren<Rigidbody>())
                b->set_velocity({t.v.x, t.v.y, 0});
            float deepest = 0;
            mc->isAccBtn = true;
            for (int i = 0; i < 60 * 4; ++i) {
                engine.Step();
                deepest = std::min(deepest, Clearance());
            }
            EXPECT_GT(deepest, -0.1f) << "a wheel went into the ground";
            EXPECT_GT(Clearance(), -0.03f) << "and stayed there";
            if (!Motorcycle_Controller::crash) {
                EXPECT_GT(mc->body->velocity().x, 2) << "the bike is stuck";
            }
        }
}

// Lean back held for 0.3 s at riding speed lifts the front a little and never loops the
// bike; lean forward brings the front straight back down.
TEST_F(RideFeel, LeanBackAtSpeedDoesNotLoopAndLeanForwardLevels) {
    for (const char* prefab : kBikes)
        for (float speed : {8.0f, 30.0f}) {  // 30: throttle held all the way
            SCOPED_TRACE(std::string(prefab) + " at " + std::to_string(int(speed)));
            Ride(prefab);
            Cruise(speed, 5);
            float peak = 0;
            for (int i = 0; i < 18; ++i) {
                mc->isLeftBtn = true;
                mc->isAccBtn = mc->body->velocity().x < speed;
                engine.Step();
                peak = std::max(peak, Pitch());
            }
            mc->isLeftBtn = false;
            mc->isRightBtn = true;
            int toLevel = -1;
            for (int i = 0; i < 120; ++i) {
                mc->isAccBtn = mc->body->velocity().x < speed;
                engine.Step();
                peak = std::max(peak, Pitch());
                if (toLevel < 0 && Pitch() < 5) toLevel = i;
            }
            EXPECT_LT(peak, 45) << "the front comes up, the bike does not go over";
            EXPECT_GE(toLevel, 0) << "lean forward levels it";
            EXPECT_LT(toLevel, 60);
            EXPECT_FALSE(Motorcycle_Controller::crash);
        }
}

// A crash at speed over a bump: every body of bike and rider tumbles on the track's plane
// (the track is 4 wide) instead of drifting off it and falling for ever.
TEST_F(RideFeel, ACrashedBikeAndRiderStayOnTheTrack) {
    for (const char* prefab : kBikes) {
        SCOPED_TRACE(prefab);
        ResetRideStatics();
        LoadRig();
        AddGround({{-50, 0}, {30, 0}, {32, 1.2f}, {34, 0}, {400, 0}});
        mc = SpawnBike({0, 0, 0}, prefab);
        engine.StepFrames(1);
        Cruise(30, 3.2f);
        Motorcycle_Controller::crash = true;
        float worst = 0, lowest = 0;
        for (int i = 0; i < 60 * 8; ++i) {
            engine.Step();
            for (Rigidbody* b : mc->gameObject()->GetComponentsInChildren<Rigidbody>()) {
                worst = std::max(worst, std::fabs(b->position().z));
                lowest = std::min(lowest, b->position().y);
            }
        }
        EXPECT_TRUE(Motorcycle_Controller::crashed);
        EXPECT_LT(worst, 2.0f) << "off the track";
        EXPECT_GT(lowest, -1.0f) << "through the ground";
    }
}

}  // namespace
}  // namespace sl
