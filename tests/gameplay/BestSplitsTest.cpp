// The stored splits of a best run: what is written reads back, and anything damaged, cut
// short, of another version or out of order is refused whole; and the split labels.
#include <gtest/gtest.h>

#include "gameplay/BestSplits.h"
#include "gameplay/PracticeRun.h"

namespace sl {
namespace {

// Runs splits through ToText and FromText, feeds FromText spoiled texts, and checks section
// lengths and labels, all without a scene. Two of the tests build on this one sample, and several
// spoiled texts are cut or altered from its own text, so they stay in step with the format ToText
// writes.
BestSplits Sample() {
    BestSplits s;
    s.finishMs = 31600;
    s.checkpointMs = {11153, 20489};
    return s;
}

TEST(BestSplitsTest, ReadsBackWhatItWrites) {
    // No checkpoints at all, and a checkpoint at the very millisecond of the finish, are both
    // valid and must survive.
    for (BestSplits s : {Sample(), BestSplits{29250, {}}, BestSplits{4000, {4000}}}) {
        BestSplits back;
        std::string error;
        ASSERT_TRUE(BestSplits::FromText(s.ToText(), back, error)) << s.ToText() << ": " << error;
        EXPECT_EQ(back.finishMs, s.finishMs);
        EXPECT_EQ(back.checkpointMs, s.checkpointMs);
    }
    BestSplits s = Sample();
    // Two checkpoints make three sections, each the gap to the time before it: 20489 - 11153 =
    // 9336 ms, 31600 - 20489 = 11111 ms.
    ASSERT_EQ(s.sections(), 3u);
    EXPECT_FLOAT_EQ(s.Section(0), 11.153f);
    EXPECT_FLOAT_EQ(s.Section(1), 9.336f);
    EXPECT_FLOAT_EQ(s.Section(2), 11.111f);
    EXPECT_EQ(BestSplits::Millis(31.6f), 31600);
}

TEST(BestSplitsTest, RefusesDamagedValuesWhole) {
    std::string good = Sample().ToText();
    std::string flipped = good;
    flipped[good.find("11153")] = '2';  // a digit changed: the checksum no longer fits
    // The checksum is left as it was, so this expects the version to be reported ahead of the
    // checksum.
    std::string v2 = "2" + good.substr(1);
    // ToText writes these impossible times with a fitting checksum, which lets FromText get as far
    // as its order checks.
    BestSplits backwards{31600, {20489, 11153}};
    BestSplits late{20000, {11153, 20489}};
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty", "", "not a splits value"},
        {"foreign", "garbage", "not a splits value"},
        {"unknown version", v2, "unknown version 2"},
        {"cut short", good.substr(0, good.rfind(';')), "cut short"},
        {"last digit missing", good.substr(0, good.size() - 1), "damaged (checksum)"},
        {"a digit changed", flipped, "damaged (checksum)"},
        {"a field too many", good + ";0", "too many fields"},
        {"checkpoints out of order", backwards.ToText(), "bad checkpoint times"},
        {"a checkpoint after the finish", late.ToText(), "a checkpoint after the finish"},
        {"a sign", "1;-5;;00000000", "damaged (checksum)"},
    };
    for (const Case& c : cases) {
        // Starts filled, so the empty result below shows that a refusal clears the output.
        BestSplits out = Sample();
        std::string error;
        EXPECT_FALSE(BestSplits::FromText(c.text, out, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(out.finishMs, 0) << c.what << ": nothing of it is kept";
        EXPECT_TRUE(out.checkpointMs.empty()) << c.what;
    }
}

// Both figures are rounded to tenths before subtracting: 8.44 and 8.06 give 8.4 - 8.1 = +0.3,
// where the exact difference would round to +0.4. A negative best means there is none, and the
// comparison is left out.
TEST(BestSplitsTest, SplitLabels) {
    struct Case {
        size_t section, count;
        float seconds, best;
        const char* text;
    } cases[] = {
        {1, 3, 10.44f, 9.336f, "1 to 2: 10.4 s (best 9.3 s, +1.1)"},
        {2, 3, 11.06f, 11.111f, "2 to finish: 11.1 s (best 11.1 s, level)"},
        {0, 2, 12.0f, 13.27f, "Start to 1: 12.0 s (best 13.3 s, -1.3)"},
        // the difference is that of the two figures shown, not of the exact times
        {0, 1, 8.44f, 8.06f, "Start to finish: 8.4 s (best 8.1 s, +0.3)"},
        {1, 2, 16.8f, -1.0f, "1 to finish: 16.8 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PracticeRun::SplitText(c.section, c.count, c.seconds, c.best), c.text);
}

}  // namespace
}  // namespace sl
