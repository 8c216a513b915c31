// The start of a level on the fixture scene: set-up, the three kinds of entry, the
// countdown's timeline, the clock, pause and the back key, and the control buttons.
#include "gameplay/GameplayTestSupport.h"
#include "gameplay/LetterTyping.h"
#include "platform/device/Application.h"
#include "props/PropLevel.h"
#include "ride/RideLevel.h"

namespace sl {
namespace {

using test::LevelFixture;

// Loads the fixture level in different states and steps the engine to exact moments, reading back
// objects, labels, voices and static state. The static fields and stored preferences pick the kind
// of entry, so they are set before Load; a "Restart" of 1 skips the countdown and is used up by
// the load, which is why tests set it again before loading again. Real time and scaled time are
// told apart through Time::timeScale: the countdown and the delayed parts of a pause go on at
// scale 0, the level clock does not.
struct GameplayLevelTest : LevelFixture {};

TEST_F(GameplayLevelTest, TheRideAndThePropsReachTheControllersOwnFields) {
    GamePlayDesign* g = Load(1);
    RideLevel* level = RideLevel::Current();
    // The controller is both a RideLevel and a PropLevel. Each base may lie at its own address
    // within it, so the pointer is converted before it is compared.
    ASSERT_EQ(level, static_cast<RideLevel*>(g));
    EXPECT_EQ(PropLevel::Current(), static_cast<PropLevel*>(g));

    // Each enum value is paired with the field it must lead to. Comparing addresses catches two
    // values that are swapped, which a check for mere presence would miss.
    const std::pair<LevelObject, Ref<GameObject>*> objects[] = {
        {LevelObject::HUD, &g->HUD},
        {LevelObject::map, &g->map},
        {LevelObject::mainCamera, &g->mainCamera},
        {LevelObject::_fireWorksParticles, &g->_fireWorksParticles},
        {LevelObject::backflipParticle, &g->backflipParticle},
        {LevelObject::frontflipParticle, &g->frontflipParticle},
        {LevelObject::LevelFailPanel, &g->LevelFailPanel},
        {LevelObject::LevelRetryPanel, &g->LevelRetryPanel}};
    for (auto [which, field] : objects) {
        // The field has to be filled before ObjectOf is called, since an empty one makes it throw,
        // as the end of this test shows.
        ASSERT_TRUE(*field) << int(which);
        EXPECT_EQ(&level->ObjectOf(which), field->get()) << int(which);
    }
    const std::pair<LevelLabel, Ref<Text>*> labels[] = {
        {LevelLabel::backflipText, &g->backflipText},
        {LevelLabel::frontflipText, &g->frontflipText},
        {LevelLabel::BFCount, &g->BFCount},
        {LevelLabel::FFCount, &g->FFCount},
        {LevelLabel::coinsScore, &g->coinsScore},
        {LevelLabel::LevelCompletedNumber, &g->LevelCompletedNumber},
        {LevelLabel::timeScore, &g->timeScore},
        {LevelLabel::TimerText, &g->TimerText}};
    for (auto [which, field] : labels) {
        ASSERT_TRUE(*field) << int(which);
        EXPECT_EQ(&level->LabelOf(which), field->get()) << int(which);
    }
    const std::pair<LevelCount, Ref<Text>*> counts[] = {
        {LevelCount::FFScore, &g->FFScore},
        {LevelCount::BFScore, &g->BFScore},
        {LevelCount::LevelCompleteScore, &g->LevelCompleteScore},
        {LevelCount::timeBonus, &g->timeBonus},
        {LevelCount::totalScore, &g->totalScore}};
    // Each count gets a number of its own, 101 to 105, so a target written to the wrong label
    // shows.
    int value = 100;
    for (auto [which, field] : counts) {
        ASSERT_TRUE(*field) << int(which);
        GameObject* label = (*field)->gameObject();
        label->SetActive(false);  // a count-up added here stays still
        LetterTyping* countUp = label->GetComponent<LetterTyping>();
        // Some labels may lack the count-up component, and SetCountingTarget needs one to leave
        // its number in.
        if (!countUp) countUp = label->AddComponent<LetterTyping>();
        level->SetCountingTarget(which, ++value);
        EXPECT_EQ(countUp->orginalValue, std::to_string(value)) << int(which);
    }

    g->map = nullptr;
    try {
        level->ObjectOf(LevelObject::map);
        // Reached only if ObjectOf returns instead of throwing. The message must name the field,
        // so that an empty reference can be traced to the scene.
        ADD_FAILURE() << "an empty reference must fail";
    } catch (const NullReferenceError& e) {
        EXPECT_NE(std::string(e.what()).find("GamePlayDesign.map"), std::string::npos) << e.what();
    }
}

TEST_F(GameplayLevelTest, SetUpEnablesTheLevelAndBikeAndPlacesTheBike) {
    // Bikes are counted from 0, so 1 selects the object named Bike1.
    MainMenu::CurrentBike = 1;
    GamePlayDesign* g = Load(2);
    ASSERT_TRUE(g);
    EXPECT_TRUE(Log::Contains("selectedLevel2"));
    EXPECT_EQ(PlayerPrefs::GetInt("TotalLevels"), 3);
    EXPECT_FALSE(Active("Levels/Level1"));
    EXPECT_TRUE(Active("Levels/Level2"));
    EXPECT_EQ(g->_playerBike.get(), Any("Bike1"));
    EXPECT_EQ(Any("Bike1")->transform()->parent(), nullptr) << "detached from the container";
    EXPECT_EQ(Any("Bike1")->transform()->position(), (Vector3{10, 3, 1})) << "start points are indexed by N";
    // The count of plays is kept per level and goes up on load; the counter in the scene shows the
    // same number.
    EXPECT_EQ(PlayerPrefs::GetInt("LevelPlayed2"), 1);
    EXPECT_EQ(Any("RetryCounter")->GetComponent<TextMesh>()->text, "1");
    EXPECT_FALSE(Active("Snow"));
    EXPECT_TRUE(Active("OriginalFlag"));
    EXPECT_FALSE(Active("Helicopters/Heli3")) << "level 2 has no helicopter";
    EXPECT_TRUE(Any("GameplayMusic")->GetComponent<AudioSource>()->isPlaying());
}

TEST_F(GameplayLevelTest, TestingLevelShowsItsChildButKeepsTheSelectedLevel) {
    GamePlayDesign* g = LoadVariant(1, [](Value& c) {
        c["isTestingLevel"] = true;
        c["levelToPlay"] = 3;
    });
    // Only the level's geometry comes from levelToPlay. The start point and the helicopter still
    // follow the selected level, 1.
    EXPECT_TRUE(Active("Levels/Level3"));
    EXPECT_FALSE(Active("Levels/Level1"));
    EXPECT_EQ(g->selectedLevel, 1);
    EXPECT_EQ(g->_playerBike->transform()->position(), (Vector3{5, 2, 1}));
    EXPECT_TRUE(Active("Helicopters/Heli1"));
    EXPECT_FALSE(Active("Helicopters/Heli3"));
}

TEST_F(GameplayLevelTest, CountdownTimelineRunsInRealTime) {
    GamePlayDesign* g = Load(1);
    Time::timeScale = 0;  // the countdown is not held by a paused scale
    struct Step {
        // Most moments lie 0.05 s after a change is due. At 4.35 s the "one" clip has ended and
        // "GO!" has not begun, so the label still reads 1 with no voice playing.
        double at;
        const char* label;
        const char* voice;  // newest clip on the voice source, "" for none
    } steps[] = {{0.95, "", ""},        {1.05, "3", "vo_three"}, {2.05, "2", "vo_two"},
                 {3.05, "1", "vo_one"}, {4.35, "1", ""},         {4.45, "GO!", "vo_go"}};
    // Load has already run one frame, so the first step is shortened by that much.
    double now = 1.0 / 60;
    for (const Step& s : steps) {
        engine.StepSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(TextOf("Countdown"), s.label) << "at " << s.at;
        auto v = Voices();
        EXPECT_EQ(v.empty() ? "" : v.back(), s.voice) << "at " << s.at;
        EXPECT_TRUE(Active("Countdown")) << "at " << s.at;
    }
    EXPECT_GT(g->StartTimer, -1);
    // "GO!" shows before the release: the label changes by 4.45 s, but StartTimer goes to -1 only
    // at 4.9 s. The label is then hidden by the frame after.
    engine.StepSeconds(4.95 - now);
    EXPECT_EQ(g->StartTimer, -1) << "released at 4.9 s";
    engine.StepFrames(1);
    EXPECT_FALSE(Active("Countdown"));
    EXPECT_TRUE(g->playedthreeVo && g->playedtwoVo && g->playedOneVo);
}

TEST_F(GameplayLevelTest, ClockLabelAndWholeSeconds) {
    PlayerPrefs::SetInt("Restart", 1);  // no countdown
    GamePlayDesign* g = Load(1);
    EXPECT_EQ(TextOf("HUD/Clock"), "00:00");
    engine.StepSeconds(67.5);
    // Part seconds are dropped, not rounded: 67.5 s gives 67 whole seconds, shown as 1 minute and
    // 7.
    EXPECT_EQ(TextOf("HUD/Clock"), "01:07");
    EXPECT_EQ(GamePlayDesign::timeS, 67.0f);
    EXPECT_EQ(g->minutes, 1);
    // The flag is static and set directly, so no ride to the finish is needed.
    BodyTrigger::finish = true;  // the finish stops the clock
    engine.StepSeconds(3);
    EXPECT_EQ(GamePlayDesign::timeS, 67.0f);
}

TEST_F(GameplayLevelTest, ThreeKindsOfEntry) {
    // Fresh: countdown from 3, bike on the start point.
    GamePlayDesign* g = Load(1);
    EXPECT_EQ(g->StartTimer, 3);
    EXPECT_EQ(g->Player->transform()->position(), (Vector3{5, 2, 1}));

    // Restart: no countdown, "GO!" and its voice, checkpoint reset, the flag consumed.
    PlayerPrefs::SetInt("Restart", 1);
    // A position left over from an earlier ride. The restart must not use it, and puts back (-1,
    // -1, -1), which stands for no checkpoint.
    GamePlayDesign::checkPointsPosition = {40, 5, 3};
    g = Load(1);
    EXPECT_EQ(g->StartTimer, -1);
    EXPECT_EQ(PlayerPrefs::GetInt("Restart"), 0);
    EXPECT_EQ(GamePlayDesign::checkPointsPosition, (Vector3{-1, -1, -1}));
    EXPECT_FALSE(Active("Countdown")) << "\"GO!\" is written but hidden by the first running frame";
    EXPECT_EQ(TextOf("Countdown"), "GO!");
    EXPECT_EQ(Voices(), std::vector<std::string>{"vo_go"});

    // Continue from a course checkpoint: on the riding plane, no countdown.
    GamePlayDesign::isCheckPointCollected = true;
    // The same position now counts, because isCheckPointCollected is set. The bike takes its x and
    // y, but z goes from 3 to 0.
    GamePlayDesign::checkPointsPosition = {40, 5, 3};
    g = Load(1);
    EXPECT_EQ(g->StartTimer, -1);
    EXPECT_EQ(g->Player->transform()->position(), (Vector3{40, 5, 0}));
    engine.StepSeconds(2);
    EXPECT_EQ(GamePlayDesign::timeS, 2.0f) << "the clock starts again from 0";
}

TEST_F(GameplayLevelTest, CutSceneHoldsTheCountdownUntilItEnds) {
    GamePlayDesign* g = LoadVariant(1, [](Value& c) { c["isPlayingCutScene"] = true; });
    // Long enough for an ordinary countdown to have reached 2, so the hidden label shows that it
    // has not begun.
    engine.StepSeconds(3);
    EXPECT_FALSE(Active("Countdown"));
    EXPECT_FALSE(g->threeTwoOneCalled);
    // Turned on by hand, so that ResetPlayCutscene has something to turn off.
    Any("CutsceneSounds")->SetActive(true);
    g->ResetPlayCutscene();
    EXPECT_FALSE(Active("CutsceneSounds"));
    // "3" comes about 1 s after the cut scene ends, as it does after a plain load: the countdown
    // is timed from that end, not from the load.
    engine.StepSeconds(1.1);
    EXPECT_EQ(TextOf("Countdown"), "3");
}

TEST_F(GameplayLevelTest, BackKeyPausesAndResumesInEachState) {
    PlayerPrefs::SetInt("Restart", 1);
    Load(1);
    engine.StepSeconds(1);

    // Running: the back key pauses; the ad goes out at 0.1 s, the world freezes at 0.2 s.
    PressKey(KeyCode::Escape);
    EXPECT_TRUE(Active("LevelPausePanel"));
    EXPECT_TRUE(Log::Contains("Analytics: game_paused"));
    // The panel opens at once but the world still moves; the freeze comes only after the ad has
    // gone out.
    EXPECT_EQ(Time::timeScale, 1);
    engine.StepSeconds(0.25);
    EXPECT_EQ(Interstitials(3), 1);
    EXPECT_EQ(Time::timeScale, 0);
    float clock = GamePlayDesign::timeS;
    // The engine steps on for 3 s of real time, but at scale 0 none of it reaches the level clock.
    engine.StepSeconds(3);
    EXPECT_EQ(GamePlayDesign::timeS, clock) << "the clock stops while paused";

    // Paused: the back key resumes.
    PressKey(KeyCode::Escape);
    EXPECT_FALSE(Active("LevelPausePanel"));
    EXPECT_EQ(Time::timeScale, 1);

    // Fail and complete panels open: the back key resumes, the panel stays.
    for (const char* panel : {"LevelFailPanel", "LevelCompletePanel"}) {
        Any(panel)->SetActive(true);
        // Opening the panel directly does not stop time, so the scale is set by hand to give the
        // back key something to resume.
        Time::timeScale = 0;
        PressKey(KeyCode::Escape);
        EXPECT_TRUE(Active(panel)) << panel;
        EXPECT_FALSE(Active("LevelPausePanel")) << panel;
        EXPECT_EQ(Time::timeScale, 1) << panel;
        EXPECT_TRUE(Active("HUD")) << panel;
        // Closed again so that the next panel is tried alone.
        Any(panel)->SetActive(false);
    }
}

TEST_F(GameplayLevelTest, BackKeyDuringTheCountdownPausesTheWorldNotTheCountdown) {
    Load(1);
    PressKey(KeyCode::Escape);
    // Past the 0.2 s at which a pause freezes the world, so the next second passes at scale 0.
    engine.StepSeconds(0.3);
    EXPECT_TRUE(Active("LevelPausePanel"));
    EXPECT_EQ(Time::timeScale, 0);
    engine.StepSeconds(1);
    // About 1.3 s after the load, between the "3" at 1 s and the "2" at 2 s.
    EXPECT_EQ(TextOf("Countdown"), "3") << "the countdown counts real time";
}

// The window losing its focus pauses a ride as the back key does, once for each time it goes;
// getting it back does not resume (the player does), and a panel already open stays as it is.
TEST_F(GameplayLevelTest, LosingTheFocusPausesTheRide) {
    PlayerPrefs::SetInt("Restart", 1);
    Load(1);
    engine.StepSeconds(1);
    Application::SetFocused(false);
    engine.StepFrames(1);
    EXPECT_TRUE(Active("LevelPausePanel"));
    // A pause caused by the focus goes through the same delay before the world stops.
    engine.StepSeconds(0.25);
    EXPECT_EQ(Time::timeScale, 0);
    Application::SetFocused(true);
    engine.StepSeconds(1);
    EXPECT_TRUE(Active("LevelPausePanel")) << "the focus back does not resume by itself";
    PressKey(KeyCode::Escape);
    EXPECT_FALSE(Active("LevelPausePanel"));

    Any("LevelFailPanel")->SetActive(true);
    Application::SetFocused(false);
    // Two frames, so a pause that came one frame late would be seen as well.
    engine.StepFrames(2);
    EXPECT_FALSE(Active("LevelPausePanel")) << "a fail panel is left as it is";
    // The focus is static state, so the test gives it back before it ends.
    Application::SetFocused(true);
}

TEST_F(GameplayLevelTest, HoldingBHidesTheHudOnlyDuringTheCountdown) {
    Load(1);
    Input::InjectKey(KeyCode::B, true);
    engine.StepFrames(2);
    EXPECT_FALSE(Active("HUD"));
    // Injected keys stay down until they are released, so B is let go before the level is loaded
    // again.
    Input::InjectKey(KeyCode::B, false);
    PlayerPrefs::SetInt("Restart", 1);
    Load(1);
    Input::InjectKey(KeyCode::B, true);
    engine.StepFrames(2);
    EXPECT_TRUE(Active("HUD")) << "the running clock shows it again in the same frame";
    Input::InjectKey(KeyCode::B, false);
}

TEST_F(GameplayLevelTest, ControlButtonsWriteTheBikesFlags) {
    GamePlayDesign* g = Load(1);
    Motorcycle_Controller* bike = Bike();
    ASSERT_TRUE(bike);
    g->AccButton(true);
    g->BrakeingButton(true);
    g->LeftButton(true);
    g->RightButton(true);
    EXPECT_TRUE(bike->isAccBtn && bike->isBrakeBtn && bike->isLeftBtn && bike->isRightBtn);
    // The pedals and leans are held buttons that send both press and release. NosButton takes no
    // argument and only sets its flag.
    g->AccButton(false);
    g->LeftButton(false);
    EXPECT_FALSE(bike->isAccBtn || bike->isLeftBtn);
    g->NosButton();
    EXPECT_TRUE(bike->isNos);
}

TEST_F(GameplayLevelTest, JumpLockOut) {
    GamePlayDesign* g = Load(1);
    Motorcycle_Controller* bike = Bike();
    g->JumpButton();
    EXPECT_TRUE(bike->isJump);
    // Cleared here in the bike's place, so that a flag set by the next press can be told from the
    // first.
    bike->isJump = false;  // the bike clears it itself
    engine.StepSeconds(1.9);
    g->JumpButton();
    EXPECT_FALSE(bike->isJump) << "a second jump within 2 s does nothing";
    // 1.9 + 0.2 = 2.1 s since the first jump, just past the 2 s lock-out. The refused press in
    // between must not have started it again.
    engine.StepSeconds(0.2);
    g->JumpButton();
    EXPECT_TRUE(bike->isJump);
}

TEST_F(GameplayLevelTest, FlipLabelsAppend) {
    GamePlayDesign* g = Load(1);
    g->SetFrontFlipTextCounter("+1");
    // Added to the text already there, so two calls give "+1+2"; the back flip label keeps its own
    // text.
    g->SetFrontFlipTextCounter("+2");
    g->SetBackFlipTextCounter("+1");
    EXPECT_EQ(TextOf("HUD/FrontFlipText"), "+1+2");
    EXPECT_EQ(TextOf("HUD/BackFlipText"), "+1");
}

}  // namespace
}  // namespace sl
