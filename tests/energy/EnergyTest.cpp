#include <gtest/gtest.h>

#include <limits>

#include "energy/EnergyRules.h"
#include "energy/LocalClock.h"
#include "menus/MenusTestSupport.h"

namespace sl {
namespace {

using test::kMenusTestNow;

TEST(EnergyRulesTest, CountdownToTheNextCellAndItsText) {
    NumberLocale::Set("en_US");
    struct Case {
        float energy;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {95.0f, 1000.0, "16 : 40"},                            // above a minute: minutes and seconds
        {73.5f, 1300.0, "21 : 40"}, {99.9f, 20.0, "00 : 20"},  // a tenth of a unit left
        {99.7f, 60.0, "00 : 60"},                              // exactly a minute is not yet "more than 60"
        {90.0f, 2000.0, "33 : 20"},                            // a whole cell to go
        {0.0f, 2000.0, "33 : 20"},
    };
    for (const Case& c : cases) {
        double t = energy::NextCellRemaining(c.energy);
        EXPECT_DOUBLE_EQ(t, c.seconds) << c.energy;
        EXPECT_EQ(energy::CountdownText(t), c.text) << c.energy;
    }
    EXPECT_EQ(energy::CountdownText(185.5), "3 : 5.5");
    EXPECT_EQ(energy::CountdownText(45.7), "00 : 45.7");
    NumberLocale::Set("de_DE");
    EXPECT_EQ(energy::CountdownText(45.7), "00 : 45,7");
    NumberLocale::Reset();
}

TEST(EnergyRulesTest, CatchUpCreditsWholeSecondsAndNothingForAClockMovedBack) {
    struct Case {
        int64_t gap;
        int64_t credited;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {60, 60}, {200, 200}, {3600, 3600}, {-1, 0}, {-3600, 0}};
    for (const Case& c : cases) EXPECT_EQ(energy::CreditedSeconds(c.gap), c.credited) << c.gap;

    EXPECT_FLOAT_EQ(energy::Credit(50, 3), 50.015f);
    EXPECT_FLOAT_EQ(energy::Credit(50, 200), 51.0f);
    EXPECT_FLOAT_EQ(energy::Credit(50, 3600), 68.0f);
    EXPECT_FLOAT_EQ(energy::Credit(95, 3600), 100.0f);   // capped
    EXPECT_FLOAT_EQ(energy::Credit(105, 3600), 105.0f);  // above full nothing is credited
}

TEST(EnergyRulesTest, FillsAndStoredTimes) {
    EXPECT_FLOAT_EQ(energy::FillInTenths(73.5f), 0.7f);
    EXPECT_FLOAT_EQ(energy::RoundedFill(75), 0.8f);  // halves to even
    EXPECT_FLOAT_EQ(energy::RoundedFill(65), 0.6f);
    EXPECT_EQ(energy::FormatStoredTime(63915912000), "0000063915912000");
    int64_t t = -1;
    EXPECT_TRUE(energy::ParseStoredTime("0000063915912000", t));
    EXPECT_EQ(t, 63915912000);
    for (const char* bad : {"", "abc", "12x", "1.5", "+-5", "99999999999999999999"})
        EXPECT_FALSE(energy::ParseStoredTime(bad, t)) << bad;
    EXPECT_TRUE(energy::ParseStoredTime(" 42 ", t));
    EXPECT_EQ(t, 42);
}

TEST(EnergyRulesTest, TheDeviceClockCountsFromYearOne) {
    EXPECT_EQ(LocalClock::kUnixEpochSeconds, 62135596800);
    LocalClock::Set(std::nullopt);
    // Some time after 2020 and before 2200, whatever the zone.
    int64_t now = LocalClock::NowSeconds();
    EXPECT_GT(now, 63713000000);
    EXPECT_LT(now, 69400000000);
}

struct EnergyTest : test::MenusFixture {
    // Stored state of a menu visit that starts `gap` seconds after the last update.
    void Stored(float energy, int64_t gap) {
        PlayerPrefs::SetFloat("CurrentEnergy", energy);
        PlayerPrefs::SetString("LastPlayedTime", energy::FormatStoredTime(kMenusTestNow - gap));
    }
    float StoredEnergy() { return PlayerPrefs::GetFloat("CurrentEnergy", -999); }
    float Fill() { return Obj("Canvas/EnergyBar/EnergyFill")->GetComponent<Image>()->fillAmount(); }
};

TEST_F(EnergyTest, FullMeterShowsNoCountdownAndStoresOnlyTheTime) {
    LoadMenu();
    EXPECT_FALSE(Shown("Canvas/EnergyBar/EnergyTime"));
    EXPECT_FALSE(Shown("Canvas/EnergyStorePanel/StoreTime"));
    EXPECT_FALSE(Interactable("Canvas/EnergyStorePanel/TimeCard"));
    EXPECT_FALSE(Interactable("Canvas/EnergyStorePanel/WatchVideo"));
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentEnergy"));
    EXPECT_EQ(PlayerPrefs::GetString("LastPlayedTime"), "0000063915912000");
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_FLOAT_EQ(energy()->currentEnergy, 100.0f);
}

TEST_F(EnergyTest, PartlyEmptyMeterCountsDownToTheNextCell) {
    Stored(95, 0);
    LoadMenu();
    EXPECT_EQ(TextOf("Canvas/EnergyBar/EnergyTime"), "16 : 40");
    EXPECT_EQ(TextOf("Canvas/EnergyStorePanel/StoreTime"), "16 : 40");
    EXPECT_TRUE(Shown("Canvas/EnergyBar/EnergyTime"));
    EXPECT_TRUE(Interactable("Canvas/EnergyStorePanel/WatchVideo"));
    EXPECT_TRUE(Interactable("Canvas/EnergyStorePanel/TimeCard"));
    EXPECT_FLOAT_EQ(Fill(), 0.9f);

    LocalClock::Advance(980);  // 4.9 units: 99.9, a tenth short of full
    engine.Step();
    EXPECT_FLOAT_EQ(energy()->currentEnergy, 99.9f);
    EXPECT_EQ(TextOf("Canvas/EnergyBar/EnergyTime"), "00 : 20");
}

TEST_F(EnergyTest, EnablingShowsTheRoundedFillThenTheTenths) {
    Stored(75, 0);
    std::string err;
    ASSERT_TRUE(engine.scenes().LoadNow("MainMenu", &err)) << err;
    EXPECT_FLOAT_EQ(Fill(), 0.8f);  // on enabling: 0.75 rounded to even
    EXPECT_FALSE(Shown("Canvas/EnergyBar/EnergyAddFx"));
    engine.Step();
    EXPECT_FLOAT_EQ(Fill(), 0.7f);  // each frame: whole tenths, and the effect plays
    EXPECT_TRUE(Shown("Canvas/EnergyBar/EnergyAddFx"));
    EXPECT_TRUE(Shown("Canvas/EnergyBar/EnergyStoreButton"));
}

TEST_F(EnergyTest, NegativeStoredMeterHidesThePanelButton) {
    Stored(-5, 0);
    LoadMenu();
    EXPECT_FALSE(Shown("Canvas/EnergyBar/EnergyStoreButton"));
}

TEST_F(EnergyTest, CatchUpOverGapsCreditsEveryWholeSecond) {
    struct Case {
        int64_t gap;
        float energy;
    };
    for (Case c : {Case{3, 50.015f}, Case{200, 51.0f}, Case{3600, 68.0f}, Case{100000, 100.0f}}) {
        Stored(50, c.gap);
        LoadMenu();
        EXPECT_FLOAT_EQ(StoredEnergy(), c.energy) << c.gap;
        EXPECT_EQ(energy()->LastLoginTime, kMenusTestNow) << c.gap;
    }
}

TEST_F(EnergyTest, ClockMovedBackTakesNothingAndRestartsFromTheNewTime) {
    Stored(50, -3600);  // the last update lies an hour ahead of the clock
    LoadMenu();
    EXPECT_FLOAT_EQ(StoredEnergy(), 50.0f);
    EXPECT_EQ(PlayerPrefs::GetString("LastPlayedTime"), energy::FormatStoredTime(kMenusTestNow));
    LocalClock::Advance(-7200);  // and back again while the menu is open
    engine.Step();
    EXPECT_FLOAT_EQ(StoredEnergy(), 50.0f);
    LocalClock::Advance(200);  // time from the new reading counts
    engine.Step();
    EXPECT_FLOAT_EQ(StoredEnergy(), 51.0f);
}

TEST_F(EnergyTest, StoredTimesAtTheLimitsAndMetersOutOfRange) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float energy;
        const char* lastPlayed;
        float meter;            // as the menu then holds it
        const char* countdown;  // "" when none shows
    };
    const Case cases[] = {
        // The gap from the earliest 64-bit time is held at the limit, not wrapped: full.
        {50, "-9223372036854775808", 100, ""},
        // The latest lies ahead of the clock: no credit.
        {50, "9223372036854775807", 50, "33 : 20"},
        // A meter past what a video can give reads as full and a cell; no number as full.
        {1e30f, "0000063915912000", 110, ""},
        {kNaN, "0000063915912000", 100, ""},
        // A meter far below empty reads as empty and refills from there.
        {-1e30f, "0000063915912000", 0, "33 : 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lastPlayed) + " " + std::to_string(c.energy));
        PlayerPrefs::SetFloat("CurrentEnergy", c.energy);
        PlayerPrefs::SetString("LastPlayedTime", c.lastPlayed);
        LoadMenu();
        EXPECT_FLOAT_EQ(energy()->currentEnergy, c.meter);
        EXPECT_EQ(Shown("Canvas/EnergyBar/EnergyTime"), *c.countdown != 0);
        if (*c.countdown) {
            EXPECT_EQ(TextOf("Canvas/EnergyBar/EnergyTime"), c.countdown);
        }
        EXPECT_EQ(PlayerPrefs::GetString("LastPlayedTime"), energy::FormatStoredTime(kMenusTestNow));
    }
    // The clock itself at the 64-bit limit stays there.
    LocalClock::Set(std::numeric_limits<int64_t>::max() - 1);
    LocalClock::Advance(5);
    EXPECT_EQ(LocalClock::NowSeconds(), std::numeric_limits<int64_t>::max());
    engine.Step();
    EXPECT_EQ(PlayerPrefs::GetString("LastPlayedTime"), "9223372036854775807");
}

TEST_F(EnergyTest, UnparsableLastPlayedTimeFillsTheMeterAndStoresAValidTime) {
    PlayerPrefs::SetFloat("CurrentEnergy", 40);
    PlayerPrefs::SetString("LastPlayedTime", "yesterday");
    LoadMenu();
    EXPECT_FLOAT_EQ(StoredEnergy(), 100.0f);
    EXPECT_EQ(PlayerPrefs::GetString("LastPlayedTime"), "0000063915912000");
}

TEST_F(EnergyTest, VideoAddsACellPastFull) {
    Stored(95, 0);
    LoadMenu();
    energy()->RewardedVideoComplete();
    EXPECT_FLOAT_EQ(StoredEnergy(), 105.0f);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_TRUE(Shown("Canvas/EnergyBar/EnergyAddFx"));
    LocalClock::Advance(3600);
    engine.Step();
    EXPECT_FLOAT_EQ(StoredEnergy(), 105.0f);  // no refill above full
    EXPECT_FALSE(Shown("Canvas/EnergyBar/EnergyTime"));
    EXPECT_FALSE(Interactable("Canvas/EnergyStorePanel/WatchVideo"));
}

TEST_F(EnergyTest, EmptyMeterReportsItsDropOncePerDrop) {
    Stored(0, 0);
    LoadMenu();
    engine.StepFrames(10);
    EXPECT_EQ(Events("EnergyDroppedTo_0"), 1);
    LocalClock::Advance(1);  // a second lifts it above 0
    engine.StepFrames(3);
    EXPECT_GT(energy()->currentEnergy, 0.0f);
    energy()->currentEnergy = 0;  // down again: reported again, once
    engine.StepFrames(5);
    EXPECT_EQ(Events("EnergyDroppedTo_0"), 2);
}

TEST_F(EnergyTest, PanelOpensFromTheBarAndTheBackKeyClosesIt) {
    Stored(50, 0);
    LoadMenu();
    Tap("EnergyStoreButton");
    EXPECT_EQ(Events("EnergyStore_Opened"), 1);
    EXPECT_TRUE(Shown("Canvas/EnergyStorePanel"));
    EXPECT_FALSE(Shown("Canvas/NewGamePanel"));
    Input::InjectKey(KeyCode::Escape, true);
    engine.Step();
    Input::InjectKey(KeyCode::Escape, false);
    engine.Step();
    EXPECT_FALSE(Shown("Canvas/EnergyStorePanel"));
    EXPECT_TRUE(Shown("Canvas/NewGamePanel"));
}

}  // namespace
}  // namespace sl
