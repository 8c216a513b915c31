// A full-screen ad holds the game as a phone holds an app behind another, and a finger on an
// ad never reaches the game's scripts.
#include <gtest/gtest.h>

#include "../../services/ServicesTestSupport.h"
#include "platform/StandardSystems.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/sdk/MobileAds.h"

namespace sl {
namespace {

using test::AdEntries;
using test::Str;

// What a game script sees: its hooks, a real-time countdown, the back key and the fingers.
class Probe : public Behaviour {
  public:
    int updates = 0, fixedUpdates = 0, escapes = 0, countdown = 3;
    std::vector<int> fingersSeen;  // ids of fingers seen down this frame
    bool everSaw(int id) const { return std::count(seen.begin(), seen.end(), id) > 0; }
    std::vector<int> seen;  // every finger id ever seen
    void Update() override {
        ++updates;
        if (Input::GetKeyDown(KeyCode::Escape)) ++escapes;
        fingersSeen.clear();
        for (const Touch& t : Input::touches()) {
            fingersSeen.push_back(t.fingerId);
            seen.push_back(t.fingerId);
        }
    }
    void FixedUpdate() override { ++fixedUpdates; }
    Routine Countdown() {
        while (countdown > 0) {
            co_await WaitRealtime(1.0f);
            --countdown;
        }
    }
};

struct AdHold : test::EngineFixture {
    AdHold() {
        Screen::Reset();
        Screen::SetSize(1280, 720);
        Screen::SetDpi(160);  // a unit is a pixel
        Input::Reset();
        AddStandardSystems(engine);
        sdk = engine.GetSystem<sdk::SdkSystem>();
        sdk->settings().interstitialSeconds = 5;
        sdk->settings().rewardedWatchSeconds = 4;
        sdk->settings().rewardedLoadSeconds = 0.1f;
        probe = GameObject::Create("Probe")->AddComponent<Probe>();
        engine.StepFrames(1);
        sdk::Mediation().Init(true);
        engine.StepSeconds(sdk->settings().initSeconds + 0.05);
    }
    ~AdHold() override {
        Input::Reset();
        Screen::Reset();
    }
    sdk::MediationStandIn& m() { return sdk->mediation(); }
    // Pixel point from the top-left (as overlays measure) to the input's bottom-left origin.
    static Vector2 FromTop(float x, float y) { return {x, float(Screen::height()) - y}; }
    sdk::SdkSystem* sdk = nullptr;
    Probe* probe = nullptr;
};

TEST_F(AdHold, FullScreenAdsStopGameTimePhysicsSequencesAndSound) {
    auto clip = AudioClip::FromSamples("tone", std::vector<float>(44100 * 20, 0.1f), 1, 44100);
    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->clip = clip;
    music->ignoreListenerPause = true;  // even a pause-proof source holds behind an ad
    music->Play();
    probe->StartCoroutine(probe->Countdown());
    engine.StepSeconds(0.5);
    ASSERT_EQ(probe->countdown, 3);

    struct Case {
        const char* what;
        std::function<void()> show;
        double holdsFor;
    };
    m().LoadRewarded(4);
    engine.StepSeconds(0.2);
    for (const Case& c : {Case{"interstitial", [&] { m().ShowInterstitial(2); }, 5.0},
                          Case{"rewarded video", [&] { m().ShowRewardedVideo(4); }, 4.0}}) {
        SCOPED_TRACE(c.what);
        c.show();
        engine.StepFrames(1);
        ASSERT_TRUE(engine.held());
        int updates = probe->updates, fixed = probe->fixedUpdates, countdown = probe->countdown;
        double game = Time::timeAsDouble, unscaled = Time::unscaledTimeAsDouble;
        double wall = Time::realtimeSinceStartupAsDouble;
        float musicAt = music->time();
        engine.StepSeconds(c.holdsFor - 0.5);
        EXPECT_TRUE(engine.held());
        EXPECT_EQ(probe->updates, updates);
        EXPECT_EQ(probe->fixedUpdates, fixed);
        EXPECT_EQ(probe->countdown, countdown) << "a real-time countdown waits behind the ad";
        EXPECT_EQ(Time::timeAsDouble, game);
        EXPECT_EQ(Time::unscaledTimeAsDouble, unscaled);
        EXPECT_NEAR(Time::realtimeSinceStartupAsDouble - wall, c.holdsFor - 0.5, 0.02);
        EXPECT_FLOAT_EQ(music->time(), musicAt);
        ASSERT_FALSE(AudioSystem::Current()->voices().empty());
        EXPECT_TRUE(AudioSystem::Current()->voices().front().paused);
        engine.StepSeconds(0.6);  // the ad ends by itself
        EXPECT_FALSE(engine.held());
        EXPECT_GT(probe->updates, updates);
        EXPECT_GT(probe->fixedUpdates, fixed);
        EXPECT_FALSE(AudioSystem::Current()->voices().front().paused);
        EXPECT_GT(Time::unscaledTimeAsDouble, unscaled);
        EXPECT_LT(Time::unscaledTimeAsDouble - unscaled, 0.2) << "the game's clock skips the ad's time";
    }
    EXPECT_EQ(m().completions(), 1) << "the video watched to its end pays";
    engine.StepSeconds(3.1);
    EXPECT_EQ(probe->countdown, 0);
}

TEST_F(AdHold, BackKeyClosesAnInterstitialWithoutReachingTheGame) {
    m().ShowInterstitial(3);
    engine.StepFrames(2);
    Input::InjectKey(KeyCode::Escape, true);
    Input::InjectKey(KeyCode::Escape, false);
    engine.StepFrames(3);
    EXPECT_FALSE(m().interstitial().showing);
    EXPECT_EQ(Str(AdEntries("interstitialClosed").back(), "by"), "back key");
    EXPECT_EQ(probe->escapes, 0);
    // Without an ad in front the key is the game's again.
    Input::InjectKey(KeyCode::Escape, true);
    engine.StepFrames(1);
    EXPECT_EQ(probe->escapes, 1);
}

TEST_F(AdHold, FingersOnAnAdNeverReachTheGame) {
    // The big banner on the right, as the complete panel asks for it.
    auto banner = sdk::BannerView::Create("big", 300, 200, 800, 200);
    banner->LoadAd(sdk::AdRequest{});
    engine.StepSeconds(sdk->settings().bannerLoadSeconds + 0.1);
    ASSERT_EQ(sdk->Overlays().size(), 1u);

    Input::InjectTouch(1, FromTop(900, 300), true);  // on the banner
    Input::InjectTouch(2, FromTop(200, 300), true);  // beside it
    engine.StepFrames(3);
    EXPECT_EQ(probe->fingersSeen, std::vector<int>{2});
    Input::InjectTouch(1, FromTop(200, 300), false);  // slid off the banner and lifted
    Input::InjectTouch(2, FromTop(200, 300), false);
    engine.StepFrames(2);
    EXPECT_FALSE(probe->everSaw(1));
    banner->Destroy();
    engine.StepFrames(1);

    // A finger put down on the interstitial, still held when the card has gone: the bike
    // must not take it for throttle, nor a crashed rider for a tap to respawn.
    m().ShowInterstitial(2);
    engine.StepFrames(1);
    Input::InjectTouch(3, FromTop(100, 650), true);
    engine.StepFrames(2);
    m().CloseInterstitial();
    engine.StepFrames(5);
    EXPECT_FALSE(engine.held());
    EXPECT_TRUE(probe->fingersSeen.empty());
    Input::InjectTouch(3, FromTop(100, 650), false);
    Input::InjectTouch(4, FromTop(100, 650), true);  // a new finger after the ad is the game's
    engine.StepFrames(2);
    EXPECT_FALSE(probe->everSaw(3));
    EXPECT_EQ(probe->fingersSeen, std::vector<int>{4});

    // The card's own close button still takes a tap.
    m().ShowInterstitial(2);
    engine.StepFrames(1);
    ASSERT_TRUE(Input::InjectPointerOnObject("AdCloseButton", true));
    engine.StepFrames(1);
    ASSERT_TRUE(Input::InjectPointerOnObject("AdCloseButton", false));
    engine.StepFrames(2);
    EXPECT_FALSE(m().interstitial().showing);
    EXPECT_EQ(Str(AdEntries("interstitialClosed").back(), "by"), "close button");
}

}  // namespace
}  // namespace sl
