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
            if (before) before(f);
            engine.Step();
            std::string s;
            if (Input::GetKeyDown(k)) s += "d";
            if (Input::GetKey(k)) s += "h";
            if (Input::GetKeyUp(k)) s += "u";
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
        Input::Reset();
        std::string got = Watch(KeyCode::Space, 4, [&](int f) {
            for (auto& [at, down] : c.injections)
                if (at == f) Input::InjectKey(KeyCode::Space, down);
        });
        EXPECT_EQ(got, c.expected) << c.what;
    }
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
            const char* p[] = {"B", "M", "S", "E", "C"};
            s += std::to_string(t.fingerId) + p[int(t.phase)] + " ";
        }
        return s;
    };
    Input::InjectTouch(1, {10, 10}, true);
    engine.Step();
    EXPECT_EQ(phases(), "1B ");
    engine.Step();
    EXPECT_EQ(phases(), "1S ");
    Input::InjectTouch(1, {15, 12}, true);  // a move
    Input::InjectTouch(2, {100, 100}, true);
    engine.Step();
    EXPECT_EQ(phases(), "1M 2B ");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 2));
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
    engine.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    Input::InjectMouse({120, 50}, 0, false);
    engine.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A finger drag moves the same axis (touch screens).
    Input::InjectTouch(1, {0, 0}, true);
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
    engine.StepFrames(30);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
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
    Vector3 rest = Input::acceleration();
    Input::InjectKey(KeyCode::LeftArrow, true);
    engine.Step();
    EXPECT_FLOAT_EQ(Input::acceleration().x, rest.x + 0.5f);
    Input::InjectTilt({0.3f, -0.2f, -0.9f});
    engine.Step();
    EXPECT_EQ(Input::acceleration(), Vector3(0.3f, -0.2f, -0.9f)) << "a scripted tilt wins over the keys";
    Input::Reset();
    Input::InjectSensorAcceleration({0, -1, 0});
    engine.Step();
    EXPECT_TRUE(Input::hasAccelerometer());
    EXPECT_EQ(Input::acceleration(), Vector3(0, -1, 0));
}

}  // namespace
}  // namespace sl
