// The table of known keys: which names it knows (numbered keys within their numbers only), and
// the values each may hold; the reads without bounds take their range from it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "TestSupport.h"
#include "energy/EnergyRules.h"
#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"
#include "state/StoredKeys.h"
#include "state/StoredValues.h"

namespace sl {
namespace {

TEST(StoredKeys, NumberedKeysAreKnownOnlyWithinTheirNumbers) {
    struct Case {
        const char* key;
        bool known;
    };
    // The cases sit on the edges of each range: star runs from 0 to 8, while ReTryingCountLevel
    // runs from 1 to 9. "star01" is refused because a number has one spelling only, and
    // 99999999999 does not fit 32 bits, so it must be rejected and not wrap into range. "bikes" is
    // a key of its own, not "bike" with a suffix.
    for (Case c : {Case{"coins", true},
                   Case{"star0", true},
                   Case{"star8", true},
                   Case{"star9", false},
                   Case{"star01", false},
                   Case{"star", false},
                   Case{"star-1", false},
                   Case{"bikes", true},
                   Case{"bike2", true},
                   Case{"bike3", false},
                   Case{"ReTryingCountLevel9", true},
                   Case{"ReTryingCountLevel0", false},
                   Case{"GhostTrack1", true},
                   Case{"GhostTrack10", false},
                   Case{"UnclockAnimationPlayed0", true},
                   Case{"Coins", false},
                   Case{"", false},
                   Case{"LevelPlayed99999999999", false},
                   Case{"TouchXthrottle", true},
                   Case{"TouchSizeNosButton", true},
                   Case{"TouchXsteering", false},
                   Case{"TouchX", false},
                   Case{"LargeText", true}})
        EXPECT_EQ(FindStoredKey(c.key) != nullptr, c.known) << c.key;
    EXPECT_EQ(FindStoredKey(GameConstants::RetryKey(3)), FindStoredKey("ReTryingCountLevel3"));
}

TEST(StoredKeys, ValuesAreCheckedForTypeAndRange) {
    struct Case {
        const char* key;
        StoreValue value;
        const char* problem;  // empty: accepted
    };
    // Types are not converted: 5.0f is refused for coins although it is whole. NaN needs its own
    // care, since it compares false with both bounds and would slip past a plain "below or above"
    // test. Flags such as control are kept as text, and LastPlayedTime is padded with zeros to 16
    // digits. Touch keys differ by kind: 1.5 is too much for a position, yet 1.6 is a valid size.
    const Case cases[] = {
        {"star3", int32_t(3), ""},
        {"star3", int32_t(4), "is 4, outside 0 to 3"},
        {"star3", int32_t(-1), "is -1, outside 0 to 3"},
        {"coins", std::string("lots"), "is a string; the game keeps an int here"},
        {"coins", 5.0f, "is a float; the game keeps an int here"},
        {"coins", int32_t(2147483647), ""},
        {"UnlockedLevel", int32_t(0), "is 0, outside 1 to 9"},
        {"CurrentEnergy", 110.0f, ""},
        {"CurrentEnergy", std::nanf(""), "is nan, outside 0 to 110"},
        {"TimeSpent", FLT_MAX, ""},
        {"control", std::string("true"), ""},
        {"control", std::string("yes"), "is not \"true\" or \"false\""},
        {"LastPlayedTime", std::string("0000063871234567"), ""},
        {"LastPlayedTime", std::string("12:30"), "is not a whole number of seconds, 16 digits"},
        {"GhostTrack2", std::string("not a track"), "is not a ghost track"},
        {"TouchYleft", 1.5f, "is 1.5, outside 0 to 1"},
        {"TouchSizeleft", 1.6f, ""},
    };
    for (const Case& c : cases) {
        const StoredKey* k = FindStoredKey(c.key);
        // The entry is dereferenced next, so an unknown key has to stop the test here.
        ASSERT_NE(k, nullptr) << c.key;
        // The whole message is compared, so rewording one in CheckStoredValue means changing it
        // here as well.
        EXPECT_EQ(CheckStoredValue(*k, c.value), c.problem) << c.key;
    }
}

using StoredKeyReads = test::EngineFixture;

// Values outside the table's range are brought to the nearest bound on reading: 9 stars become 3,
// and -40 coins become 0.
TEST_F(StoredKeyReads, TakeTheirRangeFromTheTable) {
    PlayerPrefs::SetInt("star2", 9);
    PlayerPrefs::SetInt("coins", -40);
    PlayerPrefs::SetFloat("CurrentEnergy", 500);
    EXPECT_EQ(stored::ReadInt("star2", 0), 3);
    EXPECT_EQ(stored::ReadInt("coins", 0), 0);
    // The table allows 1 to 9 here, yet the default of 0 comes back unchanged. The overload that
    // is given explicit bounds does clamp its default.
    EXPECT_EQ(stored::ReadInt("UnlockedLevel", 0), 0) << "an absent key gives its default as it is";
    EXPECT_EQ(stored::ReadFloat("CurrentEnergy", 100), energy::kMaxStoredEnergy);
    EXPECT_EQ(FindStoredKey("CurrentEnergy")->hi, energy::kMaxStoredEnergy)
        << "the meter's limit and the table agree";
}

}  // namespace
}  // namespace sl
