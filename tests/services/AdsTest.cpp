/*
 * Tests the ad helpers, from pure arithmetic up to what a player sees on screen. Plain tests cover
 * banner geometry and URL escaping. The fixture tests call AdsUtility, step the engine so that
 * simulated loading and watching times run out, then read back the overlays, the recorded ad calls
 * and the log. The fixtures build on one another: AdsFacade fixes the screen, AdsRewarded adds a
 * reward counter and the consent start-up, AdsNoVideo takes the videos away, and AdsOverlayWidgets
 * adds input and UI. Loads finish only as engine time passes, so the order of request, step and
 * check matters.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ServicesTestSupport.h"
#include "platform/core/Time.h"
#include "platform/device/Toast.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "services/AdsUtility.h"
#include "services/BigBannerAd.h"
#include "services/ConsentScript.h"
#include "services/ServicesConfig.h"

namespace sl {
namespace {

using test::AdEntries;
using test::Str;

// The rows share one pattern. With 640 x 360 units the width is 640 / 3 = 213 and the height 360 /
// 2 = 180. The left x is 5% of the width, 32, and the right x leaves the same margin: 640 - 213 -
// 32 = 395. Centring gives y = 180 - 90 = 90.
TEST(AdsBigBannerGeometry, SizesAndPositionsInUnits) {
    struct Case {
        const char* what;
        int width, height;
        float dpi;
        BigBannerPosition pos;
        // Width, height, x and y in that order, in units: pixels divided by the density, which is
        // dpi / 160.
        BigBannerRect expected;
    };
    // Cutting happens at each step, not once at the end. The phone's right x comes from numbers
    // already cut, 850 - 283 - 42 = 525, while the exact fractions would give 524.7 and so 524. A
    // position outside the enum, 7 here, keeps the usual size and lands at 0, 0.
    const Case cases[] = {
        // 640 x 360 units at density 3.
        {"tablet left", 1920, 1080, 480, BigBannerPosition::Left, {213, 180, 32, 90}},
        {"tablet right", 1920, 1080, 480, BigBannerPosition::Right, {213, 180, 395, 90}},
        // Density 2.75: 850 x 392 units, cut toward zero.
        {"phone left", 2340, 1080, 440, BigBannerPosition::Left, {283, 196, 42, 98}},
        {"phone right", 2340, 1080, 440, BigBannerPosition::Right, {283, 196, 525, 98}},
        // Density 0.6: 2133 x 1200 units.
        {"desktop left", 1280, 720, 96, BigBannerPosition::Left, {711, 600, 106, 300}},
        {"desktop right", 1280, 720, 96, BigBannerPosition::Right, {711, 600, 1316, 300}},
        // A device that reports no density counts as 160 dpi.
        {"unknown dpi", 1280, 720, 0, BigBannerPosition::Right, {426, 360, 790, 180}},
        {"other position", 1920, 1080, 480, BigBannerPosition(7), {213, 180, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdsUtility::BigBannerGeometry(c.width, c.height, c.dpi, c.pos), c.expected) << c.what;
}

// Half of 360 is 180 and half of 163 is cut to 81, so the centred y is 99. Adding 15 gives 114 and
// adding 50 gives 149. The loading variant takes no position and uses the left x, 32.
TEST(AdsBigBannerGeometry, OwnVariantsOfTheComponent) {
    // 640 x 360 units: height trunc(360 / 2.2) = 163, 15 units lower; the loading one 50 lower.
    EXPECT_EQ(BigBannerAd::OwnGeometry(1920, 1080, 480, BigBannerPosition::Left),
              (BigBannerRect{213, 163, 32, 114}));
    EXPECT_EQ(BigBannerAd::OwnGeometry(1920, 1080, 480, BigBannerPosition::Right),
              (BigBannerRect{213, 163, 395, 114}));
    EXPECT_EQ(BigBannerAd::LoadingGeometry(1920, 1080, 480), (BigBannerRect{213, 163, 32, 149}));
}

// The input counts as raw text, so a percent sign is escaped as well and "%20" does not pass
// through as a space. Hyphen, underscore, dot and tilde are escaped too, although standard URL
// encoders usually leave them alone, so such an encoder cannot simply take the place of this one.
TEST(AdsEscape, MyEscapeURL) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Please Type Your Feedback Below", "Please%20Type%20Your%20Feedback%20Below"},
        {"a+b c", "a%2Bb%20c"},  // a plus of the text stays a plus
        {"Issues With: Stuntlane", "Issues%20With%3A%20Stuntlane"},
        {"caf\xC3\xA9 \xE2\x9C\x93", "caf%C3%A9%20%E2%9C%93"},  // UTF-8 bytes, one by one
        {"x-y_z.~*", "x%2Dy%5Fz%2E%7E%2A"},                     // only letters and digits are kept
        {"%20", "%2520"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AdsUtility::MyEscapeURL(c.in), c.out) << c.in;
}

// Base for the tests that talk to the simulated ad service. The screen size and dpi give density
// 480 / 160 = 3 and a screen of 640 x 360 units; the pixel numbers expected further down rest on
// these values.
struct AdsFacade : test::ServicesFixture {
    AdsFacade() {
        Screen::SetSize(1920, 1080);
        Screen::SetDpi(480);
    }
    // The namespace sdk stays reachable beside the inherited member of the same name, because
    // before :: the compiler looks only for namespaces and types. The result is a copy of the
    // overlays visible right now, so ask again after stepping the engine or hiding an ad.
    std::vector<sdk::AdOverlay> Shown(sdk::AdOverlay::Kind k) const {
        std::vector<sdk::AdOverlay> out;
        for (auto& o : sdk->Overlays())
            if (o.kind == k) out.push_back(o);
        return out;
    }
};

// Follows one banner from request to removal. The load request carries units while the overlay is
// in pixels, so both are checked: x 395 becomes 1185 and width 213 becomes 639.
TEST_F(AdsFacade, BigBannerAtTheComputedSizeAndPosition) {
    AdsUtility::showBigBanner(BigBannerPosition::Right);
    auto loads = AdEntries("loadAd");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].find("width")->asNumber(), 213);
    EXPECT_EQ(loads[0].find("height")->asNumber(), 180);
    EXPECT_EQ(loads[0].find("x")->asNumber(), 395);
    EXPECT_EQ(loads[0].find("y")->asNumber(), 90);
    EXPECT_EQ(Str(loads[0], "adUnit"), ServicesConfig::Get().bigBannerAdUnit);
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::BigBanner).empty()) << "not visible before it loaded";

    // Waits 0.05 s longer than the load takes, which puts the checks just past the banner's
    // arrival.
    engine.StepSeconds(sdk->settings().bannerLoadSeconds + 0.05);
    EXPECT_TRUE(Log::Contains("HandleBigBannerAdLoaded event received"));
    auto shown = Shown(sdk::AdOverlay::Kind::BigBanner);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rect, (sdk::PixelRect{395 * 3, 90 * 3, 213 * 3, 180 * 3})) << "units times density 3";

    Log::Clear();
    // Hiding goes further than taking the overlay down: the service's list of views is empty
    // afterwards and the component's pointer is null, so the next show has to create a new view.
    AdsUtility::hideBigBanner();
    EXPECT_TRUE(Log::Contains("Hiding Banner in Utils."));
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::BigBanner).empty());
    EXPECT_TRUE(sdk->mobileAds().Views().empty());
    EXPECT_EQ(BigBannerAd::Instance()->bannerView, nullptr);
}

TEST_F(AdsFacade, OneBigBannerAtATime) {
    AdsUtility::showBigBanner(BigBannerPosition::Left);
    engine.StepSeconds(1);
    AdsUtility::showBigBanner(BigBannerPosition::Right);
    AdsUtility::showBigBanner(BigBannerPosition::Left);
    ASSERT_EQ(sdk->mobileAds().Views().size(), 1u);
    // Each replacement destroys the old view before the new one is made.
    std::vector<std::string> order;
    // Views are numbered in the order they are created, so these two kinds of call are enough to
    // tell which view went away before which one was made. Other recorded calls are left out.
    for (auto& e : sdk::AdsDumpList()) {
        std::string c = Str(e, "call");
        if (c == "createBannerView" || c == "destroyBannerView")
            order.push_back(c + " " + std::to_string(int(e.find("view")->asNumber())));
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"createBannerView 1", "destroyBannerView 1", "createBannerView 2",
                                        "destroyBannerView 2", "createBannerView 3"}));
    engine.StepSeconds(1);
    auto shown = Shown(sdk::AdOverlay::Kind::BigBanner);
    ASSERT_EQ(shown.size(), 1u);
    // The last request was for the left side, so x = 96 pixels shows that the visible banner is
    // the third view and not the right-hand one, which would sit at 1185.
    EXPECT_FLOAT_EQ(shown[0].rect.x, 32 * 3);

    // A second component is a duplicate: it removes its object and the first stays.
    BigBannerAd* first = BigBannerAd::Instance();
    // Held through a Ref so that the test can still ask about the object after its destruction;
    // the Ref then converts to false.
    Ref<GameObject> dup = GameObject::Create("OtherBanner");
    dup->AddComponent<BigBannerAd>();
    engine.Step();
    EXPECT_FALSE(dup) << "the duplicate's object is destroyed";
    EXPECT_EQ(BigBannerAd::Instance(), first);
    EXPECT_TRUE(Log::Contains("Awake called !OtherBanner"));
}

// A fill rate of 0 makes the service answer the load with "No fill.". The failure must end in a
// log line, with no overlay and no second request during the second that follows.
TEST_F(AdsFacade, BigBannerSurvivesSceneLoadsAndReportsFailures) {
    BigBannerAd* b = BigBannerAd::Instance();
    EXPECT_TRUE(b->gameObject()->scene()->persistent);
    sdk->settings().fillRate = 0;
    AdsUtility::showBigBanner(BigBannerPosition::Left);
    engine.StepSeconds(1);
    EXPECT_TRUE(Log::Contains("HandleBannerFailedToReceiveAd event received with message: No fill."));
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::BigBanner).empty());
    EXPECT_EQ(AdEntries("loadAd").size(), 1u) << "a failed banner is not retried";
}

// A refusal acts on requests made after it. The first load was sent before the dialog existed and
// has no extras; the two later ones carry npa = 1, the ad request flag for non-personalised ads.
TEST_F(AdsFacade, DeclinedConsentAsksForNonPersonalisedBigBanners) {
    AdsUtility::showBigBanner(BigBannerPosition::Left);  // before the consent step: personalised
    GameObject* dialog = GameObject::Create("ConsentDialog");
    auto* consent = dialog->AddComponent<ConsentScript>();
    engine.Step();
    consent->No();
    AdsUtility::showBigBanner(BigBannerPosition::Right);
    AdsUtility::showBigBanner(BigBannerPosition::Left);
    auto loads = AdEntries("loadAd");
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].find("extras")->size(), 0u);
    for (size_t i = 1; i < loads.size(); ++i) EXPECT_EQ(Str(*loads[i].find("extras"), "npa"), "1") << i;
    EXPECT_FALSE(BigBannerAd::Instance()->m_consent);
}

// Takes the card through its possible ends in turn: not initialised, timer, close button, no fill.
// The recorded entries pile up during the test, so back() is used to read the latest one.
TEST_F(AdsFacade, InterstitialCardClosesItselfOrOnItsButton) {
    AdsUtility::showAd(5);
    EXPECT_EQ(Str(AdEntries("showInterstitial").back(), "result"), "not initialised")
        << "harmless before init";
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::Interstitial).empty());

    InitAds();
    AdsUtility::showAd(2);
    auto card = Shown(sdk::AdOverlay::Kind::Interstitial);
    ASSERT_EQ(card.size(), 1u);
    EXPECT_EQ(card[0].rect, (sdk::PixelRect{0, 0, 1920, 1080})) << "full screen";
    EXPECT_TRUE(card[0].hasButton);
    // Paused games still see the card go: it counts real time.
    Time::timeScale = 0;
    // The two steps straddle the card's end: the first check comes 0.5 s before it and the second
    // 0.1 s after it.
    engine.StepSeconds(sdk->settings().interstitialSeconds - 0.5);
    EXPECT_EQ(Shown(sdk::AdOverlay::Kind::Interstitial).size(), 1u);
    engine.StepSeconds(0.6);
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::Interstitial).empty());
    EXPECT_EQ(Str(AdEntries("interstitialClosed").back(), "by"), "timer");
    Time::timeScale = 1;

    // The exit ad goes to placement 0. Closing it through the service is recorded as the close
    // button, which tells it apart from the timer above.
    AdsUtility::showExitAd();
    EXPECT_EQ(sdk->mediation().interstitial().placement, 0);
    sdk->mediation().CloseInterstitial();
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::Interstitial).empty());
    EXPECT_EQ(Str(AdEntries("interstitialClosed").back(), "by"), "close button");

    sdk->settings().fillRate = 0;
    AdsUtility::showAd(3);
    EXPECT_EQ(Str(AdEntries("showInterstitial").back(), "result"), "no fill");
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::Interstitial).empty());
}

// A banner requested too early is remembered and appears after initialisation without a second
// call. At density 3 the strip of 320 x 50 units is 960 x 150 pixels, with x = 480 and its top at
// 930, measured from the top of the screen.
TEST_F(AdsFacade, StandardBannerStrip) {
    AdsUtility::showBanner();  // the menu asks before the consent is settled
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::Banner).empty());
    InitAds();
    auto strip = Shown(sdk::AdOverlay::Kind::Banner);
    ASSERT_EQ(strip.size(), 1u) << "shown once the service is ready";
    EXPECT_EQ(strip[0].rect, (sdk::PixelRect{(1920 - 960) / 2.0f, 1080 - 150, 960, 150}))
        << "320 x 50 at the bottom";
    AdsUtility::hideBanner();
    EXPECT_TRUE(Log::Contains("Hiding Banner in Utils."));
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::Banner).empty());
    EXPECT_EQ(AdEntries("showBanner").back().find("placement")->asNumber(), 0);
}

struct AdsRewarded : AdsFacade {
    int rewards = 0;
    // Thread on which the latest reward arrived. Until then it holds the default id, which matches
    // no running thread.
    std::thread::id rewardThread;
    AdsRewarded() {
        // The handler captures this and is registered under this as its key. The destructor
        // removes it by the same key, since the event could otherwise call into a destroyed
        // fixture.
        sdk::Mediation().rewardedVideoCompleted.Add(this, "Reward", [this] {
            ++rewards;
            rewardThread = std::this_thread::get_id();
        });
    }
    ~AdsRewarded() override { sdk::Mediation().rewardedVideoCompleted.RemoveAll(this); }
    // The real start-up path: consent given, the service ready, a video preloaded.
    void StartServices() {
        // The dialog gets one engine step before it is answered. The video load starts only once
        // the service has initialised, so the two durations are added together, with 0.1 s to
        // spare.
        GameObject* dialog = GameObject::Create("ConsentDialog");
        dialog->AddComponent<ConsentScript>();
        engine.Step();
        dialog->GetComponent<ConsentScript>()->Yes();
        engine.StepSeconds(sdk->settings().initSeconds + sdk->settings().rewardedLoadSeconds + 0.1);
    }
};

TEST_F(AdsRewarded, VideoAvailableIsWatchedOnceForOneReward) {
    StartServices();
    auto preload = AdEntries("loadRewarded");
    ASSERT_EQ(preload.size(), 1u) << "the initialised handler preloads";
    EXPECT_EQ(preload[0].find("placement")->asNumber(), 4);
    EXPECT_EQ(sdk->mediation().rewardedState(4), sdk::MediationStandIn::SlotState::Ready);

    // Cleared so that the lines found below come from this click and not from start-up.
    Log::Clear();
    AdsUtility::showRewardedVideo();
    EXPECT_TRUE(Log::Contains("Rewarded Button Clicked... showRewardedVideo"));
    EXPECT_TRUE(Log::Contains("Rewarded Button Clicked... IsRewardedVideoAvailable 4"));
    EXPECT_EQ(Str(AdEntries("showRewardedVideo").back(), "result"), "playing");
    // Playing uses up the loaded video, so placement 4 starts loading again while the current one
    // is still on screen.
    EXPECT_EQ(Str(AdEntries("loadRewarded").back(), "result"), "loading") << "the next one loads at once";
    ASSERT_EQ(Shown(sdk::AdOverlay::Kind::RewardedVideo).size(), 1u);

    // Checks 0.5 s before the end and then 0.1 s after it, so a reward that comes early fails the
    // test just as a missing one does.
    engine.StepSeconds(sdk->settings().rewardedWatchSeconds - 0.5);
    EXPECT_EQ(rewards, 0) << "not before the end";
    engine.StepSeconds(0.6);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewardThread, std::this_thread::get_id()) << "raised on the main thread";
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::RewardedVideo).empty());
    engine.StepSeconds(3);
    EXPECT_EQ(rewards, 1) << "once";
    EXPECT_EQ(AdEntries("rewardedVideoCompleted").size(), 1u);
}

// Skipping after one second must cancel the reward for good, so 10 more seconds pass before the
// count is checked. That wait also gives the next video time to load.
TEST_F(AdsRewarded, SkippedVideoGivesNothing) {
    StartServices();
    AdsUtility::showRewardedVideo();
    engine.StepSeconds(1);
    sdk->mediation().SkipRewardedVideo();
    engine.StepSeconds(10);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(Shown(sdk::AdOverlay::Kind::RewardedVideo).empty());
    EXPECT_EQ(AdEntries("rewardedVideoSkipped").size(), 1u);
    // The next one was loading meanwhile and can be watched to the end.
    AdsUtility::showRewardedVideo();
    // Ends the video at once instead of stepping through the whole watch time. A reward count of 1
    // then belongs to this second video, since the skipped one added nothing.
    sdk->mediation().FinishRewardedVideo();
    engine.Step();
    EXPECT_EQ(rewards, 1);
}

struct AdsNoVideo : AdsRewarded {
    // The base constructors have already run, so sdk is usable here, and the setting is in place
    // before the test body calls StartServices and the preload is tried.
    AdsNoVideo() { sdk->settings().rewardedAvailable = false; }
};

TEST_F(AdsNoVideo, ToastAndALoadRequestInstead) {
    StartServices();
    EXPECT_EQ(AdEntries("rewardedLoadFailed").size(), 1u);
    Log::Clear();
    AdsUtility::showRewardedVideo();
    EXPECT_TRUE(Log::Contains("Rewarded Button Clicked... showRewardedVideo"));
    EXPECT_TRUE(Log::Contains("Rewarded Button Clicked... NotRewardedVideoAvailable 4"));
    // Contains looks for a piece of text. "NotRewardedVideoAvailable 4" does not include
    // "IsRewardedVideoAvailable 4", so this check really separates the two branches.
    EXPECT_FALSE(Log::Contains("IsRewardedVideoAvailable 4"));
    EXPECT_TRUE(AdEntries("showRewardedVideo").empty()) << "never asked to show";
    auto loads = AdEntries("loadRewarded");
    ASSERT_EQ(loads.size(), 2u) << "the preload, then the one after \"not available\"";
    EXPECT_EQ(Str(loads[1], "result"), "loading");
    EXPECT_TRUE(Toast::visible());
    EXPECT_EQ(Toast::text(), "No Video is Availble, Please Try Later.");
    EXPECT_EQ(Str(AdEntries("showToast").back(), "text"), "No Video is Availble, Please Try Later.");
    engine.StepSeconds(10);
    EXPECT_EQ(rewards, 0);
}

// No start-up is run, so no video is ready and the click takes the toast path, which looks up the
// native class by name. An unknown class must end as a log line naming it, with no toast shown.
TEST_F(AdsNoVideo, WrongNativeClassIsLoggedNotThrown) {
    AdsUtility::hideBanner();  // the class reads its settings on first use; set the name after that
    std::string saved = AdsUtility::fullClassName;
    AdsUtility::fullClassName = "com.example.Missing";
    EXPECT_NO_THROW(AdsUtility::showRewardedVideo());
    // The name is static and would carry over into later tests. EXPECT_NO_THROW records a failure
    // and carries on, so this line runs even if the call above throws.
    AdsUtility::fullClassName = saved;
    EXPECT_TRUE(Log::Contains("com.example.Missing"));
    EXPECT_TRUE(AdEntries("showToast").empty());
}

// The rate link is checked twice: against the parts it is built from, and against the full text,
// which also catches a wrong configuration value. In the mail link the recipient stays as given,
// while the fixed subject and body texts are escaped.
TEST_F(AdsFacade, StoreLinks) {
    AdsUtility::openRateApp();
    ASSERT_FALSE(Application::OpenedURLs().empty());
    EXPECT_EQ(Application::OpenedURLs().back(),
              ServicesConfig::Get().storeDetailsUrl + Application::identifier());
    EXPECT_EQ(Application::OpenedURLs().back(),
              "https://store.example.com/apps/details?id=com.stuntlane.game");

    AdsUtility::sendFeedbackEmail("help@stuntlane-games.example");
    EXPECT_EQ(Application::OpenedURLs().back(),
              "mailto:help@stuntlane-games.example?subject=Issues%20With%3A%20" + Application::productName() +
                  "%20Platform%3A%20" + Application::platform() +
                  "&body=Please%20Type%20Your%20Feedback%20Below");
    Log::Clear();
    AdsUtility::log("plain line");
    EXPECT_TRUE(Log::Contains("plain line"));
}

// The stand-ins' overlays as widgets: what a player sees and presses.
struct AdsOverlayWidgets : AdsFacade {
    AdsOverlayWidgets() {
        engine.AddSystem(std::make_unique<InputSystem>());
        engine.AddSystem(std::make_unique<UiSystem>());
    }
    // Press and release each get their own engine step, so the widgets see them in separate
    // frames. A failed ASSERT leaves only this helper, not the calling test.
    void Press(const std::string& name) {
        ASSERT_TRUE(Input::InjectPointerOnObject(name, true)) << name;
        engine.Step();
        Input::InjectPointerOnObject(name, false);
        engine.Step();
    }
    // A missing object gives a rectangle of -1 values, so the comparison fails with readable
    // numbers instead of following a null pointer.
    static Rect ScreenRectOf(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        return go ? go->GetComponent<RectTransform>()->screenRect() : Rect(-1, -1, -1, -1);
    }
};

TEST_F(AdsOverlayWidgets, CardsBannersAndButtons) {
    engine.StepFrames(2);
    EXPECT_EQ(GameObject::Find("AdOverlays"), nullptr) << "nothing is made before an ad shows";
    InitAds();
    // A game button under the card: the card takes the tap.
    GameObject* gameUi = GameObject::Create("GameCanvas");
    gameUi->AddComponent<RectTransform>();
    gameUi->AddComponent<Canvas>();
    GameObject* under = GameObject::Create("UnderButton", gameUi->transform());
    auto* rt = under->AddComponent<RectTransform>();
    // Anchors from 0, 0 to 1, 1 without insets stretch the button over the whole canvas. The touch
    // at 960, 540 would therefore click it if the card let the touch through.
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    rt->SetInsets({0, 0}, {0, 0});
    under->AddComponent<Image>();
    int gameClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] { ++gameClicks; });

    AdsUtility::showAd(2);
    engine.Step();
    EXPECT_EQ(ScreenRectOf("AdOverlays/AdInterstitial"), Rect(0, 0, 1920, 1080));
    Input::InjectTouch(1, {960, 540}, true);
    engine.Step();
    Input::InjectTouch(1, {960, 540}, false);
    engine.Step();
    EXPECT_EQ(gameClicks, 0);
    EXPECT_TRUE(sdk->mediation().interstitial().showing) << "a tap on the card itself does not close it";
    Press("AdCloseButton");
    EXPECT_FALSE(sdk->mediation().interstitial().showing);
    EXPECT_EQ(GameObject::Find("AdOverlays/AdInterstitial"), nullptr);

    // The big banner at its units times the density, measured up from the bottom here.
    AdsUtility::showBigBanner(BigBannerPosition::Right);
    AdsUtility::showBanner();
    engine.StepSeconds(1);
    // With y counted upwards the big banner's lower edge is 1080 - 270 - 540 = 270. The strip sits
    // at y = 0 here, where the overlay list gives 930 from the top.
    EXPECT_EQ(ScreenRectOf("AdOverlays/AdBigBanner"), Rect(1185, 1080 - 270 - 540, 639, 540));
    EXPECT_EQ(ScreenRectOf("AdOverlays/AdBanner"), Rect(480, 0, 960, 150));
    AdsUtility::hideBigBanner();
    engine.Step();
    EXPECT_EQ(GameObject::Find("AdOverlays/AdBigBanner"), nullptr);

    // A rewarded video: its skip button ends it without the reward.
    int rewards = 0;
    // The handler refers to a local counter, so it has to be removed again before that counter
    // goes out of scope.
    sdk::Mediation().rewardedVideoCompleted.Add(this, "Count", [&] { ++rewards; });
    sdk::Mediation().LoadRewarded(4);
    engine.StepSeconds(sdk->settings().rewardedLoadSeconds + 0.1);
    AdsUtility::showRewardedVideo();
    engine.StepSeconds(1);
    ASSERT_NE(GameObject::Find("AdOverlays/AdRewardedVideo"), nullptr);
    auto* bar = GameObject::Find("AdOverlays/AdRewardedVideo/AdVideoProgress")->GetComponent<Image>();
    // One second into the video the bar should be filled by 1 / rewardedWatchSeconds; the
    // tolerance of 0.05 allows for frame steps.
    EXPECT_NEAR(bar->fillAmount(), 1.0 / sdk->settings().rewardedWatchSeconds, 0.05);
    Press("AdSkipButton");
    engine.StepSeconds(6);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(GameObject::Find("AdOverlays/AdRewardedVideo"), nullptr);
    sdk::Mediation().rewardedVideoCompleted.RemoveAll(this);
    EXPECT_TRUE(GameObject::Find("AdOverlays")->scene()->persistent) << "kept across scene loads";
}

// Uses a bare Engine and no fixture. Requests then do nothing: they must not throw, no video
// counts as available and no call is recorded. Echo is switched off for the test and on again at
// the end.
TEST(AdsWithoutStandIns, RequestsAreHarmless) {
    // Programs (and other tests) that run without the stand-in system.
    Log::SetEcho(false);
    Engine engine;
    EXPECT_NO_THROW({
        AdsUtility::showAd(2);
        AdsUtility::showBanner();
        AdsUtility::hideBanner();
        AdsUtility::showBigBanner(BigBannerPosition::Left);
        AdsUtility::hideBigBanner();
        AdsUtility::showRewardedVideo();
        engine.StepFrames(5);
    });
    EXPECT_FALSE(sdk::Mediation().IsRewardedVideoAvailable(4));
    EXPECT_TRUE(sdk::AdsDumpList().empty());
    Log::SetEcho(true);
}

}  // namespace
}  // namespace sl
