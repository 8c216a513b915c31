// Practice from a course checkpoint on the game's own gameplay scene, level 3 (two course
// checkpoints), headless: the strip offers only what has been reached; a practice ride that
// crashes and one the autopilot takes to the finish change nothing in the store and ask for
// no advert or progress event, and show each section against the best run's; leaving
// practice gives a normal run that pays and keeps its splits as the new best. Splits that do
// not fit the best run are ignored with one log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "components.h"
#include "gameplay/BestSplits.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/PracticeRun.h"
#include "menus/MainMenu.h"
#include "platform/StandardSystems.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/sdk/SdkSystem.h"
#include "platform/store/PoseTrack.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ride/Autopilot.h"
#include "state/RunState.h"

namespace sl {
namespace {

// Plays the game's own level 3 through injected taps and keys and an autopilot, and compares the
// store, the adverts and the events before and after. The first test is one long session whose
// steps build on each other: pause, a failed practice ride, a finished one, then a normal run. A
// tap that reloads replaces the controller, so pointers to it, its panel and the practice object
// are fetched again each time. The second test stores best-run texts that do or do not belong
// together and loads the scene once for each.
constexpr int kLevel = 3;

struct GameplayPracticeTest : test::EngineFixture {
    GameplayPracticeTest() {
        RegisterGameComponents();
        std::string err, layers = engine.contentDir() + "/layers.json";
        if (std::filesystem::exists(layers)) {
            EXPECT_TRUE(Layers::LoadFile(layers, err)) << err;
        }
        AddStandardSystems(engine);
        Input::Reset();
        ResetStatics();
    }
    ~GameplayPracticeTest() override { ResetStatics(); }
    // These statics outlive the engine of a single test, so they are reset both before and after:
    // nothing from an earlier test comes in and nothing from this one is left behind.
    static void ResetStatics() {
        PracticeState::active = false;
        RunState::LevelLoaded();
        RunState::MenuStarted();
        MainMenu::CurrentBike = 0;
        Time::timeScale = 1;
    }

    GamePlayDesign* Load() {
        PlayerPrefs::SetInt("userSelectedLevel", kLevel);
        std::string err;
        EXPECT_TRUE(engine.scenes().LoadNow("scene2", &err)) << err;
        engine.StepFrames(3);
        return GamePlayDesign::instance.get();
    }
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        // The limit runs on unscaled time, so a wait still ends while timeScale is 0.
        double end = Time::unscaledTimeAsDouble + seconds;
        while (!done() && Time::unscaledTimeAsDouble < end) engine.Step();
        // Asked once more, so that a condition met by the very last step still counts.
        return done();
    }
    void Tap(const std::string& name) {
        // Press and release go into separate frames, so the interface sees both. A failed assert
        // here leaves only Tap; the calling test goes on.
        ASSERT_TRUE(Input::InjectPointerOnObject(name, true)) << name;
        engine.Step();
        ASSERT_TRUE(Input::InjectPointerOnObject(name, false)) << name;
        engine.Step();
    }
    // The scene reloads at the end of the frame: steps until the new controller has started.
    GamePlayDesign* Reloaded(GamePlayDesign* old) {
        EXPECT_TRUE(StepUntil(
            [old] {
                // During a reload the instance can be empty or still the old one, and the new one
                // may not have started its practice part yet; all three are waited out. The old
                // pointer is only compared.
                GamePlayDesign* gp = GamePlayDesign::instance.get();
                PracticeRun* p = PracticeRun::Find();
                return gp && gp != old && p && p->started();
            },
            5.0));
        engine.StepFrames(2);
        return GamePlayDesign::instance.get();
    }
    // An empty root or an unknown path gives nullptr, so callers that use the result at once rely
    // on the path existing.
    static GameObject* Under(GameObject* root, const std::string& path) {
        Transform* t = root ? root->transform()->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    // False for a missing object, a hidden one, one without a button and one whose button is
    // disabled alike.
    static bool Pressable(GameObject* go) {
        Button* b = go ? go->GetComponent<Button>() : nullptr;
        return go && go->activeInHierarchy() && b && b->interactable;
    }
    static Autopilot* Pilot() {
        EnableAutopilot();
        // Has to follow EnableAutopilot; at(0) throws if no autopilot is found.
        Autopilot* a = FindObjectsOfType<Autopilot>(true).at(0);
        a->quitAfterEnd = -1;
        return a;
    }
    // The keys whose values differ from `before`, one a line.
    static std::string Changed(const std::map<std::string, StoreValue>& before) {
        // Two passes are needed: the first walks today's keys and finds new or changed ones, the
        // second walks the old keys and finds those removed. An empty result means that the two
        // stores are equal.
        std::string out;
        const auto& now = PlayerPrefs::Current().All();
        for (const auto& [key, value] : now)
            if (!before.count(key) || !(before.at(key) == value)) out += key + "\n";
        for (const auto& [key, value] : before)
            if (!now.count(key)) out += key + " (gone)\n";
        return out;
    }
    static int LinesWith(const std::string& fragment) {
        int n = 0;
        // Counts lines, not occurrences: a line that holds the fragment twice adds 1.
        for (const std::string& line : Log::Lines()) n += line.find(fragment) != std::string::npos;
        return n;
    }
};

// A best run of 99 s: its track (one body, enough for a ghost) and its splits, 9.336 s from
// checkpoint 1 to 2 and 49.664 s from 2 to the finish.
void StoreSlowBest() {
    PoseTrack track;
    track.time = 99.0f;
    track.bodies = {"body"};
    track.depth = {0};
    track.Add({{0, 0, 0}});
    track.Add({{500, 0, 0}});
    PlayerPrefs::SetString("GhostTrack3", track.ToText());
    // Times are in milliseconds from the start, the finish first. The 99000 has to agree with the
    // track's 99.0 s, or the splits are refused as another run's.
    PlayerPrefs::SetString("GhostSplits3", BestSplits{99000, {40000, 49336}}.ToText());
}

TEST_F(GameplayPracticeTest, PracticeChangesNothingAndLeavingItPaysAsUsual) {
    GamePlayDesign* gp = Load();
    ASSERT_TRUE(gp);
    PracticeRun* practice = PracticeRun::Find();
    ASSERT_TRUE(practice);
    ASSERT_EQ(practice->checkpoints().size(), 2u);
    GameObject* panel = gp->LevelPausePanel.get();

    // Nothing reached yet: the strip shows the level's two checkpoints, neither pressable.
    Tap("LevelPause");
    engine.StepFrames(20);
    Tap("practice");
    GameObject* strip = Under(panel, "PracticeStrip");
    ASSERT_TRUE(strip && strip->activeInHierarchy());
    EXPECT_TRUE(Under(strip, "PracticeNone")->activeSelf());
    // The strip has four buttons, but the course has two checkpoints: the first two are shown and
    // locked, the other two are hidden.
    for (int k = 1; k <= 4; ++k) {
        GameObject* b = Under(strip, "practiceFrom" + std::to_string(k));
        EXPECT_EQ(b->activeSelf(), k <= 2) << k;
        EXPECT_FALSE(Pressable(b)) << k;
    }
    Tap("practiceFrom1");
    engine.StepFrames(3);
    // The same controller after three frames means that no reload took place.
    EXPECT_EQ(GamePlayDesign::instance.get(), gp) << "no practice from a checkpoint not reached";
    EXPECT_FALSE(PracticeState::active);

    // Both reached in an earlier session, with a best run and its splits.
    PlayerPrefs::SetInt("CheckpointsReached3", 2);
    StoreSlowBest();
    // A second tap brings the strip up to date with the count just stored, with no reload in
    // between.
    Tap("practice");
    EXPECT_TRUE(Pressable(Under(strip, "practiceFrom1")));
    EXPECT_TRUE(Pressable(Under(strip, "practiceFrom2")));
    // A copy, taken after the best run and the reached count are written, so that these do not
    // show up as changes made by practice.
    const auto store = PlayerPrefs::Current().All();
    const size_t ads = sdk::AdsDumpList().size(), events = sdk::AnalyticsDumpList().size();

    // Practice from checkpoint 1, leaning back on full throttle: over it goes.
    Tap("practiceFrom1");
    gp = Reloaded(gp);
    practice = PracticeRun::Find();
    ASSERT_TRUE(practice->practising());
    EXPECT_EQ(practice->section(), 1u);
    EXPECT_LT(gp->StartTimer, 0) << "no countdown";
    EXPECT_NEAR(gp->Player->transform()->position().x, practice->checkpoints()[0].x, 0.01f);
    Input::InjectKey(KeyCode::UpArrow, true);
    Input::InjectKey(KeyCode::LeftArrow, true);
    ASSERT_TRUE(StepUntil([] { return GamePlayDesign::runOutcome == RunOutcome::Failed; }, 30.0));
    // Keys stay down until released, and would otherwise still steer the next ride.
    Input::InjectKey(KeyCode::UpArrow, false);
    Input::InjectKey(KeyCode::LeftArrow, false);
    panel = gp->LevelPausePanel.get();
    ASSERT_TRUE(StepUntil([panel] { return panel->activeSelf(); }, 5.0)) << "the practice panel comes back";
    EXPECT_EQ(Under(panel, "Board/Title")->GetComponent<Text>()->text, "PRACTICE");
    EXPECT_FALSE(Under(panel, "Board/LevelResume")->activeSelf()) << "the ride is over";
    EXPECT_EQ(Under(panel, "Board/PracticeResult")->GetComponent<Text>()->text,
              "No checkpoint passed this time");
    EXPECT_TRUE(Pressable(Under(panel, "Board/practiceLeave")));
    EXPECT_FALSE(Under(panel, "Board/practice")->activeSelf());
    EXPECT_TRUE(Pressable(Under(panel, "PracticeStrip/practiceFrom2")));
    EXPECT_FALSE(gp->LevelFailPanel->activeSelf());
    EXPECT_FALSE(gp->LevelRetryPanel->activeSelf());

    // Again from the same checkpoint, the autopilot riding: each section against the best.
    Pilot();
    Tap("restart");
    gp = Reloaded(gp);
    practice = PracticeRun::Find();
    ASSERT_TRUE(practice->practising());
    ASSERT_TRUE(practice->hasBest());
    ASSERT_TRUE(StepUntil([&] { return practice->section() == 2; }, 60.0));
    // Read as soon as the section changes, while the timer still shows the time at which
    // checkpoint 2 was passed.
    float ridden = gp->GameStartTimer;
    std::string split = practice->splitText();
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.1f", double(ridden));
    float figure = 0, bestFigure = 0;
    ASSERT_EQ(std::sscanf(split.c_str(), "1 to 2: %f s (best %f s,", &figure, &bestFigure), 2) << split;
    // The text has one decimal, which can be off by up to 0.05; the rest of the 0.06 is slack for
    // floats.
    EXPECT_NEAR(figure, ridden, 0.06f) << split;
    EXPECT_FLOAT_EQ(bestFigure, 9.3f) << split;
    // The difference is taken between the figures as shown, in tenths: 10.1 against 9.3 gives 8
    // and so "+0.8)", and equal figures read "level)". Rounding is needed because the float
    // product can fall just short of a whole number.
    int d = int(std::lround((figure - bestFigure) * 10));
    char delta[16];
    std::snprintf(delta, sizeof delta, "%s%.1f)", d > 0 ? "+" : "-", std::abs(d) / 10.0);
    EXPECT_NE(split.find(d == 0 ? "level)" : delta), std::string::npos) << split;
    EXPECT_EQ(Under(GameObject::Find("Canvas"), "PracticeSplits")->GetComponent<Text>()->text, split);

    ASSERT_TRUE(StepUntil([] { return GamePlayDesign::runOutcome == RunOutcome::Completed; }, 60.0));
    engine.StepFrames(2);
    EXPECT_EQ(practice->splitText().rfind("2 to finish: ", 0), 0u) << practice->splitText();
    // The best run took 99000 - 49336 = 49664 ms for this section, shown as 49.7.
    EXPECT_NE(practice->splitText().find("(best 49.7 s, "), std::string::npos) << practice->splitText();
    panel = gp->LevelPausePanel.get();
    ASSERT_TRUE(StepUntil([panel] { return panel->activeSelf(); }, 5.0));
    EXPECT_FALSE(gp->LevelCompletePanel->activeSelf());
    // The panel lists both sections ridden, one a line, in the order in which they were passed.
    EXPECT_EQ(Under(panel, "Board/PracticeResult")->GetComponent<Text>()->text,
              split + "\n" + practice->splitText());

    EXPECT_EQ(Changed(store), "") << "practice wrote to the store";
    EXPECT_EQ(sdk::AdsDumpList().size(), ads)
        << "practice asked for adverts: " << sdk::AdsDumpList().back().Dump(0);
    EXPECT_EQ(sdk::AnalyticsDumpList().size(), events) << "practice sent events";

    // Leaving practice: a normal run from the start, with its countdown, that pays; it beats
    // the 99 s best, and its own splits replace the damaged ones (one line about them).
    PlayerPrefs::SetString("GhostSplits3", "1;99000;40000,49336;00000000");
    Log::Clear();
    Tap("practiceLeave");
    gp = Reloaded(gp);
    practice = PracticeRun::Find();
    EXPECT_FALSE(practice->practising());
    EXPECT_GT(gp->StartTimer, 0) << "a countdown";
    EXPECT_NEAR(gp->Player->transform()->position().x, gp->startPoint.at(kLevel)->position().x, 0.01f);
    ASSERT_TRUE(StepUntil([] { return GamePlayDesign::runOutcome == RunOutcome::Completed; }, 90.0));
    engine.StepFrames(3);
    EXPECT_EQ(LinesWith("Practice: the best splits of level 3 cannot be used (damaged (checksum))"), 1);
    // What the run added to a number since the copy was taken; a key missing then counts as 0. As
    // practice changed nothing, the difference belongs to the normal run.
    auto paid = [&](const std::string& key) {
        return PlayerPrefs::GetInt(key, 0) -
               std::get<int32_t>(store.count(key) ? store.at(key) : StoreValue{0});
    };
    EXPECT_GT(paid("coins"), 0);
    // Star keys count from zero, so star2 is level 3's.
    EXPECT_TRUE(PlayerPrefs::HasKey("star2"));
    PoseTrack best;
    std::string error;
    ASSERT_TRUE(PoseTrack::FromText(PlayerPrefs::GetString("GhostTrack3"), best, error)) << error;
    EXPECT_LT(best.time, 99.0f);
    BestSplits splits;
    ASSERT_TRUE(BestSplits::FromText(PlayerPrefs::GetString("GhostSplits3"), splits, error)) << error;
    // The splits and the track must come from the same run, so the finish has to match the track's
    // time to the millisecond.
    EXPECT_EQ(splits.finishMs, BestSplits::Millis(best.time));
    ASSERT_EQ(splits.checkpointMs.size(), 2u);
    // The times run from the start, so they have to rise: checkpoint 1, checkpoint 2, then the
    // finish.
    EXPECT_LT(0, splits.checkpointMs[0]);
    EXPECT_LT(splits.checkpointMs[0], splits.checkpointMs[1]);
    EXPECT_LT(splits.checkpointMs[1], splits.finishMs);
}

TEST_F(GameplayPracticeTest, SplitsThatDoNotFitTheBestRunAreIgnoredWithOneLine) {
    PoseTrack track;
    track.time = 99.0f;
    track.bodies = {"body"};
    track.depth = {0};
    track.Add({{0, 0, 0}});
    track.Add({{500, 0, 0}});
    // The text holds a version, the finish time, the checkpoint times and a checksum, parted by
    // semicolons. Apart from the good one, each case breaks a single thing: the length, the
    // version, the finish time against the track, the number of checkpoints, or the track itself.
    struct Case {
        const char* what;
        bool withTrack;
        std::string splits;
        const char* line;  // nullptr: used
    } cases[] = {
        {"good", true, BestSplits{99000, {40000, 49336}}.ToText(), nullptr},
        {"cut short", true, "1;99000;40000,4", "(cut short)"},
        {"unknown version", true, "7;99000;40000,49336;00000000", "(unknown version 7)"},
        {"another run's", true, BestSplits{98000, {40000, 49336}}.ToText(), "another run than the best one"},
        {"another course", true, BestSplits{99000, {40000}}.ToText(), "(1 checkpoints, the course has 2)"},
        {"no track", false, BestSplits{99000, {40000, 49336}}.ToText(), "(no best run goes with them)"},
    };
    for (const Case& c : cases) {
        // Without this the track of an earlier case would still be stored, and "no track" would
        // find one.
        PlayerPrefs::Current().DeleteAll();
        if (c.withTrack) PlayerPrefs::SetString("GhostTrack3", track.ToText());
        PlayerPrefs::SetString("GhostSplits3", c.splits);
        Log::Clear();
        // The texts have to be in the store before this, as the scene reads them while it loads.
        Load();
        engine.StepFrames(3);
        PracticeRun* practice = PracticeRun::Find();
        ASSERT_TRUE(practice) << c.what;
        EXPECT_EQ(practice->hasBest(), c.line == nullptr) << c.what;
        // One line for a refusal and none for usable splits; the next check makes sure that the
        // line also gives the right reason.
        EXPECT_EQ(LinesWith("Practice: the best splits of level 3 cannot be used"), c.line ? 1 : 0) << c.what;
        if (c.line) {
            EXPECT_EQ(LinesWith(c.line), 1) << c.what;
        }
        // A refused text stays as it was, as loading neither repairs nor deletes it.
        EXPECT_EQ(PlayerPrefs::GetString("GhostSplits3"), c.splits) << c.what << ": left for the next best";
    }
}

}  // namespace
}  // namespace sl
