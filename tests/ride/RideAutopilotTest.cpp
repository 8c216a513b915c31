// The autopilot rides the test level to the finish through the bike's button flags, and a
// second run gives the same time, flips and positions.
#include <gtest/gtest.h>

#include <vector>

#include "RideTestSupport.h"
#include "platform/core/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "ride/Autopilot.h"

namespace sl {
namespace {

using test::ResetRideStatics;
using test::RideFixture;

struct RideResult {
    bool finished = false;
    int frames = 0, backFlips = 0, frontFlips = 0, score = 0;
    bool checkpoint = false, bridgeFell = false, pickedUp = false;
    std::vector<Vector3> positions;
};

// One run of the test level in an engine of its own, as one run of the program (engines
// made one after the other, not nested: timed sequences belong to the first engine alive).
RideResult Ride(int maxFrames = 60 * 40) {
    ResetRideStatics();
    RegisterGameComponents();
    Layers::Define(8, "Motorcycle");
    Layers::Define(9, "Ragdoll");
    RideResult r;
    Engine run;
    run.AddSystem(std::make_unique<InputSystem>());
    run.AddSystem(std::make_unique<UiSystem>());
    run.AddSystem(std::make_unique<PhysicsSystem>());
    run.AddSystem(std::make_unique<AnimSystem>());
    AudioOptions audio;
    audio.output = AudioOutput::Null;
    run.AddSystem(std::make_unique<AudioSystem>(audio));
    std::string err;
    EXPECT_TRUE(run.scenes().LoadNow("testlevel", &err)) << err;
    EnableAutopilot();
    while (!BodyTrigger::finish && !Motorcycle_Controller::crashed && r.frames < maxFrames) {
        run.Step();
        ++r.frames;
    }
    run.StepSeconds(1);
    r.finished = BodyTrigger::finish && !Motorcycle_Controller::crash;
    r.backFlips = Motorcycle_Controller::bFlip;
    r.frontFlips = Motorcycle_Controller::fFlip;
    r.score = Motorcycle_Controller::score;
    r.checkpoint = GamePlayDesign::isCheckPointCollected;
    r.bridgeFell = !GameObject::Find("Level/bridge")->GetComponent<Rigidbody>()->isKinematic();
    r.pickedUp = GameObject::Find("Level/star") == nullptr;
    for (Rigidbody* rb : GameObject::FindWithTag("OurPlayer")->GetComponentsInChildren<Rigidbody>(true))
        r.positions.push_back(rb->position());
    return r;
}

struct RideAutopilot : RideFixture {};

TEST(RideAutopilotRun, RidesTheTestLevelToTheFinishAndAgainAlike) {
    Log::SetEcho(false);
    RideResult first = Ride();
    EXPECT_TRUE(first.finished) << "after " << first.frames << " frames";
    EXPECT_LT(first.frames, 60 * 20) << "well under 20 s";
    EXPECT_GE(first.backFlips, 1) << "the kicker's long drop leaves time for a flip";
    EXPECT_EQ(first.score, 100 * first.backFlips + 150 * first.frontFlips);
    EXPECT_TRUE(first.bridgeFell) << "the rear wheel broke the bridge on the way";
    EXPECT_TRUE(first.pickedUp) << "and took the pickup";
    EXPECT_TRUE(first.checkpoint) << "and passed the signal";

    RideResult second = Ride();
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.backFlips, first.backFlips);
    EXPECT_EQ(second.frontFlips, first.frontFlips);
    ASSERT_EQ(second.positions.size(), first.positions.size());
    for (size_t i = 0; i < first.positions.size(); ++i)
        EXPECT_EQ(second.positions[i], first.positions[i]) << i;
    ResetRideStatics();
    Log::SetEcho(true);
}

TEST_F(RideAutopilot, WaitsForTheCountdownAndUsesTheButtonFlags) {
    LoadRig();
    AddGround({{-50, 0}, {300, 0}});
    Motorcycle_Controller* mc = SpawnBike();
    gp->StartTimer = 2;  // the level still counts down
    EnableAutopilot();
    engine.StepFrames(30);
    EXPECT_FALSE(mc->isAccBtn) << "no throttle before GO";
    EXPECT_LT(mc->body->position().x, 0.1f);
    gp->StartTimer = -1;
    engine.StepFrames(30);
    EXPECT_TRUE(mc->accelerate) << "through the on-screen button's flag";
    EXPECT_GT(mc->body->velocity().x, 2.0f);
    // Out of the player's hands it lets go, and ends the run a few seconds later.
    Motorcycle_Controller::isControllable = false;
    engine.Step();
    EXPECT_FALSE(mc->isAccBtn);
    EXPECT_TRUE(Log::Contains("Autopilot: stopped"));
    engine.StepSeconds(6.1);
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace sl
