// The ghost of the best run, ridden from the command line on one data folder: the first
// finish is kept, only a faster one replaces it, a slower run sees the ghost ahead by the
// difference, a failed run leaves the track alone, and a damaged track is ignored with one
// log line and replaced by the next finish.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "platform/core/Resources.h"
#include "platform/core/Value.h"

namespace sl {
namespace {

struct GhostRide {
    std::string outcome, gapText, track;
    float clock = -1, gap = 0, best = 0;
    bool active = false;
    int unreadableLines = 0;  // "cannot be read" log lines
};

GhostRide Ride(const test::TempDir& dir, const std::string& rider) {
    std::string dump = dir.file("ride.json"), log = dir.file("ride.log");
    std::string cmd = std::string("ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '") + SL_BINARY +
                      "' --headless --level 1 --seconds 70 " + rider + " --data '" + dir.str() +
                      "' --dump-state '" + dump + "' > /dev/null 2> '" + log + "'";
    GhostRide r;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string text, error;
    EXPECT_TRUE(Resources::ReadFile(dump, text, error)) << error;
    Value state;
    EXPECT_TRUE(Value::Parse(text, state, error)) << error;
    for (auto& [path, obj] : state.find("objects")->asObject()) {
        if (!obj.find("ghostActive")) continue;
        r.outcome = obj.find("outcome")->asString();
        r.clock = float(obj.find("GameStartTimer")->asNumber());
        r.active = obj.find("ghostActive")->asBool();
        r.gapText = obj.find("ghostGapText")->asString();
        r.gap = float(obj.find("ghostGap")->asNumber());
        r.best = float(obj.find("ghostBestTime")->asNumber());
    }
    if (const Value* p = state.find("prefs")->find("GhostTrack1")) r.track = p->find("value")->asString();
    std::string lines;
    EXPECT_TRUE(Resources::ReadFile(log, lines, error)) << error;
    for (size_t at = 0; (at = lines.find("cannot be read", at)) != std::string::npos; ++at)
        ++r.unreadableLines;
    return r;
}

void SetTrack(const test::TempDir& dir, const std::string& value) {
    std::string cmd = std::string("'") + SL_BINARY + "' prefs set GhostTrack1 string '" + value +
                      "' --data '" + dir.str() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(GameplayGhostTest, TheBestFinishRidesAgainAndOnlyAFasterOneReplacesIt) {
    test::TempDir dir;
    const std::string autopilot = "--autopilot", quick = "--rider human --rider-variant 1";

    GhostRide first = Ride(dir, autopilot);
    ASSERT_EQ(first.outcome, "completed");
    EXPECT_FALSE(first.active) << "no ghost before the first finish";
    ASSERT_FALSE(first.track.empty()) << "the first finish is the best";
    EXPECT_LT(first.track.size(), 60u * 1024u) << "a compact track";

    // The human rider is quicker than the autopilot: the ghost is beaten and replaced.
    GhostRide faster = Ride(dir, quick);
    ASSERT_EQ(faster.outcome, "completed");
    ASSERT_LT(faster.clock, first.clock);
    EXPECT_TRUE(faster.active);
    EXPECT_NEAR(faster.best, first.clock, 1e-4f);
    EXPECT_NEAR(faster.gap, faster.clock - first.clock, 1e-3f);
    EXPECT_NE(faster.gapText.find("ahead"), std::string::npos) << faster.gapText;
    EXPECT_NE(faster.track, first.track);

    // The autopilot again is slower: the ghost finishes ahead by the difference, and stays.
    // Just after the checkpoint at x = 128 (about 19 s), the HUD shows the gap there.
    {
        std::ofstream s(dir.file("checkpoint.txt"));
        s << "19.5 dump " << dir.file("checkpoint.json") << "\n";
    }
    GhostRide slower = Ride(dir, autopilot + " --script '" + dir.file("checkpoint.txt") + "'");
    {
        std::string text, error;
        ASSERT_TRUE(Resources::ReadFile(dir.file("checkpoint.json"), text, error)) << error;
        Value state;
        ASSERT_TRUE(Value::Parse(text, state, error)) << error;
        const Value* label = state.find("objects")->find("Canvas/HUD/GhostGap");
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->find("activeInHierarchy")->asBool());
        std::string shown = label->find("text")->asString();
        EXPECT_EQ(shown.rfind("Ghost: ", 0), 0u) << shown;
        EXPECT_NE(shown.find(" s behind"), std::string::npos) << shown;
    }
    ASSERT_EQ(slower.outcome, "completed");
    EXPECT_NEAR(slower.best, faster.clock, 1e-4f);
    EXPECT_NEAR(slower.gap, slower.clock - faster.clock, 1e-3f);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f s behind",
                  std::round((slower.clock - faster.clock) * 10) / 10);
    EXPECT_EQ(slower.gapText, expected);
    EXPECT_EQ(slower.track, faster.track) << "a slower finish leaves the best alone";

    // Full throttle leaning back from the start: the bike goes over, and the crash never
    // touches the track.
    {
        std::ofstream s(dir.file("over.txt"));
        s << "0.2 keydown up\n4.0 keydown left\n";
    }
    GhostRide crash = Ride(dir, "--script '" + dir.file("over.txt") + "'");
    ASSERT_EQ(crash.outcome, "failed");
    EXPECT_EQ(crash.track, faster.track);
}

TEST(GameplayGhostTest, AnUnreadableTrackIsIgnoredOnceAndTheNextFinishReplacesIt) {
    test::TempDir dir;
    GhostRide first = Ride(dir, "--autopilot");
    ASSERT_FALSE(first.track.empty());
    struct Case {
        const char* what;
        std::string value;
    } cases[] = {
        {"cut off", first.track.substr(0, first.track.size() / 2)},
        {"unknown version", "U0xQVAkAAKBB"},  // the magic, then version 9
        {"not a track", "garbage"},
    };
    for (const Case& c : cases) {
        SetTrack(dir, c.value);
        GhostRide r = Ride(dir, "--autopilot");
        EXPECT_EQ(r.unreadableLines, 1) << c.what;
        EXPECT_FALSE(r.active) << c.what;
        EXPECT_EQ(r.outcome, "completed") << c.what;
        EXPECT_EQ(r.track, first.track) << c.what << ": the same ride, stored again";
    }
}

TEST(GameplayGhostTest, TheGhostSwitchHidesItAndKeepsRecording) {
    test::TempDir dir;
    GhostRide first = Ride(dir, "--autopilot");
    std::string cmd =
        std::string("'") + SL_BINARY + "' prefs set ghost int 1 --data '" + dir.str() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    GhostRide r = Ride(dir, "--rider human --rider-variant 1");
    EXPECT_FALSE(r.active);
    EXPECT_TRUE(r.gapText.empty()) << "no gap shown";
    EXPECT_EQ(r.outcome, "completed");
    EXPECT_NE(r.track, first.track) << "the faster finish is still kept";
}

}  // namespace
}  // namespace sl
