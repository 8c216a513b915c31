/*
 * Feeds scenario text to the parser and checks both what it refuses and what an accepted script
 * does to Input. Parse() takes the whole text and reports errors as "file:line: ", RunDue(t)
 * injects the events due by time t, and engine.Step() then makes them visible to the getters, so
 * the calls must come in that order. Scripted time is passed by hand and is independent of the
 * engine's clock.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "TestSupport.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Scenario.h"

namespace sl {
namespace {

struct ScenarioTest : test::EngineFixture {
    ScenarioTest() { engine.AddSystem(std::make_unique<InputSystem>()); }
};

// What the parser accepts, the run plays; the rest is refused with file and line.
TEST_F(ScenarioTest, EveryNumberTheParserTakesPlays) {
    struct Case {
        const char* line;
        Vector3 tilt;  // what the accelerometer reads after it
    };
    // The limits are those of a float. 1e-320 is a valid double that becomes 0 as a float, 1e-40
    // survives as a subnormal, and 3.4e38 just fits below FLT_MAX. As -0.0f == 0.0f, the sign of a
    // zero is not checked.
    const Case played[] = {
        {"0 tilt 1e-320 -0.5 -0.85", {0, -0.5f, -0.85f}},     // subnormal: below every float
        {"0 tilt 1e-40 0 0", {1e-40f, 0, 0}},                 // a float subnormal
        {"0 tilt -4.9e-324 1e-310 0.25", {-0.0f, 0, 0.25f}},  // the smallest doubles
        {"0 tilt 3.4e38 -3.4e38 0", {3.4e38f, -3.4e38f, 0}},  // near a float's limit
    };
    for (const Case& c : played) {
        Scenario s;
        std::string err;
        ASSERT_TRUE(s.Parse(c.line, "t.txt", err)) << c.line << ": " << err;
        EXPECT_TRUE(s.RunDue(0)) << c.line;
        engine.Step();
        Vector3 a = Input::acceleration();
        EXPECT_EQ(a.x, c.tilt.x) << c.line;
        EXPECT_EQ(a.y, c.tilt.y) << c.line;
        EXPECT_EQ(a.z, c.tilt.z) << c.line;
    }

    Scenario touch;
    std::string err;
    ASSERT_TRUE(touch.Parse("0 touch 1e-320 2.5e-320\n0.5 untouch\n", "t.txt", err)) << err;
    // The untouch at 0.5 is not due yet, so the finger is still down when it is counted.
    touch.RunDue(0);
    engine.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position.x, 0.0f);
    EXPECT_EQ(Input::GetTouch(0).position.y, 0.0f);

    const char* refused[] = {"0 tilt 1e39 0 0", "0 tilt 0 -1e300 0", "0 touch 10 3.5e38", "0 touch 1e309 0"};
    for (const char* line : refused) {
        Scenario s;
        std::string e;
        EXPECT_FALSE(s.Parse(std::string("# a comment\n") + line, "t.txt", e)) << line;
        EXPECT_EQ(e.rfind("t.txt:2: ", 0), 0u) << line << ": " << e;
    }
}

// The pad's verbs: a press released a frame later, held and let go, an axis, an unplug.
TEST_F(ScenarioTest, PadVerbsPressHoldAndMoveThePad) {
    Scenario s;
    std::string err;
    ASSERT_TRUE(
        s.Parse("0 pad a\n0 paddown rb\n0 padaxis rt 0.75\n1 padup rb\n1 padaxis lefty -1\n2 padunplug\n",
                "p.txt", err))
        << err;
    s.RunDue(0);
    engine.Step();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::A));
    EXPECT_TRUE(Input::GetPadButton(PadButton::RightShoulder));
    // After the trigger's dead zone 0.75 reads (0.75 - 0.1) / 0.9 = 0.72.
    EXPECT_GT(Input::GetAxisRaw("Vertical"), 0.7f);
    // Nothing in the script is written for 0.5; what happens here is the release that "pad a"
    // brings with it.
    s.RunDue(0.5);
    engine.Step();
    EXPECT_TRUE(Input::GetPadButtonUp(PadButton::A)) << "a \"pad\" lets go a frame later";
    EXPECT_TRUE(Input::GetPadButton(PadButton::RightShoulder));
    s.RunDue(1);
    engine.Step();
    EXPECT_FALSE(Input::GetPadButton(PadButton::RightShoulder));
    EXPECT_FLOAT_EQ(Input::GetPadAxis(PadAxis::LeftY), -1.0f);
    // The unplug must centre the stick and let go of the trigger held at 0.75 since time 0.
    s.RunDue(2);
    engine.Step();
    EXPECT_EQ(Input::GetPadAxis(PadAxis::LeftY), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);

    // In order: unknown button, missing button, missing value, unknown axis, value above 1, not a
    // number, and a word too many.
    const char* refused[] = {"0 pad z",          "0 paddown",        "0 padaxis lt", "0 padaxis wheel 0.5",
                             "0 padaxis lt 1.5", "0 padaxis lt nan", "0 pad a b"};
    for (const char* line : refused) {
        Scenario r;
        std::string e;
        EXPECT_FALSE(r.Parse(line, "p.txt", e)) << line;
        EXPECT_EQ(e.rfind("p.txt:1: ", 0), 0u) << line << ": " << e;
    }
}

}  // namespace
}  // namespace sl
