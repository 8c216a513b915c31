#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "energy/EnergyRules.h"
#include "menus/MenusTestSupport.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Scenario.h"
#include "services/ServicesConfig.h"

namespace sl {
namespace {

const std::string kCards = "Canvas/LevelSelctionPanel/Page0/";

struct MenusLevelsTest : test::MenusFixture {
    std::string Card(int level) { return kCards + "LevelCard" + std::to_string(level); }
    bool Open(int level) {
        return Obj(Card(level))->GetComponent<Image>()->raycastTarget &&
               !Shown(Card(level) + "/Lock" + std::to_string(level));
    }
    std::string StarSprite(int level, int star) {
        return Obj(Card(level) + "/Star" + std::to_string(star))->GetComponent<Image>()->sprite.path;
    }
    bool InGameplay() { return SceneManager::GetActiveScene().name == "scene2"; }
    // What the gameplay scene leaves behind after a finish left with "next" (or "home").
    void ComeBackFrom(int level, bool next) {
        PlayerPrefs::SetInt("userSelectedLevel", level);
        PlayerPrefs::SetInt("ShowRateUs",
                            level % 3 == 0 && PlayerPrefs::GetInt("RateUsClicked") == 0 ? 0 : 1);
        PlayerPrefs::SetInt("LevelFrothCleared", next && level == 4 ? 1 : 0);
        GamePlayDesign::isLevelComplete = next;
        GamePlayDesign::LevelPanel = !next;
        LoadMenu();
    }
};

TEST_F(MenusLevelsTest, CardsOpenUpToTheUnlockedLevelWithTheirStars) {
    struct Case {
        int unlocked;
        int open;  // cards 1..open are opened
    };
    // A stored value outside 1..9 reads as the nearest end: the first card always opens.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{INT32_MIN, 1}, Case{1, 1}, Case{4, 4}, Case{12, 9},
                   Case{INT32_MAX, 9}}) {
        PlayerPrefs::SetInt("UnlockedLevel", c.unlocked);
        PlayerPrefs::SetInt("star1", 2);
        LoadMenu();
        for (int level = 1; level <= 9; ++level)
            EXPECT_EQ(Open(level), level <= c.open) << "unlocked " << c.unlocked << ", card " << level;
        if (c.open >= 2) {
            EXPECT_EQ(StarSprite(2, 1), "sprites/star_full.png");
            EXPECT_EQ(StarSprite(2, 2), "sprites/star_full.png");
            EXPECT_EQ(StarSprite(2, 3), "sprites/star_empty.png");
        }
        EXPECT_EQ(StarSprite(1, 1), "sprites/star_empty.png");
    }
    // The newest card's button keeps the state the scene gave it; the older ones open.
    PlayerPrefs::SetInt("UnlockedLevel", 4);
    LoadMenu();
    for (int level = 1; level <= 9; ++level) Obj(Card(level))->GetComponent<Button>()->interactable = false;
    menu()->levelCheck();
    for (int level = 1; level <= 9; ++level) EXPECT_EQ(Interactable(Card(level)), level < 4) << level;
}

TEST_F(MenusLevelsTest, StripSlidesToTheNewestRowAndLightsItsDot) {
    struct Case {
        int unlocked;
        float x;  // the row's target
        int dot;
    };
    // Past the last level (12) the strip stops at the last card's row.
    for (Case c : {Case{0, 0, 1}, Case{-5, 0, 1}, Case{5, 0, 1}, Case{6, -600, 2}, Case{12, -600, 2}}) {
        PlayerPrefs::SetInt("UnlockedLevel", c.unlocked);
        LoadMenu();
        Press("career");
        engine.StepSeconds(0.5);
        float x = Obj("Canvas/LevelSelctionPanel/Page0")->transform()->localPosition().x;
        if (c.x != 0) {
            EXPECT_LT(x, 0.0f) << c.unlocked;  // on its way
            EXPECT_GT(x, c.x) << c.unlocked;
        }
        engine.StepSeconds(0.6);
        EXPECT_FLOAT_EQ(Obj("Canvas/LevelSelctionPanel/Page0")->transform()->localPosition().x, c.x)
            << c.unlocked;
        for (int d = 1; d <= 3; ++d)
            EXPECT_EQ(Shown("Canvas/LevelSelctionPanel/Dots/Dot" + std::to_string(d)), d == c.dot)
                << c.unlocked << " dot " << d;
    }
}

TEST_F(MenusLevelsTest, CardTapStartsTheLevelBehindTheLoadingPanel) {
    PlayerPrefs::SetInt("UnlockedLevel", 2);
    PlayerPrefs::SetInt("Restart", 1);
    PlayerPrefs::SetInt("LevelPlayed2", 1);  // played before: one more attempt
    LoadMenu();
    Tap("career");
    Tap("LevelCard2");
    EXPECT_EQ(PlayerPrefs::GetInt("userSelectedLevel"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Restart"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("ReTryingCountLevel2"), 2);
    EXPECT_EQ(Ads("showInterstitial", 5), 1);
    EXPECT_EQ(Events("User_Started_2"), 1);
    engine.StepFrames(5);
    EXPECT_TRUE(InGameplay());
    EXPECT_FALSE(Log::Contains("Video Ad completed"));
    EXPECT_TRUE(Log::Contains("Hiding Banner in Utils."));  // leaving the menu hides the banner

    // A level never played keeps its attempts counter.
    LoadMenu();
    Tap("career");
    Tap("LevelCard1");
    EXPECT_FALSE(PlayerPrefs::HasKey("ReTryingCountLevel1"));
}

TEST_F(MenusLevelsTest, RateUsGateOnLevelsThreeSixAndNine) {
    PlayerPrefs::SetInt("UnlockedLevel", 9);
    for (int level : {3, 6, 9}) {
        PlayerPrefs::SetInt("ShowRateUs", 0);
        PlayerPrefs::SetInt("LevelPlayed" + std::to_string(level), 1);
        LoadMenu();
        Press("career");
        menu()->LevelSelection(level);
        EXPECT_TRUE(Shown("Canvas/RateUsPanel")) << level;
        EXPECT_FALSE(Shown("Canvas/LoadingPanel")) << level;
        EXPECT_EQ(PlayerPrefs::GetInt("ShowRateUs"), 1) << level;
        engine.StepFrames(3);
        EXPECT_FALSE(InGameplay()) << level;
        Tap("NotNow");
        EXPECT_EQ(Events("RateUs_Canceled"), 1) << level;
        menu()->LevelSelection(level);  // the next tap starts it
        EXPECT_TRUE(Shown("Canvas/LoadingPanel")) << level;
        EXPECT_EQ(PlayerPrefs::GetInt("ReTryingCount" + std::string("Level") + std::to_string(level)), 3)
            << level;
        engine.StepFrames(3);
        EXPECT_TRUE(InGameplay()) << level;
        Log::Clear();
    }
    // Other levels are never gated.
    PlayerPrefs::SetInt("ShowRateUs", 0);
    LoadMenu();
    menu()->LevelSelection(4);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
}

TEST_F(MenusLevelsTest, RateUsOfferAfterACompletionAndItsWithdrawal) {
    PlayerPrefs::SetInt("UnlockedLevel", 7);
    // Level 3 left with "next": the dialog opens on the menu; the card then starts at once.
    ComeBackFrom(3, true);
    EXPECT_TRUE(Shown("Canvas/RateUsPanel"));
    EXPECT_TRUE(Shown("Canvas/LevelSelctionPanel"));
    Tap("NotNow");
    menu()->LevelSelection(3);
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));

    // Level 3 left with "home", then level 4 completed: level 4 withdrew the offer.
    ComeBackFrom(3, false);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
    EXPECT_TRUE(Shown("Canvas/NewGamePanel"));
    EXPECT_FALSE(Shown("Canvas/LevelSelctionPanel"));
    ComeBackFrom(4, true);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
    PlayerPrefs::SetInt("LevelFrothCleared", 0);
    menu()->LevelSelection(3);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));

    // Rated later on level 3: offered again after level 6; rated now: never again.
    ComeBackFrom(6, true);
    EXPECT_TRUE(Shown("Canvas/RateUsPanel"));
    Tap("RateNow");
    EXPECT_EQ(PlayerPrefs::GetInt("RateUsClicked"), 1);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
    EXPECT_EQ(Events("RateUsNowClicked"), 1);
    ASSERT_FALSE(Application::OpenedURLs().empty());
    EXPECT_EQ(Application::OpenedURLs().back(), ServicesConfig::Get().StorePage());
    ComeBackFrom(9, true);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
    menu()->LevelSelection(9);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
}

TEST_F(MenusLevelsTest, StatisticsScreen) {
    struct Case {
        float timeSpent;
        int coins;
        const char* locale;
        const char* time;
        const char* coinsText;
    };
    const Case cases[] = {
        {59.9f, 1234567, "en_US.UTF-8", "59.9 sec", "1,234,567"},
        {60.0f, 12345, "", "1  min  0  sec", "12,345"},  // no locale set: English
        {600.5f, 999, "C", "10  min  0  sec", "999"},
        {125.7f, 0, "en_GB", "2  min  5  sec", "0"},
        {42.5f, 1234567, "de_DE.UTF-8", "42,5 sec", "1.234.567"},
        {0.0f, 1234567, "fr_FR", "0 sec", "1\u00a0234\u00a0567"},
    };
    for (const Case& c : cases) {
        NumberLocale::Set(c.locale);
        PlayerPrefs::SetFloat("TimeSpent", c.timeSpent);
        PlayerPrefs::SetInt("coins", c.coins);
        PlayerPrefs::SetInt("FrontFlips", 12);
        PlayerPrefs::SetInt("BackFlips", 3456);
        PlayerPrefs::SetInt("TotalStarsEarned", 7);
        LoadMenu();
        Tap("stats");
        EXPECT_EQ(TextOf("Canvas/statsPanel/TimeSpent"), c.time) << c.timeSpent;
        EXPECT_EQ(TextOf("Canvas/statsPanel/TotalCoins"), c.coinsText) << c.locale;
        EXPECT_EQ(TextOf("Canvas/statsPanel/FrontFlips"), "12");
        EXPECT_EQ(TextOf("Canvas/statsPanel/BackFlips"), "3456");  // plain, never grouped
        EXPECT_EQ(TextOf("Canvas/statsPanel/TotalStars"), "7");
        EXPECT_TRUE(Shown("Canvas/statsPanel"));
        EXPECT_FALSE(Shown("Canvas/NewGamePanel"));
    }
}

TEST_F(MenusLevelsTest, StoredNumbersOutOfTheirRangeAndCountersAtTheirLimit) {
    // Counters stop at the int limit: the start count and a video's coins.
    PlayerPrefs::SetInt("PopCount", INT32_MAX);
    PlayerPrefs::SetInt("coins", INT32_MAX - 50);
    LoadMenu();
    EXPECT_EQ(PlayerPrefs::GetInt("PopCount"), INT32_MAX);
    menu()->rewardCoins();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), INT32_MAX);
    EXPECT_EQ(TextOf("Canvas/CoinCounter"), std::to_string(INT32_MAX));

    // Numbers below their range read as their least; a bike index past the garage as its
    // nearest bike.
    struct Case {
        int bikes;
        const char* shown;
    };
    for (Case c : {Case{-3, "Bikes/Bike0"}, Case{7, "Bikes/Bike2"}, Case{INT32_MIN, "Bikes/Bike0"}}) {
        PlayerPrefs::SetInt("bikes", c.bikes);
        PlayerPrefs::SetInt("coins", -5);
        PlayerPrefs::SetInt("FrontFlips", INT32_MIN);
        PlayerPrefs::SetInt("TotalStarsEarned", -1);
        PlayerPrefs::SetFloat("TimeSpent", std::numeric_limits<float>::quiet_NaN());
        LoadMenu();
        EXPECT_TRUE(Shown(c.shown)) << c.bikes;
        EXPECT_EQ(TextOf("Canvas/CoinCounter"), "0");
        Tap("stats");
        EXPECT_EQ(TextOf("Canvas/statsPanel/TotalCoins"), "0");
        EXPECT_EQ(TextOf("Canvas/statsPanel/FrontFlips"), "0");
        EXPECT_EQ(TextOf("Canvas/statsPanel/TotalStars"), "0");
        EXPECT_EQ(TextOf("Canvas/statsPanel/TimeSpent"), "0 sec");
    }
}

struct MenusRewardTest : MenusLevelsTest {
    // A rewarded video ready to show.
    void VideoReady() {
        sdk::Mediation().Init(true);
        engine.StepSeconds(sdk->settings().initSeconds + 0.1);
        sdk::Mediation().LoadRewarded(4);
        engine.StepSeconds(sdk->settings().rewardedLoadSeconds + 0.1);
    }
    void WatchToTheEnd() {
        ASSERT_TRUE(sdk->mediation().playback().playing);
        sdk->mediation().FinishRewardedVideo();
        engine.StepFrames(2);
    }
};

TEST_F(MenusRewardTest, EachVideoPaysTheRewardItWasAskedForOnce) {
    PlayerPrefs::SetInt("coins", 50);
    PlayerPrefs::SetFloat("CurrentEnergy", 60);
    PlayerPrefs::SetString("LastPlayedTime", sl::energy::FormatStoredTime(test::kMenusTestNow));
    LoadMenu();
    VideoReady();
    Tap("coinsVideo");
    WatchToTheEnd();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 250);
    EXPECT_EQ(TextOf("Canvas/CoinCounter"), "250");
    EXPECT_EQ(TextOf("Canvas/CongratDialog/CongratText"), "Congratulations you got 200 coins!!!");
    EXPECT_TRUE(Shown("Canvas/CongratDialog"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 60.0f);
    EXPECT_TRUE(Log::Contains("Video Ad completed"));
    // The dialog hides after the delay the scene gave it (no congratulation set 5 s yet).
    engine.StepSeconds(2.1);
    EXPECT_FALSE(Shown("Canvas/CongratDialog"));

    // A completion nobody asked for pays nothing.
    sdk::Mediation().rewardedVideoCompleted.Invoke();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 250);

    // The energy panel's video pays a cell and no coins.
    sdk::Mediation().LoadRewarded(4);
    engine.StepSeconds(sdk->settings().rewardedLoadSeconds + 0.1);
    Tap("EnergyStoreButton");
    Tap("WatchVideo");
    EXPECT_EQ(Events("video_watchedForEnergy"), 1);
    WatchToTheEnd();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 70.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 250);
    EXPECT_TRUE(Shown("Canvas/EnergyBar/EnergyAddFx"));

    // A skipped video pays nothing, and neither does a later completion.
    sdk::Mediation().LoadRewarded(4);
    engine.StepSeconds(sdk->settings().rewardedLoadSeconds + 0.1);
    Tap("WatchVideo");
    sdk->mediation().SkipRewardedVideo();
    engine.StepFrames(2);
    LoadMenu();  // a new visit forgets the request
    sdk::Mediation().rewardedVideoCompleted.Invoke();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 70.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 250);
}

TEST_F(MenusRewardTest, SingleButtonsOfTheMenu) {
    LoadMenu();
    menu()->rewardCoins();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 200);
    EXPECT_EQ(TextOf("Canvas/CoinCounter"), "200");
    menu()->RewardedVideoComplete();
    menu()->RewardedVideoComplete();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 600);
    EXPECT_EQ(TextOf("Canvas/CongratDialog/CongratText"), "Congratulations you got 200 coins!!!");
    menu()->rewardFail();
    EXPECT_TRUE(Shown("Canvas/NewGamePanel/RewardFailNotice"));
    menu()->HideCoins();
    EXPECT_FALSE(Shown("Canvas/garagePanel/StoreUpgradePanel/GarageCoins"));
    Tap("privacyButton");
    Tap("more");
    Tap("rateUs");
    ASSERT_EQ(Application::OpenedURLs().size(), 3u);
    EXPECT_EQ(Application::OpenedURLs()[0], ServicesConfig::Get().privacyPolicyUrl);
    EXPECT_EQ(Application::OpenedURLs()[1], ServicesConfig::Get().publisherPageUrl);
    EXPECT_EQ(Application::OpenedURLs()[2], ServicesConfig::Get().StorePage());
    Obj("Canvas/RateUsPanel")->SetActive(true);
    Tap("RateOutside");  // rates, stores nothing and leaves the dialog up
    EXPECT_EQ(Events("RateUsNowClicked"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("RateUsClicked"), 0);
    EXPECT_TRUE(Shown("Canvas/RateUsPanel"));
}

// From a fresh store: career, the first card, the level, "next", and back in the menu
// with card 2 open and the level's coins shown. The level's own part is played here by
// writing what the gameplay scene writes at a finish and loading the menu as "next" does.
TEST_F(MenusLevelsTest, ScenarioFromAFreshStoreIntoTheFirstLevelAndBack) {
    Scenario script;
    std::string err;
    ASSERT_TRUE(script.Parse("0.5 tap career\n1.0 tap LevelCard1\n", "fresh.txt", err)) << err;
    LoadMenu();
    double start = Time::unscaledTimeAsDouble;
    while (Time::unscaledTimeAsDouble - start < 2.0) {
        ASSERT_TRUE(script.RunDue(Time::unscaledTimeAsDouble - start));
        engine.Step();
    }
    ASSERT_TRUE(InGameplay());
    EXPECT_EQ(PlayerPrefs::GetInt("userSelectedLevel"), 1);
    EXPECT_EQ(MainMenu::CurrentBike, 0);
    EXPECT_FALSE(MainMenu::isAcceleormeter);

    PlayerPrefs::SetInt("UnlockedLevel", 2);
    PlayerPrefs::SetInt("coins", 640);
    PlayerPrefs::SetInt("LevelPlayed1", 1);
    PlayerPrefs::SetInt("ShowRateUs", 1);
    PlayerPrefs::SetInt("LevelFrothCleared", 0);
    GamePlayDesign::isLevelComplete = true;
    GamePlayDesign::isStar[0] = true;
    SceneManager::LoadScene(0);
    engine.StepFrames(2);
    ASSERT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
    EXPECT_TRUE(Shown("Canvas/LevelSelctionPanel"));
    EXPECT_TRUE(Open(2));
    EXPECT_FALSE(Open(3));
    EXPECT_EQ(TextOf("Canvas/CoinCounter"), "640");
    EXPECT_EQ(PlayerPrefs::GetInt("UnclockAnimationPlayed1"), 1);
    EXPECT_FALSE(GamePlayDesign::isStar[0]);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
}

}  // namespace
}  // namespace sl
