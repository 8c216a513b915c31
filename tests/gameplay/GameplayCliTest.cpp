// The whole level from the command line: the autopilot rides level 1 of the shipped
// gameplay scene to the complete panel, which pays the reward it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "platform/core/Resources.h"
#include "platform/core/Value.h"

namespace sl {
namespace {

// Starts the built program as a separate process with no window and silent audio, then judges the
// run by its exit code and the JSON state it dumps. Each test has its own temporary data folder,
// so preferences start out empty and nothing carries over. The first reads rewards and panels at
// the end of an autopilot ride; the second compares a dump taken during the countdown with the one
// at exit.
TEST(GameplayCliTest, AutopilotReachesTheCompletePanel) {
    test::TempDir dir;
    std::string dump = dir.file("out.json");
    std::string cmd = std::string("ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '") + SL_BINARY +
                      "' --headless --level 1 --autopilot --quiet --data '" + dir.str() + "' --dump-state '" +
                      dump + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string text, error;
    ASSERT_TRUE(Resources::ReadFile(dump, text, error)) << error;
    Value state;
    ASSERT_TRUE(Value::Parse(text, state, error)) << error;

    const Value* prefs = state.find("prefs");
    ASSERT_TRUE(prefs);
    // A missing key gives -1, which matches none of the expected values, so the check fails with a
    // clear figure.
    auto pref = [&](const char* key) {
        const Value* p = prefs->find(key);
        return p ? int(p->find("value")->asNumber()) : -1;
    };
    EXPECT_EQ(pref("UnlockedLevel"), 2);

    bool panel = false;
    std::string total;
    for (auto& [path, obj] : state.find("objects")->asObject()) {
        // The panel may sit at the root or under a parent, so both forms of the path are accepted.
        if (path.ends_with("/LevelCompletePanel") || path == "LevelCompletePanel")
            panel = obj.find("activeInHierarchy")->asBool();
        if (path.find("LevelCompletePanel/") != std::string::npos && path.ends_with("/TotalScore"))
            if (const Value* t = obj.find("text")) total = t->asString();
    }
    EXPECT_TRUE(panel) << "the complete panel is open";
    ASSERT_FALSE(total.empty());
    EXPECT_EQ(pref("coins"), std::stoi(total)) << "a fresh store: the coins are the reward the panel shows";
    EXPECT_EQ(pref("totalRewardInLevel"), std::stoi(total));
}

// Throttle held from the first moment: the bike stands at the start through the countdown
// and the clock runs from the moment it is let go, so the clock measures the whole ride.
TEST(GameplayCliTest, TheBikeWaitsForGoAndTheClockMeasuresTheRide) {
    test::TempDir dir;
    std::string script = dir.file("hold.txt"), mid = dir.file("mid.json"), end = dir.file("end.json");
    {
        // The block closes the stream, so the script is fully on disk before the program starts.
        std::ofstream s(script);
        // The dump at 4.6 s falls between the first key press and the release at 4.9 s; quitting
        // at 7.5 s leaves 2.6 s of riding.
        s << "0.2 keydown up\n4.6 dump " << mid << "\n7.5 quit\n";
    }
    std::string cmd = std::string("ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '") + SL_BINARY +
                      "' --headless --level 1 --quiet --data '" + dir.str() + "' --script '" + script +
                      "' --dump-state '" + end + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // An ASSERT inside the lambda ends only the lambda, so results go out through references.
    auto read = [](const std::string& file, float& x, float& clock) {
        std::string text, error;
        ASSERT_TRUE(Resources::ReadFile(file, text, error)) << error;
        Value state;
        ASSERT_TRUE(Value::Parse(text, state, error)) << error;
        // These stand for "not found": a dump without the bike or the clock fails the checks below
        // instead of passing as zero.
        x = -1e9f;
        clock = -1;
        for (auto& [path, obj] : state.find("objects")->asObject()) {
            if (path.ends_with("Bike1/body")) x = float(obj.find("position")->asArray()[0].asNumber());
            if (const Value* t = obj.find("GameStartTimer")) clock = float(t->asNumber());
        }
    };
    float x0 = 0, clock0 = 0, x1 = 0, clock1 = 0;
    read(mid, x0, clock0);
    read(end, x1, clock1);
    EXPECT_NEAR(x0, 5.0f, 0.5f) << "still at the start a moment before GO, throttle held";
    EXPECT_EQ(clock0, 0) << "the clock has not started";
    EXPECT_GT(x1 - x0, 10) << "away at GO";
    EXPECT_NEAR(clock1, 7.5f - 4.9f, 0.1f) << "the clock ran from GO";
}

}  // namespace
}  // namespace sl
