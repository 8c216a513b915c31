// Stored numbers into their range and counters that stop at their limit, at the extremes
// of their types (the sanitizer build reports any overflow here).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "TestSupport.h"
#include "platform/store/SettingsStore.h"
#include "state/StoredValues.h"

namespace sl {
namespace {

constexpr int kMax = std::numeric_limits<int32_t>::max();
constexpr int kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

TEST(StoredValues, SaturatingArithmeticAtTheLimits) {
    struct Add {
        int a;
        int64_t b;
        int lo, hi, sum;
    };
    // The first sum lands 184 above kMax and is cut to it; 7 - 500 gives -493, which the lower
    // bound raises to 0. With kMax64 or kMin64 the sum can overflow even 64 bits, so widening
    // before a plain addition is not enough.
    for (Add c : {Add{kMax - 100, 284, kMin, kMax, kMax}, Add{kMin, -1, kMin, kMax, kMin},
                  Add{kMax, kMax64, 0, kMax, kMax}, Add{kMin, kMin64, kMin, kMax, kMin},
                  Add{kMin, kMax64, kMin, kMax, kMax}, Add{-5, 200, 0, kMax, 195}, Add{7, -500, 0, kMax, 0}})
        EXPECT_EQ(stored::SaturatingAdd(c.a, c.b, c.lo, c.hi), c.sum) << c.a << " + " << c.b;

    struct Sub {
        int64_t a, b, out;
    };
    // kMin64 has no positive counterpart in 64 bits, so a - b cannot be worked out as a + (-b).
    // The case -1 - kMax64 is exactly kMin64 and needs no cutting.
    for (Sub c : {Sub{63915912000, kMin64, kMax64}, Sub{kMin64, 1, kMin64}, Sub{-1, kMax64, kMin64},
                  Sub{0, kMin64, kMax64}, Sub{10, 3, 7}})
        EXPECT_EQ(stored::SaturatingSub(c.a, c.b), c.out) << c.a << " - " << c.b;
    EXPECT_EQ(stored::SaturatingAdd64(kMax64 - 1, 5), kMax64);
    EXPECT_EQ(stored::SaturatingAdd64(kMin64 + 1, -5), kMin64);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN has no nearest bound, so the fourth argument is returned; the infinities go to the bound
    // on their side.
    EXPECT_EQ(stored::Clamp(nan, 0, 110, 100), 100);
    EXPECT_EQ(stored::Clamp(inf, 0, 110, 100), 110);
    EXPECT_EQ(stored::Clamp(-inf, 0, 110, 100), 0);
}

using StoredCounters = test::EngineFixture;

TEST_F(StoredCounters, StopAtTheirLimit) {
    const float fmax = std::numeric_limits<float>::max();
    PlayerPrefs::SetInt("coins", kMax - 10);
    EXPECT_EQ(stored::AddToCounter("coins", 284), kMax);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), kMax);
    // The stored balance is raised to 0 before the addition. Adding 200 to kMin first would stay
    // negative and end at 0.
    PlayerPrefs::SetInt("coins", kMin);
    EXPECT_EQ(stored::AddToCounter("coins", 200), 200) << "a balance below nothing counts from nothing";
    EXPECT_EQ(stored::AddToCounter("ReTryingCountLevel1", 1, 1, 1), 2)
        << "absent: the default, then one more";

    PlayerPrefs::SetFloat("TimeSpent", fmax);
    EXPECT_EQ(stored::AddToTotal("TimeSpent", 30), fmax);
    PlayerPrefs::SetFloat("TimeSpent", std::numeric_limits<float>::quiet_NaN());
    // A stored NaN counts as 0; otherwise each later sum would be NaN too.
    EXPECT_EQ(stored::AddToTotal("TimeSpent", 30), 30);

    PlayerPrefs::SetInt("UnlockedLevel", -5);
    EXPECT_EQ(stored::ReadInt("UnlockedLevel", 1, 1, 9), 1);
    EXPECT_EQ(stored::ReadInt("absent", 0, 1, 9), 1) << "the default is held in range too";
}

}  // namespace
}  // namespace sl
