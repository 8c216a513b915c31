// A pad from SDL's virtual joystick driver, read through the game-controller layer with no
// window: plugging in, its buttons, sticks and triggers as the game reads them, the menu's
// focus, and pulling it out with controls held.
#include <gtest/gtest.h>

#include <tuple>

#include "TestSupport.h"
#include "VirtualPad.h"
#include "platform/core/GameObject.h"
#include "platform/input/GamePads.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace sl {
namespace {

struct GamePadsTest : test::EngineFixture {
    GamePadsTest() {
        Screen::SetSize(1280, 720);
        engine.AddSystem(std::make_unique<InputSystem>());
        engine.AddSystem(std::make_unique<UiSystem>());
        Input::Reset();
        Input::SetEventPump([this] { pads.Pump(); });
    }
    ~GamePadsTest() override {
        Input::SetEventPump(nullptr);
        Input::Reset();
        Screen::Reset();
    }
    GamePads pads{""};
};

TEST_F(GamePadsTest, APluggedInPadRidesAndIsLetGoWhenPulledOut) {
    auto pad = std::make_unique<test::VirtualPad>();
    engine.Step();
    ASSERT_EQ(pads.count(), 1) << "the plug-in event opened it";

    pad->Button(SDL_CONTROLLER_BUTTON_A, true);
    engine.Step();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton0));
    EXPECT_EQ(Input::lastDevice(), InputDevice::Pad);

    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -1);
    pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    engine.Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_TRUE(Input::GetButtonDown("Nitro"));

    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -1);  // SDL's up
    pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5f);
    pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    engine.Step();
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), 1.0f) << "up is +, as on the screen";
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 0.444f - 1.0f, 0.01f)
        << "the triggers are analogue, measured from their dead zone";

    // Pulled out with the stick, a trigger and two buttons held: all of it lets go.
    pad.reset();
    engine.Step();
    EXPECT_EQ(pads.count(), 0);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton0));
    EXPECT_FALSE(Input::GetButton("Nitro"));
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_EQ(Input::GetPadAxis(PadAxis::LeftY), 0.0f);

    // And plugged in again.
    test::VirtualPad again;
    engine.Step();
    EXPECT_EQ(pads.count(), 1);
    again.Button(SDL_CONTROLLER_BUTTON_START, true);
    engine.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "Start is the back key";
}

TEST_F(GamePadsTest, TheDpadMovesTheMenusFocus) {
    // Three buttons: Left and Right side by side, Below under Left.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (auto [name, x, y] :
         {std::tuple{"Left", -200.0f, 0.0f}, {"Right", 200.0f, 0.0f}, {"Below", -200.0f, -200.0f}}) {
        GameObject* b = GameObject::Create(name, canvas->transform());
        b->AddComponent<RectTransform>()->set_anchoredPosition({x, y});
        b->AddComponent<Image>();
        b->AddComponent<Button>();
    }
    test::VirtualPad pad;
    engine.Step();
    auto press = [&](SDL_GameControllerButton b) {
        pad.Button(b, true);
        engine.Step();
        pad.Button(b, false);
        engine.Step();
        Selectable* s = Navigation::Focused();
        return s ? s->gameObject()->name() : std::string("-");
    };
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "Left") << "the first press shows the focus";
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "Right");
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "Left");
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_DOWN), "Below");
}

// A mapping file in SDL's format is read on top of SDL's own database: a plain joystick that
// SDL does not know becomes a pad, with the buttons the file gives it (here the first two
// swapped). A line SDL cannot read is skipped.
TEST_F(GamePadsTest, AMappingFileMakesAnUnknownJoystickAPad) {
    test::VirtualPad stick(false);
    engine.Step();
    EXPECT_EQ(pads.count(), 0) << "unknown to SDL: not a pad";
    test::TempDir dir;
    dir.Write("gamecontrollerdb.txt",
              "# a comment\nnot a mapping at all\n" + stick.Guid() +
                  ",Test stick,a:b1,b:b0,x:b2,y:b3,back:b4,guide:b5,start:b6,leftx:a0,lefty:a1,"
                  "platform:Linux,\n");
    GamePads mapped(dir.file("gamecontrollerdb.txt"));
    EXPECT_TRUE(Log::Contains("gamecontrollerdb.txt: 1 pad mappings"));
    Input::SetEventPump([&] { mapped.Pump(); });
    engine.Step();
    ASSERT_EQ(mapped.count(), 1) << "the mapping made it a pad";
    stick.Button(SDL_CONTROLLER_BUTTON_A, true);  // the joystick's button 0
    engine.Step();
    EXPECT_TRUE(Input::GetPadButton(PadButton::B));
    EXPECT_FALSE(Input::GetPadButton(PadButton::A));
    Input::SetEventPump([this] { pads.Pump(); });
}

}  // namespace
}  // namespace sl
