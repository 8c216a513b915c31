// The level time table and the star timer: the forms a budget may take, what a broken
// table leaves, the thresholds, the bar's easing and the stored stars.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/ReadFileData.h"
#include "gameplay/StarTimerBarHandler.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"

namespace sl {
namespace {

using test::EngineFixture;

// Each test starts with the shipped table loaded, then feeds LoadFromText its own text and level
// count. Entry i of levelTimer belongs to level i + 1 and is read from the member
// "Level<i>_MaxTime_ForStar"; 0 means that the level has no budget.
struct GameplayTimeTableTest : EngineFixture {
    ReadFileData* table = nullptr;
    void SetUp() override {
        GameObject* go = GameObject::Create("Table");
        table = go->AddComponent<ReadFileData>();  // loads the shipped table on enable
    }
};

TEST_F(GameplayTimeTableTest, ShippedTableHasABudgetForEveryLevel) {
    ASSERT_EQ(table->levelTimer.size(), size_t(9));
    for (int t : table->levelTimer) EXPECT_GT(t, 0);
    // The messages about a bad table checked below start with this resource's name, so its absence
    // means that the shipped table loaded without complaint.
    EXPECT_FALSE(Log::Contains("local_level_time"));
    EXPECT_EQ(ReadFileData::sinstance_.get(), table);
    EXPECT_EQ(table->ReturnSpecificKey("Level0_MaxTime_ForStar"), std::to_string(table->levelTimer[0]));
}

TEST_F(GameplayTimeTableTest, ValueForms) {
    // `json` is the raw text put after the colon, so the escaped quotes make a JSON string. A
    // whole number passes as a number or as text, even with blanks or a plus sign. Fractions,
    // zero, negatives and other types do not, nor does 3000000000, which is above the 2147483647 a
    // 32-bit int can hold.
    struct Case {
        const char* json;
        int expected;  // 0: no budget
    } cases[] = {
        {"45", 45},  {"45.0", 45},    {"\"45\"", 45}, {"\" 45 \"", 45}, {"\"+45\"", 45},
        {"45.5", 0}, {"\"45.5\"", 0}, {"\"45s\"", 0}, {"\"\"", 0},      {"0", 0},
        {"-5", 0},   {"true", 0},     {"null", 0},    {"[45]", 0},      {"3000000000", 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or the message of one refused value would satisfy the check for
        // the next.
        Log::Clear();
        std::string text = std::string("{\"Level0_MaxTime_ForStar\": ") + c.json + "}";
        table->LoadFromText(text, 1);
        EXPECT_EQ(table->levelTimer.at(0), c.expected) << c.json;
        EXPECT_EQ(Log::Contains("Files/local_level_time: member \"Level0_MaxTime_ForStar\""), c.expected == 0)
            << c.json;
    }
}

TEST_F(GameplayTimeTableTest, BrokenTablesLogTheFileAndLeaveNoBudget) {
    struct Case {
        // nullopt stands for a resource that could not be read, as opposed to one with bad
        // contents.
        std::optional<std::string> text;
        const char* logged;
    } cases[] = {
        {std::nullopt, "Files/local_level_time: the level time table is missing"},
        {std::string("{\"Level0_MaxTime_ForStar\": 4"),
         "Files/local_level_time: the level time table is not valid JSON"},
        {std::string("[60, 70]"),
         "Files/local_level_time: the level time table is an array, not a JSON object"},
    };
    for (const Case& c : cases) {
        Log::Clear();
        EXPECT_EQ(table->LoadFromText(c.text, 9), 0);
        EXPECT_TRUE(Log::Contains(c.logged)) << c.logged;
        EXPECT_EQ(Log::Lines().size(), size_t(1)) << "one line, not one per level";
        // The shipped budgets, all above 0, were in place before, so the zeros show that a failed
        // load clears old values and still leaves one entry per level.
        EXPECT_EQ(table->levelTimer, std::vector<int>(9, 0));
    }
}

TEST_F(GameplayTimeTableTest, ABadMemberCostsOnlyItsOwnLevel) {
    Log::Clear();
    int read = table->LoadFromText(R"({"Level0_MaxTime_ForStar": 60, "Level1_MaxTime_ForStar": 45.5,
                                       "Level3_MaxTime_ForStar": "90", "Other": {"x": 1}})",
                                   4);
    // The return value counts the usable budgets: level 1's 60 and level 4's "90" given as text.
    EXPECT_EQ(read, 2);
    EXPECT_EQ(table->levelTimer, (std::vector<int>{60, 0, 0, 90}));
    EXPECT_TRUE(Log::Contains("member \"Level1_MaxTime_ForStar\" is 45.5, not a whole number"));
    EXPECT_TRUE(Log::Contains("member \"Level2_MaxTime_ForStar\" is missing; level 3 has no star time"));
    // One line each for the fraction and the missing member; the unrelated "Other" causes none.
    EXPECT_EQ(Log::Lines().size(), size_t(2));
    EXPECT_EQ(table->dictionary.size(), size_t(4));  // other members are kept, and ignored
}

TEST_F(GameplayTimeTableTest, MissingResourceInAnotherContentFolder) {
    test::TempDir dir;
    // SetUp has already read the shipped table, so the folder is switched to an empty one first
    // and a second component is made, which loads its table when it is enabled.
    engine.SetContentDir(dir.str());
    Log::Clear();
    GameObject::Create("Other")->AddComponent<ReadFileData>();
    EXPECT_TRUE(Log::Contains("Files/local_level_time: the level time table is missing"));
}

// ---- the bar ----

struct GameplayStarTimerTest : EngineFixture {
    ReadFileData* table = nullptr;
    StarTimerBarHandler* bar = nullptr;
    Image* fill = nullptr;
    Transform* markers[3] = {};

    // A table for level 1 only; the bar built switched off, as the scene holds it.
    void Build(const std::string& tableText, float perfect) {
        table = GameObject::Create("Table")->AddComponent<ReadFileData>();
        table->LoadFromText(tableText, 9);
        GameObject* barGo = GameObject::Create("Bar");
        fill = barGo->AddComponent<Image>();
        fill->type = ImageType::Filled;
        for (int i = 0; i < 3; ++i) markers[i] = GameObject::Create("Star", barGo->transform())->transform();
        // Off until the filler, the markers, the perfect times and the selected level are in
        // place, since the bar works out its limits and marker positions from them once it is
        // switched on.
        barGo->SetActive(false);
        bar = barGo->AddComponent<StarTimerBarHandler>();
        bar->starTimerFiller = fill;
        bar->star1 = markers[0];
        bar->star2 = markers[1];
        bar->star3 = markers[2];
        bar->levelPerfectTimers = {perfect, 10, 10};
        // The stored level counts from 1, while the table's members and the star keys count from
        // 0: level 1 uses Level0_MaxTime_ForStar and star0.
        PlayerPrefs::SetInt("userSelectedLevel", 1);
        Log::Clear();
        barGo->SetActive(true);
    }
    // The clock is static and outlives the fixture, so a value such as 500 would carry over into
    // the next test's bar.
    void TearDown() override { GamePlayDesign::timeS = 0; }
};

TEST_F(GameplayStarTimerTest, SixtyAndTwentyPlacesTheMarkers) {
    Build(R"({"Level0_MaxTime_ForStar": 60})", 20);
    // The limit is perfect time over budget, 20 / 60, the fill needed for three stars. On the
    // bar's scale of 490 the third marker lands at 490 / 3 = 163.33 and the second at half that,
    // 81.67, while the first stands at 20.
    EXPECT_NEAR(bar->starlimit, 1.0f / 3, 1e-6);
    EXPECT_FLOAT_EQ(markers[0]->localPosition().x, 20);
    EXPECT_NEAR(markers[1]->localPosition().x, 81.67f, 0.01f);
    EXPECT_NEAR(markers[2]->localPosition().x, 163.33f, 0.01f);
    EXPECT_EQ(markers[2]->localPosition().y, 0);
}

TEST_F(GameplayStarTimerTest, StarsAtTheThresholds) {
    Build(R"({"Level0_MaxTime_ForStar": 60})", 20);
    // With the easing caught up, the fill is (T - t) / T.
    struct Case {
        float clock;
        int stars;
    } cases[] = {{0, 3}, {40, 3}, {41, 2}, {50, 2}, {51, 1}, {59, 1}, {60, 0}, {75, 0}};
    for (const Case& c : cases) {
        // Only the fill is set and the clock is left alone, because the rating reads the bar. At
        // 40 s the fill is 20 / 60, exactly the limit, and still gives three; at 50 s it is 10 /
        // 60, half the limit, and still gives two. One star needs anything above empty.
        fill->set_fillAmount((60 - c.clock) / 60);
        EXPECT_EQ(bar->CheckStarGained(), c.stars) << c.clock;
        // The default of -1 tells a stored 0 from nothing stored.
        EXPECT_EQ(PlayerPrefs::GetInt("star0", -1), c.stars) << "level 1 stores under star0";
    }
    // A worse run overwrites a better one.
    fill->set_fillAmount(1);
    bar->CheckStarGained();
    // 0.1 is below half the limit, 1/6, so this run earns one star, and that replaces the three
    // just stored.
    fill->set_fillAmount(0.1f);
    bar->CheckStarGained();
    EXPECT_EQ(PlayerPrefs::GetInt("star0", -1), 1);
}

TEST_F(GameplayStarTimerTest, FullBarAtTheFinishGivesThree) {
    Build(R"({"Level0_MaxTime_ForStar": 60})", 60);  // P = T: three stars need a full bar
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
    EXPECT_EQ(bar->CheckStarGained(), 3);
    engine.StepSeconds(2);  // the clock still at 0: the bar stays full
    EXPECT_EQ(bar->CheckStarGained(), 3);
}

TEST_F(GameplayStarTimerTest, BarWaitsASecondThenEasesTowardsTheClock) {
    Build(R"({"Level0_MaxTime_ForStar": 60})", 20);
    GamePlayDesign::timeS = 30;  // left over from the previous run, as in a fresh run's countdown
    engine.StepSeconds(0.9);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1) << "full during the first second";
    // The target is (60 - 30) / 60 = 0.5. After nearly six seconds of easing the bar is close to
    // it but has not reached it.
    engine.StepSeconds(6);
    float eased = fill->fillAmount();
    EXPECT_LT(eased, 0.6f);
    EXPECT_GT(eased, 0.5f) << "lags behind the target 0.5";
    GamePlayDesign::timeS = 0;  // the new run's clock starts
    engine.StepSeconds(6);
    EXPECT_GT(fill->fillAmount(), 0.97f) << "fills up again";
}

TEST_F(GameplayStarTimerTest, SwitchedOffAndOnItGoesOnWhereItWas) {
    Build(R"({"Level0_MaxTime_ForStar": 60})", 20);
    GamePlayDesign::timeS = 30;
    engine.StepSeconds(5);
    float before = fill->fillAmount();
    // The bar must be well down first, or a refill to 1 could not be told from going on.
    ASSERT_LT(before, 0.6f);
    // Its object goes off and on, as a HUD does when the game pauses and resumes.
    bar->gameObject()->SetActive(false);
    bar->gameObject()->SetActive(true);
    // One frame lets the bar run again after being switched on; starting afresh would put it back
    // to full.
    engine.StepFrames(1);
    EXPECT_NEAR(fill->fillAmount(), before, 0.01f) << "no refill";
}

TEST_F(GameplayStarTimerTest, NoBudgetKeepsTheBarFullAndRatesThree) {
    // The only member is for level 6, so the selected level 1 has a budget of 0.
    Build(R"({"Level5_MaxTime_ForStar": 60})", 20);
    EXPECT_FALSE(bar->hasBudget());
    // 20 / 0 would not be finite, so the limit is 1 instead, which puts the third marker at the
    // end of the scale, 490. The full bar then just meets the limit and rates three.
    EXPECT_FLOAT_EQ(bar->starlimit, 1);
    EXPECT_FLOAT_EQ(markers[2]->localPosition().x, 490);
    // Far beyond any budget used here, so a bar that still followed the clock would run down.
    GamePlayDesign::timeS = 500;
    engine.StepSeconds(3);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
    EXPECT_TRUE(std::isfinite(bar->starPos2));
    EXPECT_EQ(bar->CheckStarGained(), 3);
}

TEST_F(GameplayStarTimerTest, IconsCompareStrictly) {
    Build(R"({"Level0_MaxTime_ForStar": 60})", 20);
    Image* icons[3];
    for (int i = 0; i < 3; ++i) icons[i] = GameObject::Create("Icon")->AddComponent<Image>();
    bar->star1Image = icons[0];
    bar->star2Image = icons[1];
    bar->star3Image = icons[2];
    bar->starActiveSprite = {"sprites/star_on.png"};
    bar->starDeactiveSprite = {"sprites/star_off.png"};
    // No frame is stepped after this, so the fill stays exactly on the marker for both checks.
    // StarPassed wants the fill above a marker, while CheckStarGained also accepts it level with
    // one.
    fill->set_fillAmount(bar->starPos3);  // exactly on the third marker: stored 3, shown 2
    bar->StarPassed();
    EXPECT_EQ(icons[1]->sprite.path, "sprites/star_on.png");
    EXPECT_EQ(icons[2]->sprite.path, "sprites/star_off.png");
    EXPECT_EQ(bar->CheckStarGained(), 3);
}

}  // namespace
}  // namespace sl
