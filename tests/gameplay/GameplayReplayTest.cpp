// The instant replay of a crash, on level 1 from the command line: full throttle and leaning
// back from 7 s turns the bike over; the fail panel's "replay" shows the last four seconds at
// half speed (eight seconds), with the clock, the store, the analytics, the ads and the
// panel's pending interstitial standing still, and the panel works as before afterwards.
// On the retry panel its countdown waits; a key or a tap ends the replay early, and the key
// that does is not also the level's back key.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "TestSupport.h"
#include "platform/core/Resources.h"
#include "platform/core/Value.h"

namespace sl {
namespace {

struct Dump {
    double time = 0;  // game time (scaled)
    std::string scene, prefs, analytics, ads;
    bool active = false, available = false, failPanel = false, pausePanel = false, retryPanel = false;
    std::string seconds;  // the retry panel's countdown
    double replayTime = -1, length = 0, clock = -1;
    std::string outcome;
    int interstitials = 0, bannerHides = 0, bannerShows = 0;
};

Dump Read(const std::string& file) {
    Dump d;
    std::string text, error;
    EXPECT_TRUE(Resources::ReadFile(file, text, error)) << error;
    Value state;
    if (!Value::Parse(text, state, error)) {
        ADD_FAILURE() << file << ": " << error;
        return d;
    }
    d.time = state.find("time")->asNumber();
    d.scene = state.find("scene")->asString();
    d.prefs = state.find("prefs")->Dump();
    d.analytics = state.find("analytics")->Dump();
    // The ad requests; the big banner only steps aside for the replay, and is counted apart.
    Value requests = Value::MakeArray();
    for (const Value& e : state.find("ads")->asArray()) {
        const Value* c = e.find("call");
        std::string call = c && c->isString() ? c->asString() : "";
        if (call == "hideBannerView") {
            ++d.bannerHides;
        } else if (call == "showBannerView") {
            ++d.bannerShows;
        } else {
            requests.asArray().push_back(e);
        }
        d.interstitials += call == "showInterstitial";
    }
    d.ads = requests.Dump();
    for (auto& [path, obj] : state.find("objects")->asObject()) {
        if (const Value* a = obj.find("replayActive")) {
            d.active = a->asBool();
            d.available = obj.find("replayAvailable")->asBool();
            d.replayTime = obj.find("replayTime")->asNumber();
            d.length = obj.find("replayLength")->asNumber();
            d.clock = obj.find("GameStartTimer")->asNumber();
            d.outcome = obj.find("outcome")->asString();
        }
        if (path == "Canvas/LevelFailPanel") d.failPanel = obj.find("activeInHierarchy")->asBool();
        if (path == "Canvas/LevelPausePanel") d.pausePanel = obj.find("activeInHierarchy")->asBool();
        if (path == "Canvas/LevelRetryPanel") d.retryPanel = obj.find("activeInHierarchy")->asBool();
        if (path == "Canvas/LevelRetryPanel/Board/Seconds") d.seconds = obj.find("text")->asString();
    }
    return d;
}

// Rides with `opening` and `script` (its "dump @NAME.json" lines write into the folder) and
// returns the dumps by name.
std::map<std::string, Dump> Ride(const test::TempDir& dir, std::string script, const std::string& names,
                                 const std::string& opening = "0.2 keydown up\n7.0 keydown left\n",
                                 const std::string& options = "--level 1") {
    for (size_t at; (at = script.find("@")) != std::string::npos;) script.replace(at, 1, dir.str() + "/");
    {
        std::ofstream s(dir.file("script.txt"));
        s << opening << script;
    }
    std::string cmd = std::string("ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '") + SL_BINARY +
                      "' --headless " + options + " --script '" + dir.file("script.txt") + "' --data '" +
                      dir.str() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::map<std::string, Dump> out;
    for (size_t from = 0; from < names.size();) {
        size_t end = names.find(' ', from);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(from, end - from);
        out[name] = Read(dir.file(name + ".json"));
        from = end + 1;
    }
    return out;
}

// The fail panel opens at 9.4 s (the crash at about 8.4 s); its interstitial is due 1.5 s later.
TEST(GameplayReplayTest, TheLastFourSecondsAtHalfSpeedChangeNothingAndThePanelGoesOn) {
    test::TempDir dir;
    auto d = Ride(dir,
                  "9.5 dump @panel.json\n"
                  "9.7 tap replay\n"
                  "10.0 dump @start.json\n"
                  "13.7 dump @middle.json\n"
                  "17.5 dump @late.json\n"
                  "17.8 dump @over.json\n"
                  "19.5 dump @ads.json\n"
                  "19.8 keyup up\n19.8 keyup left\n20.0 tap restart\n"
                  "21.0 dump @again.json\n"
                  "21.5 quit\n",
                  "panel start middle late over ads again");
    const Dump &panel = d["panel"], &start = d["start"], &middle = d["middle"], &late = d["late"],
               &over = d["over"];
    ASSERT_EQ(panel.outcome, "failed");
    ASSERT_TRUE(panel.failPanel);
    EXPECT_TRUE(panel.available);
    EXPECT_FALSE(panel.active);
    EXPECT_EQ(panel.interstitials, 0) << "the panel's interstitial is still due";

    // Half speed: half a second of ride for each second watched, over four seconds of ride.
    EXPECT_NEAR(start.length, 4.0, 0.1);
    for (const auto& [dump, watched] : {std::pair{&start, 0.3}, {&middle, 4.0}, {&late, 7.8}}) {
        EXPECT_TRUE(dump->active) << watched;
        EXPECT_NEAR(dump->replayTime, watched * 0.5, 0.05) << watched;
        // Nothing moves while it plays: the game clock, the run's clock, the store, the events.
        EXPECT_EQ(dump->time, start.time) << watched;
        EXPECT_EQ(dump->clock, start.clock) << watched;
        EXPECT_EQ(dump->prefs, panel.prefs) << watched;
        EXPECT_EQ(dump->analytics, panel.analytics) << watched;
        EXPECT_EQ(dump->ads, panel.ads) << watched;
        EXPECT_TRUE(dump->failPanel) << "the panel waits under it";
        EXPECT_EQ(dump->bannerHides - dump->bannerShows, 1) << "the big banner steps aside";
    }
    EXPECT_EQ(over.bannerHides, over.bannerShows) << "and comes back";
    EXPECT_FALSE(over.active) << "ended after about eight seconds";
    EXPECT_TRUE(over.failPanel);
    EXPECT_EQ(over.prefs, panel.prefs);
    EXPECT_GT(over.time, start.time) << "the game goes on";

    // The interstitial that was due comes once the panel has had its remaining time.
    EXPECT_EQ(d["ads"].interstitials, 1);
    // "restart" works as before: a new run.
    EXPECT_EQ(d["again"].outcome, "none");
    EXPECT_FALSE(d["again"].failPanel);
    EXPECT_LT(d["again"].clock, 2.0);
}

// From the menu (the rewarded video is ready there) the autopilot rides past the checkpoint at
// x = 128, and full throttle leaning back from 26 s turns it over: the retry panel opens at
// 28.5 s with its six-second countdown. (The autopilot ends the program six seconds of game
// time after the crash, before that window could run out.)
TEST(GameplayReplayTest, OnTheRetryPanelTheCountdownWaitsAndAKeyOrATapEndsIt) {
    test::TempDir dir;
    auto d = Ride(dir,
                  "28.8 dump @panel.json\n"
                  "29.0 tap replay\n"
                  "30.0 key escape\n"
                  "30.2 dump @escaped.json\n"
                  "30.5 tap replay\n"
                  "30.7 dump @started.json\n"
                  "34.5 dump @waiting.json\n"
                  "36.0 touch 200 200\n"
                  "36.1 untouch\n"
                  "36.3 dump @tapped.json\n"
                  "37.5 dump @resumed.json\n"
                  "37.6 quit\n",
                  "panel escaped started waiting tapped resumed",
                  "0.3 tap Yes\n0.8 tap career\n1.5 tap LevelCard1\n26 keydown up\n26 keydown left\n",
                  "--autopilot");
    const Dump &panel = d["panel"], &escaped = d["escaped"], &started = d["started"], &waiting = d["waiting"],
               &tapped = d["tapped"];
    ASSERT_EQ(panel.outcome, "retrying");
    ASSERT_TRUE(panel.retryPanel);
    EXPECT_TRUE(panel.available);

    // The back key ends the replay and is not also the level's pause.
    EXPECT_FALSE(escaped.active);
    EXPECT_FALSE(escaped.pausePanel);
    EXPECT_TRUE(escaped.retryPanel);

    // While it plays, the continue window does not run out (it would at about 34.5 s).
    EXPECT_TRUE(started.active);
    EXPECT_TRUE(waiting.active);
    EXPECT_TRUE(waiting.retryPanel);
    EXPECT_EQ(waiting.seconds, started.seconds);
    EXPECT_EQ(waiting.prefs, panel.prefs);
    EXPECT_EQ(waiting.analytics, panel.analytics);

    // A tap anywhere ends it; it respawns nothing and the panel counts down again.
    EXPECT_FALSE(tapped.active);
    EXPECT_TRUE(tapped.retryPanel);
    EXPECT_EQ(tapped.outcome, "retrying");
    EXPECT_TRUE(d["resumed"].retryPanel);
    EXPECT_LT(std::stoi(d["resumed"].seconds), std::stoi(waiting.seconds)) << "the countdown goes on";
}

}  // namespace
}  // namespace sl
