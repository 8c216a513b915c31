/*
 * Drives the static Input API with injected events and checks what a game would read back from it.
 * An Inject call queues an event, engine.Step() runs the InputSystem the fixture adds, and the
 * getters then describe that one frame, so the tests go inject, step, assert. Input holds its
 * state from one step to the next, which is why the table-driven tests call Input::Reset() before
 * a new case. Keys come first, then touches, the mouse, axes, the accelerometer, a pad, and the
 * recording and replay of pad events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace sl {
namespace {

struct InputTest : test::EngineFixture {
    InputTest() { engine.AddSystem(std::make_unique<InputSystem>()); }
    // What GetKeyDown / GetKey / GetKeyUp said over `frames` frames, as "d", "h", "u" letters.
    std::string Watch(KeyCode k, int frames, const std::function<void(int)>& before = {}) {
        std::string out;
        for (int f = 0; f < frames; ++f) {
            // Runs ahead of the step so that what it injects is seen in frame f. It is tested
            // first because calling an empty std::function throws.
            if (before) before(f);
            engine.Step();
            std::string s;
            if (Input::GetKeyDown(k)) s += "d";
            if (Input::GetKey(k)) s += "h";
            if (Input::GetKeyUp(k)) s += "u";
            // The letters are asked for in the fixed order d, h, u, so a press reads "dh". A
            // silent frame becomes "-", which keeps one word per frame, and the trailing space is
            // part of the expected strings.
            out += (s.empty() ? "-" : s) + " ";
        }
        return out;
    }
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> injections;  // before frame, down
        const char* expected;
    };
    const Case cases[] = {
        {"held two frames", {{0, true}, {2, false}}, "dh h u - "},
        {"down and up queued for one frame: seen in two", {{0, true}, {0, false}}, "dh u - - "},
        {"a repeat of down while held changes nothing", {{0, true}, {1, true}, {2, false}}, "dh h u - "},
        {"up without down", {{1, false}}, "- - - - "},
        {"tap, then tap again at once", {{0, true}, {0, false}, {0, true}, {0, false}}, "dh u dh u "},
    };
    for (auto& c : cases) {
        // Input is static, so a key left down or an event left queued by one case would shift the
        // letters of the next.
        Input::Reset();
        std::string got = Watch(KeyCode::Space, 4, [&](int f) {
            // Injections for the same frame go in together, in list order. In the last case four
            // events precede frame 0, yet a step lets through a single edge of the key, which
            // spreads them over four frames: dh, u, dh, u.
            for (auto& [at, down] : c.injections)
                if (at == f) Input::InjectKey(KeyCode::Space, down);
        });
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Both single letters and spelled-out names parse, an unknown name gives None, and "left"
    // comes back from its key code with the same spelling.
    EXPECT_EQ(KeyFromName("Escape"), KeyCode::Escape);
    EXPECT_EQ(KeyFromName("joystick 1 button 2"), KeyCode::JoystickButton2);
    EXPECT_EQ(KeyFromName("r"), KeyCode::R);
    EXPECT_EQ(KeyFromName("nonsense"), KeyCode::None);
    EXPECT_EQ(KeyName(KeyFromName("left")), "left");
}

TEST_F(InputTest, TouchPhasesAndIds) {
    auto phases = [] {
        std::string s;
        for (auto& t : Input::touches()) {
            // Indexed by the integer value of the phase, so the letters must follow the enum's
            // order: began, moved, stationary, ended, cancelled.
            const char* p[] = {"B", "M", "S", "E", "C"};
            s += std::to_string(t.fingerId) + p[int(t.phase)] + " ";
        }
        return s;
    };
    Input::InjectTouch(1, {10, 10}, true);
    engine.Step();
    EXPECT_EQ(phases(), "1B ");
    // No event arrives for finger 1 here. A touch stays listed as stationary until a lift or a
    // cancel.
    engine.Step();
    EXPECT_EQ(phases(), "1S ");
    Input::InjectTouch(1, {15, 12}, true);  // a move
    Input::InjectTouch(2, {100, 100}, true);
    engine.Step();
    EXPECT_EQ(phases(), "1M 2B ");
    // The delta is the movement since the previous frame: (15, 12) - (10, 10) = (5, 2).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 2));
    // The lift passes (0, 0) as its position, which must not show up in the touch.
    Input::InjectTouch(1, {}, false);
    engine.Step();
    EXPECT_EQ(phases(), "1E 2S ");
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(15, 12)) << "a lift keeps the last position";
    engine.Step();
    EXPECT_EQ(phases(), "2S ") << "an ended touch is gone the next frame";

    // Down and up in one frame: began, then ended next frame.
    Input::InjectTouch(3, {1, 1}, true);
    Input::InjectTouch(3, {1, 1}, false);
    engine.Step();
    EXPECT_EQ(phases(), "2S 3B ");
    engine.Step();
    EXPECT_EQ(phases(), "2S 3E ");

    // Finger 3 ended in the previous frame and has dropped out by now, so the cancelled finger
    // stands alone in the list.
    Input::InjectTouchCancel(2);
    engine.Step();
    EXPECT_EQ(phases(), "2C ");

    // With multi-touch off only the first finger down is reported.
    Input::multiTouchEnabled = false;
    Input::InjectTouch(5, {1, 1}, true);
    Input::InjectTouch(6, {2, 2}, true);
    engine.Step();
    EXPECT_EQ(phases(), "5B ");
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, MouseIsATouchAndDrivesMouseX) {
    // One press is seen in three ways in the same frame: as a touch with the id kMouseFinger, as
    // mouse button 0 and as the key Mouse0.
    Input::InjectMouse({100, 50}, 0, true);
    engine.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFinger);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Mouse0));
    Input::InjectMouseMove({120, 50});
    engine.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f) << "20 px at 0.1 per pixel";
    // The axis gives the movement within one frame, not a position, so it falls back to 0 without
    // a new event although the button is still held.
    engine.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    Input::InjectMouse({120, 50}, 0, false);
    engine.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A finger drag moves the same axis (touch screens).
    Input::InjectTouch(1, {0, 0}, true);
    // The finger must be down for one frame before it drags, because the drag is measured from
    // there: (-30 - 0) px * 0.1 = -3.
    engine.Step();
    Input::InjectTouch(1, {-30, 0}, true);
    engine.Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), -3.0f);
}

TEST_F(InputTest, AxesFromKeysAndSticks) {
    Input::InjectKey(KeyCode::RightArrow, true);
    engine.Step();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    float first = Input::GetAxis("Horizontal");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 1.0f) << "the smoothed axis eases in";
    // Thirty frames are enough for the easing to land on 1 itself, which is why the next check is
    // exact.
    engine.StepFrames(30);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    // Release and opposite press fall into one frame. The smoothed value stood at 1, so a gradual
    // slide towards -1 would still be positive after a single step; a value below 0 shows that it
    // started again from zero.
    Input::InjectKey(KeyCode::RightArrow, false);
    Input::InjectKey(KeyCode::A, true);
    engine.Step();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_LT(Input::GetAxis("Horizontal"), 0.0f) << "reversing snaps through zero";
    Input::InjectKey(KeyCode::A, false);
    Input::InjectKey(KeyCode::S, true);
    engine.Step();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
    Input::InjectKey(KeyCode::S, false);
    // An injected analogue value is not eased: after one step the smoothed axis reads the same 0.4
    // as the raw one.
    Input::InjectAxis("Vertical", 0.4f);
    engine.Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.4f);

    Input::InjectKey(KeyCode::JoystickButton2, true);
    Input::InjectKey(KeyCode::Space, true);
    engine.Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton2));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
}

TEST_F(InputTest, AccelerometerStandInAndScriptedTilt) {
    engine.Step();
    EXPECT_FALSE(Input::hasAccelerometer());
    // The resting value is read, not assumed, because the left arrow adds its 0.5 to x on top of
    // it.
    Vector3 rest = Input::acceleration();
    Input::InjectKey(KeyCode::LeftArrow, true);
    engine.Step();
    EXPECT_FLOAT_EQ(Input::acceleration().x, rest.x + 0.5f);
    // The left arrow is still held, so adding the two would give x = 0.8; the script's 0.3 must
    // come through unchanged.
    Input::InjectTilt({0.3f, -0.2f, -0.9f});
    engine.Step();
    EXPECT_EQ(Input::acceleration(), Vector3(0.3f, -0.2f, -0.9f)) << "a scripted tilt wins over the keys";
    // Drops the held arrow and the scripted tilt, so the reading below can come from nothing but
    // the sensor.
    Input::Reset();
    Input::InjectSensorAcceleration({0, -1, 0});
    engine.Step();
    EXPECT_TRUE(Input::hasAccelerometer());
    EXPECT_EQ(Input::acceleration(), Vector3(0, -1, 0));
}

// The pad as the game reads it: its dead zones, the axes and buttons it stands for, and the
// device the player last used.
TEST_F(InputTest, APadReadsAsTheGamesAxesAndButtons) {
    struct AxisCase {
        PadAxis axis;
        float raw;
        const char* name;
        float expected;
    };
    // The expected values follow from a dead zone of 0.25 for the stick and 0.1 for a trigger,
    // with the remaining travel stretched to 0..1: (0.625 - 0.25) / 0.75 = 0.5, and (0.55 - 0.1) /
    // 0.9 = 0.5, negative for the brake.
    const AxisCase axes[] = {
        {PadAxis::LeftX, 0.2f, "Horizontal", 0},           // a resting stick off centre
        {PadAxis::LeftX, -1, "Horizontal", -1},            // full tilt still reads 1
        {PadAxis::LeftX, 0.625f, "Horizontal", 0.5f},      // rescaled from the dead zone
        {PadAxis::LeftY, 1, "Vertical", 0},                // the stick's up is the menus', not the throttle
        {PadAxis::RightTrigger, 0.08f, "Vertical", 0},     // a finger resting on the trigger
        {PadAxis::RightTrigger, 1, "Vertical", 1},         // the throttle
        {PadAxis::LeftTrigger, 0.55f, "Vertical", -0.5f},  // the brake, analogue
    };
    for (const AxisCase& c : axes) {
        Input::Reset();
        Input::InjectPadAxis(c.axis, c.raw);
        engine.Step();
        EXPECT_NEAR(Input::GetAxisRaw(c.name), c.expected, 1e-5f) << PadAxisName(c.axis) << " " << c.raw;
    }
    // The stick's dead zone is round: a diagonal just outside it reads, and keeps its direction.
    Input::Reset();
    // Either value alone lies inside the 0.25 zone, but together their length is sqrt(0.04 + 0.04)
    // = 0.28, which is outside it.
    Input::InjectPadAxis(PadAxis::LeftX, 0.2f);
    Input::InjectPadAxis(PadAxis::LeftY, 0.2f);
    engine.Step();
    EXPECT_GT(Input::GetPadAxis(PadAxis::LeftX), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftX), Input::GetPadAxis(PadAxis::LeftY));

    struct ButtonCase {
        PadButton button;
        KeyCode key;              // what it also holds (None: nothing)
        const char* virtualName;  // the virtual button it presses ("" none)
    };
    // A has two rows because it presses two virtual buttons. DpadLeft holds no key; its effect on
    // the axis is checked after the loop.
    const ButtonCase buttons[] = {
        {PadButton::A, KeyCode::JoystickButton0, "Jump"},
        {PadButton::A, KeyCode::JoystickButton0, "Submit"},
        {PadButton::B, KeyCode::JoystickButton1, "Cancel"},
        {PadButton::X, KeyCode::JoystickButton2, ""},
        {PadButton::RightShoulder, KeyCode::JoystickButton5, "Nitro"},
        {PadButton::Start, KeyCode::Escape, ""},
        {PadButton::Back, KeyCode::Escape, ""},
        {PadButton::DpadLeft, KeyCode::None, ""},
    };
    for (const ButtonCase& c : buttons) {
        Input::Reset();
        Input::InjectPadButton(c.button, true);
        engine.Step();
        std::string what = PadButtonName(c.button);
        if (c.key != KeyCode::None) {
            EXPECT_TRUE(Input::GetKeyDown(c.key) && Input::GetKey(c.key)) << what;
        }
        if (*c.virtualName) {
            EXPECT_TRUE(Input::GetButtonDown(c.virtualName)) << what;
        }
        // Reads as a rule: if Jump went down, the button was A.
        EXPECT_FALSE(Input::GetButtonDown("Jump") && c.button != PadButton::A) << what;
        EXPECT_EQ(Input::lastDevice(), InputDevice::Pad) << what;
        // Released within the same case, so the key-up edge is seen before the next Reset() clears
        // it.
        Input::InjectPadButton(c.button, false);
        engine.Step();
        if (c.key != KeyCode::None) {
            EXPECT_TRUE(Input::GetKeyUp(c.key) && !Input::GetKey(c.key)) << what;
        }
    }
    // The loop's last case let go of DpadLeft, so the lean has to be back at 0 before the press
    // below.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    Input::InjectPadButton(PadButton::DpadLeft, true);
    engine.Step();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f) << "the d-pad leans too";

    // Both triggers: the axis cancels out, the two buttons they hold stand.
    Input::Reset();
    Input::InjectPadAxis(PadAxis::LeftTrigger, 1);
    Input::InjectPadAxis(PadAxis::RightTrigger, 1);
    engine.Step();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton1) && Input::GetKeyDown(KeyCode::JoystickButton2));
    // No release is injected: losing the pad must itself give the key-up edge and clear what the
    // triggers held.
    Input::InjectPadLost();
    engine.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton1) && !Input::GetKey(KeyCode::JoystickButton2))
        << "an unplugged pad lets go";

    // The device last used: a small stick drift is not the player picking up the pad.
    Input::Reset();
    EXPECT_EQ(Input::lastDevice(), InputDevice::None);
    Input::InjectKey(KeyCode::Space, true);
    engine.Step();
    EXPECT_EQ(Input::lastDevice(), InputDevice::Keyboard);
    // 0.4 is past the stick's dead zone and so moves the axis, but it leaves the last device
    // alone, while 0.9 further down switches it. Changing device takes a larger push than being
    // read does.
    Input::InjectPadAxis(PadAxis::LeftX, 0.4f);
    engine.Step();
    EXPECT_EQ(Input::lastDevice(), InputDevice::Keyboard);
    Input::InjectTouch(1, {10, 10}, true);
    engine.Step();
    EXPECT_EQ(Input::lastDevice(), InputDevice::Touch);
    Input::InjectPadAxis(PadAxis::LeftX, 0.9f);
    engine.Step();
    EXPECT_EQ(Input::lastDevice(), InputDevice::Pad);
}

// A recorded run holds the pad's events and plays them back the same.
TEST_F(InputTest, PadEventsRecordAndReplayExactly) {
    std::vector<std::string> lines;
    // The recorder gets one text line per injected event, and the lambda keeps a reference to the
    // local vector.
    Input::SetRecorder([&](int, const std::string& line) { lines.push_back(line); });
    Input::InjectPadButton(PadButton::X, true);
    Input::InjectPadAxis(PadAxis::RightTrigger, 0.3f);
    Input::InjectPadLost();
    // Detached before the replay, so nothing can be appended to lines while the loop below walks
    // it.
    Input::SetRecorder(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    Input::Reset();
    // Stops one short: the last line is the unplug, which would release the button and trigger
    // before they could be checked.
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(Input::InjectRecorded(lines[i])) << lines[i];
    engine.Step();
    EXPECT_TRUE(Input::GetPadButton(PadButton::X));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), (0.3f - 0.1f) / 0.9f);
    EXPECT_TRUE(Input::InjectRecorded(lines.back()));
    engine.Step();
    EXPECT_FALSE(Input::GetPadButton(PadButton::X));
    // A line with a button number out of range is refused through the return value.
    EXPECT_FALSE(Input::InjectRecorded("padbutton 99 1"));
}

}  // namespace
}  // namespace sl
