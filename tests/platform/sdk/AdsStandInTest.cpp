#include <gtest/gtest.h>

#include "../../services/ServicesTestSupport.h"
#include "platform/sdk/AdEvent.h"

namespace sl {
namespace {

using test::AdEntries;
using test::Str;

// Handlers run in the order they were added. Invoke(7) gives "a7", then "b", whose handler removes
// Third before its turn; Fails throws and is logged, and the call still goes on to "a again". An
// exception from one handler must not keep the others from running.
TEST(AdsStandInEvent, HandlersByOwnerAndMethod) {
    Log::SetEcho(false);
    Log::Clear();
    sdk::AdEvent<int> ev("testEvent");
    std::vector<std::string> calls;
    int a = 0, b = 0;
    ev.Add(&a, "First", [&](int v) { calls.push_back("a" + std::to_string(v)); });
    ev.Add(&b, "Second", [&](int) {
        calls.push_back("b");
        ev.Remove(&a, "Third");  // an earlier handler takes a later one off: it is skipped
    });
    ev.Add(&a, "Third", [&](int) { calls.push_back("third"); });
    ev.Add(&b, "Fails", [&](int) -> void { throw std::runtime_error("boom"); });
    ev.Add(&a, "First", [&](int) { calls.push_back("a again"); });  // the same pair twice: called twice
    ev.Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b", "a again"}));
    EXPECT_TRUE(Log::Contains("testEvent handler Fails failed: boom"));
    // Takes off one registration, not both, so the handler that records the number is left:
    // Invoke(1) gives "a1" and not "a again". Second runs once more and removes Third again, which
    // is harmless as it is already gone.
    ev.Remove(&a, "First");  // the last one added
    calls.clear();
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b"}));
    // Drops both Second and Fails, the two registered under this owner, leaving the single First.
    ev.RemoveAll(&b);
    EXPECT_EQ(ev.Count(), 1u);
    EXPECT_TRUE(ev.Has(&a, "First"));
    Log::SetEcho(true);
}

struct AdsStandIn : test::ServicesFixture {
    sdk::MediationStandIn& m() { return sdk->mediation(); }
};

TEST_F(AdsStandIn, InitialisationSucceedsOnceAfterAMoment) {
    int succeeded = 0;
    m().initializationSucceeded.Add(this, "OnInit", [&] { ++succeeded; });
    // Calls made before Init are turned down with a recorded result and are not queued for later.
    m().LoadRewarded(4);
    EXPECT_FALSE(m().IsRewardedVideoAvailable(4));
    m().ShowRewardedVideo(4);
    EXPECT_EQ(Str(AdEntries("loadRewarded").back(), "result"), "not initialised");
    EXPECT_EQ(Str(AdEntries("showRewardedVideo").back(), "result"), "not available");

    m().Init(false);
    m().Init(true);
    EXPECT_EQ(Str(AdEntries("init").back(), "result"), "already initialised");
    EXPECT_FALSE(m().consent()) << "the first answer counts";
    // Stops 0.1 s short of the delay; the next 0.2 s step crosses it. The two seconds after that
    // show that success is not raised again, even though Init was called twice.
    engine.StepSeconds(sdk->settings().initSeconds - 0.1);
    EXPECT_EQ(succeeded, 0);
    engine.StepSeconds(0.2);
    EXPECT_EQ(succeeded, 1);
    engine.StepSeconds(2);
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(AdEntries("initializationSucceeded").size(), 1u);
    // The handler refers to a local counter, so it is taken off before that counter goes out of
    // scope.
    m().initializationSucceeded.RemoveAll(this);
}

TEST_F(AdsStandIn, RewardedVideoTakesItsLoadTime) {
    sdk->settings().rewardedLoadSeconds = 3;
    InitAds();
    m().LoadRewarded(4);
    // A repeated request does not restart the clock: after 2.9 of the 3 seconds, 0.1 remains. The
    // tolerance covers the engine advancing in whole frames.
    m().LoadRewarded(4);
    EXPECT_EQ(Str(AdEntries("loadRewarded").back(), "result"), "already loading");
    engine.StepSeconds(2.9);
    EXPECT_FALSE(m().IsRewardedVideoAvailable(4));
    EXPECT_NEAR(m().rewardedLoadLeft(4), 0.1, 0.02);
    engine.StepSeconds(0.15);
    EXPECT_TRUE(m().IsRewardedVideoAvailable(4));
    EXPECT_FALSE(m().IsRewardedVideoAvailable(3)) << "placements load apart";
    m().LoadRewarded(4);
    EXPECT_EQ(Str(AdEntries("loadRewarded").back(), "result"), "already loaded");
    // While a video plays, interstitials wait their turn elsewhere.
    m().ShowRewardedVideo(4);
    m().ShowInterstitial(2);
    EXPECT_EQ(Str(AdEntries("showInterstitial").back(), "result"), "busy");
    // The refused interstitial must add no card, so the video's is the only overlay.
    auto overlays = sdk->Overlays();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0].kind, sdk::AdOverlay::Kind::RewardedVideo);
    EXPECT_EQ(overlays[0].buttonLabel, "Skip");
    EXPECT_GT(overlays[0].timeLeft, 0);
}

TEST_F(AdsStandIn, FillRateDecidesInterstitials) {
    sdk->settings().fillRate = 0.5f;
    InitAds();
    int shown = 0;
    // With a rate of 0.5, 200 tries should show about 100 ads with a standard deviation near 7, so
    // the bounds of 60 and 140 leave more than five deviations on either side. Closing after each
    // try keeps the next one from being refused as busy.
    for (int i = 0; i < 200; ++i) {
        m().ShowInterstitial(2);
        if (m().interstitial().showing) ++shown;
        m().CloseInterstitial();
    }
    EXPECT_GT(shown, 60);
    EXPECT_LT(shown, 140);
}

TEST(AdsStandInSettings, FileValuesAndOverrides) {
    test::TempDir dir;
    // Two entries are bad, a negative duration and a text where a number belongs. Each keeps its
    // default and gives one warning, while the good values beside them still apply.
    dir.Write("config/services.json", R"({"standIn": {"fillRate": 0.25, "rewardedAvailable": false,
        "rewardedLoadSeconds": 4, "interstitialSeconds": -1, "initSeconds": "soon"}})");
    std::vector<std::string> warnings;
    sdk::StandInSettings s = sdk::StandInSettings::Load(dir.str(), &warnings);
    EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
    EXPECT_FALSE(s.rewardedAvailable);
    EXPECT_FLOAT_EQ(s.rewardedLoadSeconds, 4);
    EXPECT_FLOAT_EQ(s.interstitialSeconds, sdk::StandInSettings{}.interstitialSeconds)
        << "bad values keep defaults";
    EXPECT_FLOAT_EQ(s.initSeconds, sdk::StandInSettings{}.initSeconds);
    EXPECT_EQ(warnings.size(), 2u);

    sdk::StandInOverrides o;
    // Out of range on purpose: ApplyTo limits it to 1, whereas the file's bad values fall back to
    // defaults.
    o.fillRate = 3.0f;
    o.rewardedAvailable = true;
    o.rewardedLoadSeconds = 0.5f;
    o.ApplyTo(s);
    EXPECT_FLOAT_EQ(s.fillRate, 1.0f);
    EXPECT_TRUE(s.rewardedAvailable);
    EXPECT_FLOAT_EQ(s.rewardedLoadSeconds, 0.5f);

    // The shipped file parses without complaint.
    warnings.clear();
    sdk::StandInSettings::Load(std::string(SL_SOURCE_DIR) + "/content", &warnings);
    EXPECT_TRUE(warnings.empty());
}

struct AdsStandInUnavailable : test::ServicesFixture {
    AdsStandInUnavailable() : ServicesFixture(Overrides()) {}
    // Static because it runs while the base class is being constructed, before this object's own
    // part exists.
    static sdk::StandInOverrides Overrides() {
        sdk::StandInOverrides o;
        o.rewardedAvailable = false;
        o.rewardedLoadSeconds = 1;
        return o;
    }
};

TEST_F(AdsStandInUnavailable, CommandLineOverridesReachTheSystem) {
    EXPECT_FALSE(sdk->settings().rewardedAvailable);
    InitAds();
    sdk->mediation().LoadRewarded(4);
    // Goes past the one-second load time, since the failure is reported when the load ends and not
    // when it is requested.
    engine.StepSeconds(1.1);
    EXPECT_FALSE(sdk->mediation().IsRewardedVideoAvailable(4));
    EXPECT_EQ(AdEntries("rewardedLoadFailed").size(), 1u);
}

}  // namespace
}  // namespace sl
