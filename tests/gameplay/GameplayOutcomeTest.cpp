// The end of a run on the fixture scene: the complete and fail timelines, stars and the
// rate-us flag, the energy charge, one outcome per run, the panel buttons, the continues,
// the doubled reward and the rewarded-video loading text.
#include <cstdint>
#include <limits>

#include "gameplay/GameplayTestSupport.h"
#include "gameplay/LetterTyping.h"
#include "gameplay/starFxController.h"
#include "platform/anim/Animation.h"
#include "platform/render/Screen.h"
#include "ride/CameraRigs.h"
#include "services/AdsUtility.h"

namespace sl {
namespace {

using test::LevelFixture;

// Plays the end of a run by calling the controller directly and stepping the engine over set
// times, then reads the outcome from the stored values, the active objects, the log and the advert
// log. A test starts with a loaded level that has already run for a second; the score texts, where
// used, are filled in before the finish is called. Buttons are pressed by name, and one that
// reloads only leaves a pending load, which later steps carry out. Stored values and static fields
// outlive a reload, so looped cases set or clear what they depend on. After a reload the
// controller has to be fetched again.
struct GameplayOutcomeTest : LevelFixture {
    // A running level (restart entry: no countdown).
    GamePlayDesign* Running(int level) {
        // Set on each call and before the load, because the flag does not last:
        // RestartWithLowEnergyOnlyReloads finds it back at 0 although this line wrote 1.
        PlayerPrefs::SetInt("Restart", 1);
        GamePlayDesign* g = Load(level);
        engine.StepSeconds(1);
        return g;
    }
    // What the rider's trigger writes into the count-ups at the finish.
    void Results(const char* levelScore, const char* timeBonus, const char* total) {
        // Call this after Running, since a load brings new labels, and before LevelComplete, whose
        // panel starts the count-ups.
        Any("LevelCompletePanel/LevelScore")->GetComponent<LetterTyping>()->orginalValue = levelScore;
        Any("LevelCompletePanel/TimeBonus")->GetComponent<LetterTyping>()->orginalValue = timeBonus;
        Any("LevelCompletePanel/TotalScore")->GetComponent<LetterTyping>()->orginalValue = total;
    }
    SmoothFollow* Follow() const { return Any("Main Camera")->GetComponent<SmoothFollow>(); }
    int RightBanners() const {
        // The expected x comes from the same geometry function for the current screen size and
        // density, so no pixel position is written down here.
        int right = AdsUtility::BigBannerGeometry(Screen::width(), Screen::height(), Screen::dpi(),
                                                  BigBannerPosition::Right)
                        .x;
        int n = 0;
        // The comparison adds 1 for a banner at the right-hand x and 0 for one elsewhere.
        for (int x : BigBannerXs()) n += x == right;
        return n;
    }
    // The entrance clip scales the buttons' x from 0 to 2 and holds there.
    float ButtonsScale() const { return Any("LevelCompletePanel/Buttons")->transform()->localScale().x; }
    // Whatever is not at the right-hand x counts as left, so a banner at some third position would
    // be counted here too.
    int LeftBanners() const { return int(BigBannerXs().size()) - RightBanners(); }
};

TEST_F(GameplayOutcomeTest, CompleteTimeline) {
    GamePlayDesign* g = Running(1);
    // The target is given by hand, so the empty target seen later proves that the finish released
    // the camera and not that it never had one.
    Follow()->target = Any("Bike0")->transform();
    Results("50", "100", "284");
    g->LevelComplete();
    EXPECT_TRUE(g->lvlcomplete);
    EXPECT_FALSE(Active("HUD"));
    AudioSource* effects = PlaySound::audioEffect.get();
    // An assert rather than an expect, because back() on an empty list in the next check would be
    // undefined behaviour.
    ASSERT_TRUE(effects && !effects->oneShots().empty());
    EXPECT_EQ(effects->oneShots().back().clip->name(), "crowd_cheer");
    EXPECT_TRUE(Active("Effects/Ending1"));
    EXPECT_TRUE(Bike()->isLeftBtn);
    // Star keys count from zero, so star0 belongs to level 1. The default of -1 tells a missing
    // key from a stored 0.
    EXPECT_EQ(PlayerPrefs::GetInt("star0", -1), 3) << "stars stored at the finish";
    EXPECT_EQ(PlayerPrefs::GetInt("ShowRateUs", -1), 1);

    // Checks sit on both sides of a deadline: 0.95 s and 1.05 s after the finish for the camera's
    // release at 1 s, then 2.05 s for the panel.
    engine.StepSeconds(0.95);
    EXPECT_TRUE(Follow()->target) << "the camera follows until 1 s";
    engine.StepSeconds(0.1);
    EXPECT_FALSE(Follow()->target);
    EXPECT_FALSE(Active("LevelCompletePanel"));
    engine.StepSeconds(1);
    EXPECT_TRUE(Active("LevelCompletePanel"));
    EXPECT_EQ(Any("LevelCompletePanel/Stars")->GetComponent<starFxController>()->ea, 3);
    EXPECT_TRUE(Log::Contains("Analytics: User_Completed_1"));
    EXPECT_FALSE(Active("HUD")) << "the finish keeps the HUD hidden";

    // The count-up chain ends with the total; 0.3 s (real) later the interstitial and the
    // right-hand banner.
    EXPECT_EQ(Interstitials(2), 0);
    // This reaches 5.05 s after the finish, long enough for the count-ups to end and for the 0.3 s
    // pause before the advert.
    engine.StepSeconds(3);
    EXPECT_EQ(Interstitials(2), 1);
    EXPECT_EQ(RightBanners(), 1);
    EXPECT_FLOAT_EQ(ButtonsScale(), 2) << "the buttons' entrance has played";
}

TEST_F(GameplayOutcomeTest, RateUsFlagAndInterstitialByLevel) {
    // Only level 3 with rate-us not yet clicked stores a ShowRateUs of 0; the same level with it
    // clicked stores 1. The interstitial depends on the level alone: level 3 shows none in either
    // case.
    struct Case {
        int level;
        int rateUsClicked;
        int showRateUs;
        int interstitials;
    } cases[] = {{1, 0, 1, 1}, {2, 1, 1, 1}, {3, 0, 0, 0}, {3, 1, 1, 0}};
    for (const Case& c : cases) {
        // Without the clear, the interstitial of an earlier case would be counted again in the
        // next one.
        sdk->adLog().Clear();
        PlayerPrefs::SetInt("RateUsClicked", c.rateUsClicked);
        // The fixture has three levels; level 3 stands for every multiple of 3.
        GamePlayDesign* g = Running(c.level);
        Results("50", "100", "250");
        g->LevelComplete();
        // Six seconds cover the whole chain, whose advert has come by 5.05 s in CompleteTimeline.
        engine.StepSeconds(6);
        EXPECT_EQ(PlayerPrefs::GetInt("ShowRateUs", -1), c.showRateUs) << c.level << "/" << c.rateUsClicked;
        EXPECT_EQ(Interstitials(2), c.interstitials) << c.level << "/" << c.rateUsClicked;
        EXPECT_FLOAT_EQ(ButtonsScale(), 2) << "the buttons' entrance plays on every level";
    }
}

TEST_F(GameplayOutcomeTest, TotalStarsSumLevelsOneToNOnly) {
    // For level 2 the sum takes star0 and star1 only. The run replaces star1's 3 with 1, so the
    // total is 3 + 1 = 4, and the 2 in star2 and the 3 in star5 stay out of it.
    PlayerPrefs::SetInt("star0", 3);
    PlayerPrefs::SetInt("star1", 3);
    PlayerPrefs::SetInt("star2", 2);
    PlayerPrefs::SetInt("star5", 3);
    GamePlayDesign* g = Running(2);
    // A slow replay of level 2: one star left on the bar.
    Any("HUD/StarBar")->GetComponent<Image>()->set_fillAmount(0.1f);
    g->LevelComplete();
    engine.StepSeconds(2.1);
    EXPECT_EQ(PlayerPrefs::GetInt("star1"), 1) << "a worse run lowers the stored stars";
    EXPECT_EQ(PlayerPrefs::GetInt("TotalStarsEarned"), 3 + 1);
    EXPECT_EQ(Any("LevelCompletePanel/Stars")->GetComponent<starFxController>()->ea, 1);
}

TEST_F(GameplayOutcomeTest, FailChargesEnergyWhenThereIsEnough) {
    // A failure costs 10, and exactly 10 is enough: 100 becomes 90 and 10 becomes 0, while 9.99
    // and 5 are left as they are and no EnergyDetected key is written.
    struct Case {
        float energy;
        float left;
        bool detected;
    } cases[] = {{100, 90, true}, {10, 0, true}, {9.99f, 9.99f, false}, {5, 5, false}};
    for (const Case& c : cases) {
        PlayerPrefs::SetFloat("CurrentEnergy", c.energy);
        // A charge writes this key and it stays in the store, so one left by the first two cases
        // would spoil the check in the last two.
        PlayerPrefs::Current().DeleteKey("EnergyDetected");
        GamePlayDesign* g = Running(1);
        sdk->adLog().Clear();
        // Nothing is stepped between this call and the checks, so the charge and the banner
        // request happen inside the call itself, although the panel waits for the delay given
        // here.
        g->LevelFail(1);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), c.left) << c.energy;
        EXPECT_EQ(PlayerPrefs::HasKey("EnergyDetected"), c.detected) << c.energy;
        EXPECT_EQ(LeftBanners(), 1) << "the fail panel's banner comes whatever the energy";
    }
}

TEST_F(GameplayOutcomeTest, FailTimeline) {
    GamePlayDesign* g = Running(1);
    // The argument is the delay in seconds before the panel: it is still hidden at 0.95 s and open
    // at 1.05 s.
    g->LevelFail(1);
    EXPECT_FALSE(Active("HUD"));
    EXPECT_FALSE(Follow()->enabled());
    engine.StepSeconds(0.95);
    EXPECT_FALSE(Active("LevelFailPanel"));
    engine.StepSeconds(0.1);
    EXPECT_TRUE(Active("LevelFailPanel"));
    EXPECT_TRUE(Log::Contains("Analytics: User_Failed_1"));
    EXPECT_TRUE(Active("HUD")) << "a failed run shows the HUD again every frame";
    engine.StepSeconds(0.15);
    // rfind with a start of 0 can match only at the beginning, so a result of 0 means that the
    // text starts with the prefix.
    EXPECT_EQ(TextOf("LevelFailPanel/Hint").rfind("Hint: ", 0), 0u);
    engine.StepSeconds(4);
    std::string hint = TextOf("LevelFailPanel/Hint");
    // Either hint is accepted, so the check does not depend on which one is showing 5.2 s after
    // the failure.
    EXPECT_TRUE(hint == "Hint: Lean back on the ramps." || hint == "Hint: Nitro over the gaps!") << hint;
    EXPECT_EQ(Interstitials(2), 1) << "1.5 s after the panel";
}

TEST_F(GameplayOutcomeTest, OneOutcomePerRun) {
    PlayerPrefs::SetFloat("CurrentEnergy", 100);
    GamePlayDesign* g = Running(1);

    // Water after the finish: no charge, no fail panel.
    Results("50", "100", "250");
    g->LevelComplete();
    // The delay of 0.1 s is far shorter than the 3 s stepped next, so a fail panel would have had
    // time to open if the call had counted.
    g->LevelFail(0.1f);
    engine.StepSeconds(3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 100);
    EXPECT_FALSE(Active("LevelFailPanel"));
    EXPECT_TRUE(Active("LevelCompletePanel"));
    EXPECT_EQ(g->outcome(), GamePlayDesign::Outcome::Completed);

    // Two colliders of the bike in one mine: one charge, one panel, one interstitial.
    g = Running(1);
    sdk->adLog().Clear();
    g->LevelFail(1);
    g->LevelFail(1);
    g->LevelComplete();
    engine.StepSeconds(4);
    // Two failures at 10 each would leave 80; 90 shows that the second call charged nothing.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 90);
    EXPECT_FALSE(Active("LevelCompletePanel"));
    EXPECT_EQ(Interstitials(2), 1);
    EXPECT_EQ(LeftBanners(), 1);
}

TEST_F(GameplayOutcomeTest, RetryPanelThenItsCountdownFailsOnce) {
    PlayerPrefs::SetFloat("CurrentEnergy", 100);
    GamePlayDesign* g = Running(1);
    g->TryAgainPanel(1.5f);
    // The panel is due 1.5 s after the call, so it is checked at 1.45 s and at 1.55 s.
    engine.StepSeconds(1.45);
    EXPECT_FALSE(Active("LevelRetryPanel"));
    engine.StepSeconds(0.1);
    EXPECT_TRUE(Active("LevelRetryPanel"));
    // The failed event goes out with the retry panel, before the run is charged or has finally
    // failed.
    EXPECT_TRUE(Log::Contains("Analytics: User_Failed_1"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 100) << "no charge until the window runs out";
    EXPECT_EQ(Interstitials(2), 0);
    // The window opened at 1.5 s and lasts 5.4 s, so it runs out at about 6.9 s; this step ends at
    // 7.55 s and leaves time for the fail panel.
    engine.StepSeconds(6);  // the window of the fixture is 5.4 s
    EXPECT_FALSE(Active("LevelRetryPanel"));
    EXPECT_TRUE(Active("LevelFailPanel"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 90)
        << "the countdown's failure is the run's first";
}

TEST_F(GameplayOutcomeTest, RestartWithEnoughEnergy) {
    PlayerPrefs::SetFloat("CurrentEnergy", 50);
    GamePlayDesign* g = Running(2);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelPlayed2"), 1);
    // Written after the load, so that the button finds 4 in the store and has to raise it to 5.
    PlayerPrefs::SetInt("ReTryingCountLevel2", 4);
    BodyTrigger::Star = 2;
    GamePlayDesign::isCheckPointCollected = true;
    Time::timeScale = 0;  // pressed on the pause panel
    g->GameButtonDesign("restart");
    EXPECT_EQ(PlayerPrefs::GetInt("ReTryingCountLevel2"), 5);
    // The event name joins the level and the new count: 2 and 5 give 25.
    EXPECT_TRUE(Log::Contains("Analytics: User_Restart25"));
    EXPECT_EQ(BodyTrigger::Star, 0);
    EXPECT_FALSE(GamePlayDesign::isCheckPointCollected);
    EXPECT_EQ(PlayerPrefs::GetInt("Restart"), 1);
    EXPECT_TRUE(engine.scenes().HasPendingLoad());
    engine.StepFrames(2);  // reload, then the new controller starts
    // Only the old pointer's address is compared here. After the reload, work goes on through
    // gp().
    ASSERT_NE(gp(), g);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_EQ(gp()->StartTimer, -1) << "a restart has no countdown";
    EXPECT_EQ(Any("RetryCounter")->GetComponent<TextMesh>()->text, "5");
}

TEST_F(GameplayOutcomeTest, RestartWithLowEnergyOnlyReloads) {
    // Just below the cost of 10, so the button reloads the scene without counting an attempt and
    // without clearing the stars or the checkpoint.
    PlayerPrefs::SetFloat("CurrentEnergy", 9.99f);
    GamePlayDesign* g = Running(1);
    BodyTrigger::Star = 2;
    GamePlayDesign::isCheckPointCollected = true;
    GamePlayDesign::checkPointsPosition = {30, 4, 2};
    g->GameButtonDesign("restart");
    EXPECT_EQ(PlayerPrefs::GetInt("ShowEnergyStorePanel"), 1);
    // The default of 1 lets the check pass whether the key was never written or holds 1; a counted
    // attempt would have made it 2.
    EXPECT_EQ(PlayerPrefs::GetInt("ReTryingCountLevel1", 1), 1);
    EXPECT_EQ(BodyTrigger::Star, 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Restart"), 0);
    engine.StepFrames(2);
    // The rider takes x and y from the checkpoint but stands at z 0, so {30, 4, 2} becomes {30, 4,
    // 0}.
    EXPECT_EQ(gp()->Player->transform()->position(), (Vector3{30, 4, 0})) << "the checkpoint is kept";
}

TEST_F(GameplayOutcomeTest, ContinueBySpendingCoins) {
    GamePlayDesign* g = Running(1);
    // One coin short of the price of 500: the dialog opens, nothing is paid and no load is
    // requested.
    PlayerPrefs::SetInt("coins", 499);
    g->GameButtonDesign("continueBySpendingCoins");
    EXPECT_TRUE(Active("PromtDialog"));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 499);
    EXPECT_FALSE(engine.scenes().HasPendingLoad());

    PlayerPrefs::SetInt("coins", 500);
    GamePlayDesign::isCheckPointCollected = true;
    GamePlayDesign::checkPointsPosition = {60, 7, 5};
    g->GameButtonDesign("continueBySpendingCoins");
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 0);
    // The first run counts as attempt 1, so a paid continue makes it 2.
    EXPECT_EQ(PlayerPrefs::GetInt("ReTryingCountLevel1"), 2);
    engine.StepFrames(2);
    EXPECT_EQ(gp()->Player->transform()->position(), (Vector3{60, 7, 0}));
    EXPECT_EQ(gp()->StartTimer, -1) << "no countdown after a continue";
}

TEST_F(GameplayOutcomeTest, ContinueByVideoWithoutCheckpointStartsAfresh) {
    GamePlayDesign* g = Running(1);
    g->GameButtonDesign("continue");
    // Invoked by hand in place of the advert service's callback; the continue is counted and the
    // reload requested from here, not from the button press.
    sdk::Mediation().rewardedVideoCompleted.Invoke();
    EXPECT_EQ(PlayerPrefs::GetInt("ReTryingCountLevel1"), 2);
    engine.StepFrames(2);
    // With no checkpoint collected, the reload is a fresh start: a countdown of 3 and the level's
    // own start point, whose z of 1 is kept.
    EXPECT_EQ(gp()->StartTimer, 3);
    EXPECT_EQ(gp()->Player->transform()->position(), (Vector3{5, 2, 1}));
}

TEST_F(GameplayOutcomeTest, DoubleBringsTwiceTheRewardInAll) {
    GamePlayDesign* g = Running(1);
    PlayerPrefs::SetInt("totalRewardInLevel", 284);
    PlayerPrefs::SetInt("coins", 1284);  // 1000 before the finish paid 284
    Results("50", "100", "284");
    g->LevelComplete();
    // Long enough for the first interstitial to appear, so the count of 1 at the end means that
    // the doubling added none.
    engine.StepSeconds(5);
    ASSERT_TRUE(Active("LevelCompletePanel"));
    g->GameButtonDesign("double");
    EXPECT_FALSE(Active("LevelCompletePanel/TotalScore"));
    EXPECT_TRUE(g->rewardTypeDoubleCoins);
    sdk::Mediation().rewardedVideoCompleted.Invoke();
    // The video pays the reward once more on top of what the finish paid: 1284 + 284 = 1568.
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1000 + 2 * 284);
    EXPECT_FALSE(Active("LevelCompletePanel/double"));
    EXPECT_TRUE(Active("LevelCompletePanel/TotalScore"));
    engine.StepSeconds(1);
    EXPECT_EQ(TextOf("LevelCompletePanel/TotalScore"), "568") << "the label counts up to the doubled total";
    EXPECT_FALSE(engine.scenes().HasPendingLoad()) << "doubling is no continue";
    EXPECT_EQ(Interstitials(2), 1) << "no second interstitial after the rerun";
}

TEST_F(GameplayOutcomeTest, StoredNumbersOutOfRangeAndCountersAtTheirLimit) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // The meter reads into 0..110 (a video can add a cell to a meter just below full), a
    // value that is no number as full; a failure is charged from there.
    struct Energy {
        float stored, after;
    };
    // NaN reads as a full 100 and is charged to 90; infinity and 1e30 are cut to 110 and charged
    // to 100. The negative values read as 0, which is below the cost, so the stored number itself
    // stays untouched.
    for (Energy e : {Energy{kNaN, 90}, Energy{kInf, 100}, Energy{1e30f, 100}, Energy{-1e30f, -1e30f},
                     Energy{-kInf, -kInf}}) {
        SCOPED_TRACE(e.stored);
        PlayerPrefs::SetFloat("CurrentEnergy", e.stored);
        // Each value gets a fresh run, because a run accepts only one outcome and a second
        // LevelFail would charge nothing.
        Running(1)->LevelFail(1);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), e.after) << "an empty meter is not charged";
    }

    // A selected level below 1 plays level 1.
    PlayerPrefs::SetInt("userSelectedLevel", -5);
    // Loaded directly and not through Load, which takes a level of its own, so that the stored -5
    // is what the scene reads.
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("gameplay/level.json")));
    engine.StepFrames(1);
    EXPECT_EQ(gp()->selectedLevel, 1);
    EXPECT_TRUE(Active("Levels/Level1"));

    // Stars read as 0..3 where they are summed; the attempts counter and the doubled
    // reward stop at the int limit.
    PlayerPrefs::SetInt("star0", INT32_MAX);
    PlayerPrefs::SetInt("star1", INT32_MIN);
    PlayerPrefs::SetInt("ReTryingCountLevel2", INT32_MAX);
    PlayerPrefs::SetInt("LevelPlayed2", 1);
    PlayerPrefs::SetInt("totalRewardInLevel", INT32_MAX - 1);
    // Only 10 coins below the limit, while the reward is nearly the limit itself: a plain addition
    // would overflow, so both the coins and the label must stop at INT32_MAX.
    PlayerPrefs::SetInt("coins", INT32_MAX - 10);
    GamePlayDesign* g = Running(2);
    EXPECT_EQ(g->retryingCount, INT32_MAX);
    g->LevelComplete();
    engine.StepSeconds(3);
    int own = PlayerPrefs::GetInt("star1");
    ASSERT_GE(own, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalStarsEarned"), 3 + own);
    g->GameButtonDesign("double");
    sdk::Mediation().rewardedVideoCompleted.Invoke();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), INT32_MAX);
    EXPECT_EQ(g->totalScore->text, std::to_string(INT32_MAX));
    // Enough energy is needed for the restart to reach the attempts counter; a restart with low
    // energy leaves it alone.
    PlayerPrefs::SetFloat("CurrentEnergy", 100);
    g->GameButtonDesign("restart");
    EXPECT_EQ(PlayerPrefs::GetInt("ReTryingCountLevel2"), INT32_MAX);
    EXPECT_TRUE(Log::Contains("Analytics: User_Restart2" + std::to_string(INT32_MAX)));
}

TEST_F(GameplayOutcomeTest, PanelButtons) {
    GamePlayDesign* g = Running(1);
    // timeScale is static and would carry a pause into the next scene, so the home button has to
    // set it back to 1.
    Time::timeScale = 0;
    g->GameButtonDesign("home");
    EXPECT_TRUE(GamePlayDesign::LevelPanel);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(engine.scenes().HasPendingLoad());

    g = Running(1);
    GamePlayDesign::isCheckPointCollected = true;
    GamePlayDesign::isStar[1] = true;
    g->GameButtonDesign("next");
    EXPECT_TRUE(GamePlayDesign::isLevelComplete);
    EXPECT_FALSE(GamePlayDesign::isCheckPointCollected);
    EXPECT_FALSE(GamePlayDesign::isStar[1]);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelFrothCleared", -1), 0);
    // Changed on the controller because the fixture has no level 4 to load; the button looks at
    // this field when it is pressed.
    g->selectedLevel = 4;  // the gift bike's level
    g->GameButtonDesign("next");
    EXPECT_EQ(PlayerPrefs::GetInt("LevelFrothCleared"), 1);

    g = Running(1);
    g->rewardFail();
    // activeSelf reads the object's own flag, as the panel around it has not been opened in this
    // run.
    EXPECT_TRUE(Any("LevelFailPanel/VideoFailedNotice")->activeSelf());
    g->GameButtonDesign("close");
    EXPECT_FALSE(Any("LevelFailPanel/VideoFailedNotice")->activeSelf());
    g->reward();
    EXPECT_TRUE(Any("LevelRetryPanel/ContinueVideo")->activeSelf());
    EXPECT_FALSE(Any("LevelRetryPanel/ContinueCoins")->activeSelf());
    g->GameButtonDesign("link1");
    g->GameButtonDesign("Home");  // names are case-sensitive
    EXPECT_FALSE(engine.scenes().HasPendingLoad());
}

TEST_F(GameplayOutcomeTest, ButtonsHideTheBigBannerOrAskForAVideo) {
    // Only "continue" does both. "double" asks for a video but leaves the banner, and "close" does
    // neither.
    struct Case {
        const char* button;
        bool hides;
        bool video;
    } cases[] = {{"home", true, false},
                 {"restart", true, false},
                 {"next", true, false},
                 {"continue", true, true},
                 {"continueBySpendingCoins", true, false},
                 {"double", false, true},
                 {"close", false, false}};
    for (const Case& c : cases) {
        GamePlayDesign* g = Running(1);
        // Cleared after the load, so that only lines written by the button press are matched.
        Log::Clear();
        g->GameButtonDesign(c.button);
        EXPECT_EQ(Log::Contains("Hiding Banner in Utils."), c.hides) << c.button;
        EXPECT_EQ(Log::Contains("showRewardedVideo"), c.video) << c.button;
        engine.StepFrames(1);  // let a requested load happen before the next case loads
    }
}

TEST_F(GameplayOutcomeTest, LoadingTextEndsOnlyItself) {
    GamePlayDesign* g = Running(1);
    g->RewardedVideo();
    // The label changes every 0.3 s and repeats after four steps, or 1.2 s. At 3.55 s eleven
    // changes have passed, and 11 mod 4 = 3 gives three dots; after three rounds, at 3.6 s, the
    // message takes over. Each check falls 0.05 s after a change or before the next one.
    struct Step {
        double at;
        const char* label;
    } steps[] = {{0.05, "Loading"}, {0.35, "Loading."},   {0.65, "Loading.."},        {0.95, "Loading..."},
                 {1.25, "Loading"}, {3.55, "Loading..."}, {3.65, "Video Not Found!"}, {4.95, ""}};
    double now = 0;
    for (const Step& s : steps) {
        // The jump is made at exactly 4 s, between two label checks, so that its lock-out is still
        // running when the loading text ends.
        if (s.at > 4 && now <= 4) {
            engine.StepSeconds(4 - now);
            now = 4;
            g->JumpButton();  // locked out until 6 s, past the loading text's end at 5.1 s
            ASSERT_TRUE(Bike()->isJump);
            // Cleared by hand, so that the last check can only be met by the second jump.
            Bike()->isJump = false;
        }
        engine.StepSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(TextOf("LoadingText"), s.label) << "at " << s.at;
    }
    // The lock-out is checked at 5.9 s and 6.1 s, either side of its end at 6 s.
    engine.StepSeconds(5.9 - now);
    EXPECT_FALSE(g->nowJump);
    engine.StepSeconds(0.2);
    EXPECT_TRUE(g->nowJump) << "the loading text's end leaves the jump lock-out running";
    g->JumpButton();
    EXPECT_TRUE(Bike()->isJump);
}

}  // namespace
}  // namespace sl
