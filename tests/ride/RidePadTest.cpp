// A pad on the bike: SDL's virtual joystick, read with no window, sets the controller's
// flags; pulling it out mid-ride lets every control go.
#include <gtest/gtest.h>

#include <algorithm>

#include "RideTestSupport.h"
#include "VirtualPad.h"
#include "platform/input/GamePads.h"

namespace sl {
namespace {

struct RidePad : test::RideFixture {
    RidePad() {
        Input::SetEventPump([this] { pads.Pump(); });
    }
    ~RidePad() override { Input::SetEventPump(nullptr); }
    bool Jumped() const { return std::count(gp->calls.begin(), gp->calls.end(), "JumpButton") > 0; }
    GamePads pads{""};
};

TEST_F(RidePad, TriggersStickAndButtonsRideAndPullingThePadOutLetsGo) {
    LoadRig();
    AddGround({{-50, 0}, {200, 0}});
    Motorcycle_Controller* mc = SpawnBike();
    engine.StepFrames(1);
    auto pad = std::make_unique<test::VirtualPad>();
    engine.Step();
    ASSERT_EQ(pads.count(), 1);

    pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.8f);
    engine.Step();
    EXPECT_TRUE(mc->accelerate);
    EXPECT_FALSE(mc->brake);
    EXPECT_TRUE(mc->left && mc->leftORright && !mc->right) << "the stick leans back";
    pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f);  // inside the dead zone
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    engine.Step();
    EXPECT_TRUE(mc->accelerate && mc->brake) << "both triggers: both flags, as two held buttons";
    EXPECT_TRUE(mc->right && !mc->left) << "the d-pad leans forward";
    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    engine.Step();
    EXPECT_TRUE(Jumped()) << "A asks the level for a jump, as the jump button does";
    EXPECT_TRUE(mc->isNos) << "RB is the nitro";
    engine.StepSeconds(0.5);

    // Out it comes, everything held: the bike must not ride on by itself.
    pad.reset();
    engine.Step();
    EXPECT_EQ(pads.count(), 0);
    engine.Step();
    EXPECT_FALSE(mc->accelerate || mc->brake || mc->left || mc->right || mc->leftORright);
    engine.StepSeconds(1);
    EXPECT_FALSE(Motorcycle_Controller::crash);
    EXPECT_TRUE(Motorcycle_Controller::isControllable);
}

}  // namespace
}  // namespace sl
