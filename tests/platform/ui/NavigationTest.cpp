// The keyboard's and pads' focus on a small menu: where it starts and moves, what it skips,
// pressing, the back key, hiding under a finger, the held direction's repeat, and the ride
// controls that fade while keys or a pad are in use.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/UiSystem.h"

namespace sl {
namespace {

// Stands in for game code on the receiving end of the menu's events: each method appends one line
// to the list, so a test can compare what was called, in which order and with what argument.
class NavTestReceiver : public Component {
  public:
    std::vector<std::string> calls;
    void Say(std::string what) { calls.push_back(what); }
    void Hold(bool on) { calls.push_back(on ? "hold on" : "hold off"); }
    // Adding 0.5 before the cast rounds to the nearest whole percent, so 0.6 gives "volume 60"
    // even if the float lands a hair under. This holds for values from 0 up; the cast would round
    // negatives toward zero.
    void Volume(float v) { calls.push_back("volume " + std::to_string(int(v * 100 + 0.5f))); }
    static void Describe(TypeBuilder<NavTestReceiver>& t) {
        t.method("Say", &NavTestReceiver::Say)
            .method("Hold", &NavTestReceiver::Hold)
            .method("Volume", &NavTestReceiver::Volume);
    }
};

// Loads the menu afresh for each test. Screen and Input keep static state that outlives the
// engine, so the constructor sets it and the destructor puts it back; otherwise a key left down by
// one test would still be held in the next.
struct NavigationTest : test::EngineFixture {
    NavigationTest() {
        Screen::SetSize(1280, 720);
        // Must come before LoadNow, which has to know the component type by name to build the
        // Receiver object.
        Registry::Register<NavTestReceiver>("NavTestReceiver");
        engine.AddSystem(std::make_unique<InputSystem>());
        engine.AddSystem(std::make_unique<UiSystem>());
        Input::Reset();
        std::string err;
        EXPECT_TRUE(engine.scenes().LoadNow(test::FixturePath("ui/navigation.json"), &err)) << err;
        // Gets the scene's first frame over with before a test injects any input.
        engine.Step();
    }
    ~NavigationTest() override {
        Input::Reset();
        Screen::Reset();
    }
    // Gives "-" for no focus, so a test can compare it like a name and a failure prints something
    // readable.
    std::string Focus() const {
        Selectable* s = Navigation::Focused();
        return s ? s->gameObject()->name() : "-";
    }
    // Takes the recorded calls and leaves the list empty, so each check sees just what happened
    // since the one before.
    std::vector<std::string> Calls() {
        return std::exchange(GameObject::Find("Receiver")->GetComponent<NavTestReceiver>()->calls, {});
    }
    // Down for one frame and up for the next. The frame with the key up makes a second Key() of
    // the same code a new press, and one frame is too short for the held repeat to start.
    void Key(KeyCode k) {
        Input::InjectKey(k, true);
        engine.Step();
        Input::InjectKey(k, false);
        engine.Step();
    }
    void Pad(PadButton b) {
        Input::InjectPadButton(b, true);
        engine.Step();
        Input::InjectPadButton(b, false);
        engine.Step();
    }
    void Tap(Vector2 p) {
        Input::InjectTouch(1, p, true);
        engine.Step();
        Input::InjectTouch(1, p, false);
        engine.Step();
    }
};

// The first key press is spent on showing the focus at Play, so the table starts from there and
// not from its first row's target.
TEST_F(NavigationTest, TheFocusMovesToTheNearestWidgetInTheDirectionPressed) {
    EXPECT_EQ(Focus(), "-") << "nothing shows before a key or pad is used";
    Key(KeyCode::DownArrow);
    EXPECT_EQ(Focus(), "Play") << "the first press shows the focus nearest the centre, without moving it";
    struct Case {
        KeyCode key;
        const char* to;
        const char* why;
    };
    // The rows are one walk, not separate cases: each starts where the row before it ended.
    // Adding, dropping or reordering a row changes what the later ones should expect.
    const Case cases[] = {
        {KeyCode::DownArrow, "Volume", "straight down, past the covered button"},
        {KeyCode::DownArrow, "Volume", "nothing further down: it stays"},
        {KeyCode::UpArrow, "Play", "back up"},
        {KeyCode::LeftArrow, "TopLeft", "the switched-off button beside it is skipped"},
        {KeyCode::LeftArrow, "TopLeft", "the edge"},
        {KeyCode::RightArrow, "TopMid", "along the row"},
        {KeyCode::RightArrow, "TopRight", "along the row"},
        {KeyCode::DownArrow, "BottomRight", "the non-navigable button and the ride control are skipped"},
        {KeyCode::LeftArrow, "BottomLeft", "past the covered button"},
    };
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ(Focus(), c.to) << KeyName(c.key) << ": " << c.why;
    }
    EXPECT_TRUE(Calls().empty()) << "moving presses nothing";
    // Focus() compares names alone; this compares the component itself, found by its full path.
    EXPECT_TRUE(GameObject::Find("Canvas/BottomLeft")->GetComponent<Selectable>() == Navigation::Focused());
}

TEST_F(NavigationTest, ReturnAndPadAPressTheFocusAndTheScriptsDoNotSeeIt) {
    Pad(PadButton::A);
    EXPECT_EQ(Focus(), "Play");
    EXPECT_TRUE(Calls().empty()) << "the first press only shows the focus";
    // Injected by hand instead of through Pad(), because the checks below must look at the frame
    // of the press, and Pad() would already have released the button.
    Input::InjectPadButton(PadButton::A, true);
    engine.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{"play"});
    EXPECT_FALSE(Input::GetButtonDown("Jump")) << "the menu took the press";
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton0));
    Input::InjectPadButton(PadButton::A, false);
    engine.Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::JoystickButton0)) << "nor its release";
    Input::InjectPadButton(PadButton::A, true);
    engine.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{"play"}) << "the next press is a fresh one";
    // No step of its own: the next frame sees A go up and Return go down together, and Return must
    // still press Play exactly once.
    Input::InjectPadButton(PadButton::A, false);

    Input::InjectKey(KeyCode::Return, true);
    engine.Step();
    EXPECT_EQ(Calls(), std::vector<std::string>{"play"});
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    Input::InjectKey(KeyCode::Return, false);
    engine.Step();

    // A slider takes left and right as its value, and a press does nothing to it.
    Key(KeyCode::DownArrow);
    EXPECT_EQ(Focus(), "Volume");
    // One push to the right is reported as 0.6, "volume 60". Return adds no second entry, and the
    // focus is still on the slider since the arrow went to its value.
    Key(KeyCode::RightArrow);
    Key(KeyCode::Return);
    EXPECT_EQ(Calls(), std::vector<std::string>{"volume 60"});
    EXPECT_EQ(Focus(), "Volume");
}

// B has two meanings, chosen by whether there is something on screen to navigate: Escape over a
// menu, plain joystick button 1 in a ride. Start and Back give Escape in both.
TEST_F(NavigationTest, PadBIsTheBackKeyOnlyWhereThereIsAMenu) {
    Input::InjectPadButton(PadButton::B, true);
    engine.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "over a menu, B goes back";
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton1)) << "and is not the brake as well";
    Input::InjectPadButton(PadButton::B, false);
    engine.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));

    // A ride: only the touch controls are on screen, so B is the pad's button 1 (the brake).
    for (const char* name : {"TopLeft", "TopMid", "TopRight", "Off", "Play", "Hidden", "BottomLeft",
                             "Covered", "BottomRight", "Volume", "Sheet"})
        GameObject::Find(std::string("Canvas/") + name)->SetActive(false);
    // No step separates switching the menu off from this press, so the choice must rest on what is
    // on screen in the frame of the press.
    Input::InjectPadButton(PadButton::B, true);
    engine.Step();
    EXPECT_EQ(Focus(), "-");
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton1));
    // B is still held down through this loop; Start and Back must give a new Escape press all the
    // same. The fixture's Input::Reset lets go of B at the end.
    for (PadButton b : {PadButton::Start, PadButton::Back}) {
        Input::InjectPadButton(b, true);
        engine.Step();
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << PadButtonName(b) << " is the back key everywhere";
        Input::InjectPadButton(b, false);
        engine.Step();
    }
}

TEST_F(NavigationTest, AFingerHidesTheFocusAndTheNextKeyShowsItWhereItWas) {
    // The first Up shows the focus at Play, the second moves it up to TopMid.
    Key(KeyCode::UpArrow);
    Key(KeyCode::UpArrow);
    EXPECT_EQ(Focus(), "TopMid");
    Tap({5, 5});  // on nothing
    EXPECT_EQ(Focus(), "-");
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(Focus(), "TopMid") << "shown again, not moved";
    Key(KeyCode::LeftArrow);
    EXPECT_EQ(Focus(), "TopLeft");
    // The focused widget goes (its panel closes): the one nearest the centre takes over.
    GameObject::Find("Canvas/TopLeft")->SetActive(false);
    // No key is pressed here: a step alone must move the focus off a widget that has gone, without
    // hiding it.
    engine.Step();
    EXPECT_EQ(Focus(), "Play");
}

TEST_F(NavigationTest, AHeldStickMovesOnceThenRepeats) {
    Key(KeyCode::LeftArrow);
    Key(KeyCode::LeftArrow);
    ASSERT_EQ(Focus(), "TopLeft");
    // A lean of 0.3 must not count as a push even when held for half a second, while 0.9 below
    // moves in the very next frame.
    Input::InjectPadAxis(PadAxis::LeftX, 0.3f);  // inside the push it takes
    engine.StepSeconds(0.5);
    EXPECT_EQ(Focus(), "TopLeft");
    Input::InjectPadAxis(PadAxis::LeftX, 0.9f);
    engine.Step();
    EXPECT_EQ(Focus(), "TopMid") << "at once";
    // Together with the next step this brackets the pause before the first repeat: none at 0.3 s
    // after the move, one by 0.45 s.
    engine.StepSeconds(0.3);
    EXPECT_EQ(Focus(), "TopMid") << "held: a pause first";
    engine.StepSeconds(0.15);
    EXPECT_EQ(Focus(), "TopRight") << "then it repeats";
    // The stick centres and the d-pad goes down in the same frame. The new direction moves at
    // once, from TopRight back to TopMid, without waiting out the stick's repeat.
    Input::InjectPadAxis(PadAxis::LeftX, 0);
    Input::InjectPadButton(PadButton::DpadLeft, true);
    engine.Step();
    EXPECT_EQ(Focus(), "TopMid") << "the d-pad moves too";
    Input::InjectPadButton(PadButton::DpadLeft, false);

    // A stick leaning the bike as a panel opens does not run through the panel's buttons.
    GameObject* canvas = GameObject::Find("Canvas");
    // Switching the whole canvas off drops the focus from TopMid, so when it returns the focus
    // starts again nearest the centre, at Play.
    canvas->SetActive(false);
    Input::InjectPadAxis(PadAxis::LeftX, -1);
    engine.StepSeconds(1);
    canvas->SetActive(true);
    engine.StepSeconds(1);
    EXPECT_EQ(Focus(), "Play") << "held from before: it waits";
    // The frame with the stick centred is what ends the wait; without it the second -1 would be
    // the same push still held.
    Input::InjectPadAxis(PadAxis::LeftX, 0);
    engine.Step();
    Input::InjectPadAxis(PadAxis::LeftX, -1);
    engine.Step();
    EXPECT_EQ(Focus(), "TopLeft") << "let go and pushed again, it moves";
}

TEST_F(NavigationTest, TouchControlsFadeOutForKeysAndPadsAndComeBackOnATouch) {
    auto* controls = GameObject::Find("Canvas/Controls")->GetComponent<TouchControls>();
    // Checked besides fade() to show that the fade reaches the alpha the image is drawn with, not
    // just the number on the parent.
    auto* throttle = GameObject::Find("Canvas/Controls/Throttle")->GetComponent<Image>();
    ASSERT_TRUE(controls && throttle);
    EXPECT_EQ(controls->fade(), 1.0f) << "shown until a key or a pad is used";
    Input::InjectKey(KeyCode::RightArrow, true);
    engine.StepSeconds(0.2);
    // The bounds are loose on purpose of the check: partway at 0.2 s, fully gone at 0.5 s, with
    // the exact rate left open.
    EXPECT_GT(controls->fade(), 0.3f) << "a fade, not a pop";
    EXPECT_LT(controls->fade(), 0.7f);
    engine.StepSeconds(0.3);
    EXPECT_EQ(controls->fade(), 0.0f);
    EXPECT_EQ(throttle->drawColor().a, 0.0f);
    Input::InjectKey(KeyCode::RightArrow, false);
    // A finger on the faded throttle brings the controls back and works the throttle.
    Vector2 at{1140, 80};
    // At alpha 0 the throttle must still be hit by touches. The controls return quicker than they
    // go: full again within 0.2 s, a time that left the fade-out still above 0.3.
    Input::InjectTouch(1, at, true);
    engine.StepSeconds(0.2);
    EXPECT_EQ(controls->fade(), 1.0f);
    EXPECT_EQ(Calls(), std::vector<std::string>{"hold on"});
    Input::InjectTouch(1, at, false);
    engine.Step();
    Input::InjectPadAxis(PadAxis::RightTrigger, 0.05f);  // resting on the trigger is not picking up the pad
    engine.StepSeconds(0.5);
    EXPECT_EQ(controls->fade(), 1.0f);
    // The same trigger pulled fully does count as using the pad, so the half second that changed
    // nothing at 0.05 now fades the controls out.
    Input::InjectPadAxis(PadAxis::RightTrigger, 1);
    engine.StepSeconds(0.5);
    EXPECT_EQ(controls->fade(), 0.0f);
}

}  // namespace
}  // namespace sl
