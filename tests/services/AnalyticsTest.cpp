/*
 * Tests the analytics helpers through what they leave behind: the events the simulated service
 * recorded and the lines in the log. A table runs the event methods with a working service, a
 * second service throws on each call to show that errors stop inside CustomAnalytics, and the last
 * test runs with no service at all. The consent test is separate and covers a cached static value.
 * The recorded list grows within a test, so checks rely on its length or on positions in it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ServicesTestSupport.h"
#include "services/CustomAnalytics.h"

namespace sl {
namespace {

using test::Str;

struct AnalyticsFacade : test::ServicesFixture {
    // The names the analytics list received, in order.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (auto& e : sdk::AnalyticsDumpList()) out.push_back(Str(e, "name"));
        return out;
    }
};

// Spaces in names become underscores: "Desert Run" and "4" end up as level_started_Desert_Run_4.
// The world is accepted but never becomes part of the event name.
TEST_F(AnalyticsFacade, NamesAndLogLines) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string sent;
        // The complete log expected after the call, in order. It is compared as a whole, so an
        // extra line fails too, and an empty list means that nothing may be logged.
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"design",
         [] { CustomAnalytics::logDesignEvent("level one done"); },
         "level_one_done",
         {"Analytics: level_one_done"}},
        {"design, no spaces",
         [] { CustomAnalytics::logDesignEvent("User_Restart53"); },
         "User_Restart53",
         {"Analytics: User_Restart53"}},
        {"started",
         [] { CustomAnalytics::logLevelStarted("Desert Run", "4"); },
         "level_started_Desert_Run_4",
         {"Analytics: level_started_Desert_Run_4", "Analytics: logLevelStarted:Desert_Run:4"}},
        {"started in a world",
         [] { CustomAnalytics::logLevelStarted("Big World", "Desert Run", "4"); },
         "level_started_Desert_Run_4",
         {"Analytics: level_started_Desert_Run_4"}},
        {"failed",
         [] { CustomAnalytics::logLevelFailed("Desert Run", "4"); },
         "level_failed_Desert_Run_4",
         {"Analytics: level_failed_Desert_Run_4"}},
        // The world goes into the second line as it was given.
        {"failed in a world",
         [] { CustomAnalytics::logLevelFailed("Big World", "Desert Run", "4"); },
         "level_failed_Desert_Run_4",
         {"Analytics: level_failed_Desert_Run_4", "Analytics: logLevelFailed:Big World:Desert_Run:4"}},
        {"completed",
         [] { CustomAnalytics::logLevelCompleted("Desert Run", "4"); },
         "level_completed_Desert_Run_4",
         {"Analytics: level_completed_Desert_Run_4"}},
        {"completed in a world",
         [] { CustomAnalytics::logLevelCompleted("W", "Desert Run", "4"); },
         "level_completed_Desert_Run_4",
         {"Analytics: level_completed_Desert_Run_4"}},
        {"spend",
         [] { CustomAnalytics::spent_virtual_currency("coins", 500); },
         "spend_virtual_currency",
         {}},
        {"earn", [] { CustomAnalytics::earn_virtual_currency("coins", 200); }, "earn_virtual_currency", {}},
        {"upgrade", [] { CustomAnalytics::upgrade_item("bike", "second bike"); }, "item_updrade", {}},
    };
    for (const Case& c : cases) {
        Log::Clear();
        // Clearing the log does not clear the recorded events, so the length is taken first and
        // each call must add exactly one.
        size_t before = sdk::AnalyticsDumpList().size();
        c.call();
        auto sent = Sent();
        ASSERT_EQ(sent.size(), before + 1) << c.what;
        EXPECT_EQ(sent.back(), c.sent) << c.what;
        EXPECT_EQ(Log::Lines(), c.lines) << c.what;
    }
    auto list = sdk::AnalyticsDumpList();
    // Positions follow the order of the table, counted from 0: spend is the ninth row and upgrade
    // the eleventh. Adding or moving a row above them means changing these indexes.
    const Value& spend = list[8];
    EXPECT_EQ(Str(spend, "parameter"), "coins");
    EXPECT_EQ(spend.find("value")->asNumber(), 500);
    const Value& upgrade = list[10];
    EXPECT_EQ(Str(upgrade, "parameter"), "bike");
    EXPECT_EQ(Str(upgrade, "value"), "second bike");
}

// The static field acts as a cache. At -1 it is read from PlayerPrefs and gives 0; 0 is still not
// above 1, so the next call reads again and finds 5. From then on the stored 1 is ignored.
TEST_F(AnalyticsFacade, ConsentValueIsReadWhileOneOrLess) {
    CustomAnalytics::ConsentValue = -1;
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 0);
    PlayerPrefs::SetInt("ConsentValue", 5);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 5);
    PlayerPrefs::SetInt("ConsentValue", 1);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 5) << "kept once above 1";
    // The field is static, so it is set back to make the next reader look at PlayerPrefs again.
    CustomAnalytics::ConsentValue = -1;
}

// A service that fails every call, as an outside one might.
class FailingAnalytics : public sdk::AnalyticsService {
  public:
    void LogEvent(const std::string&) override { throw std::runtime_error("service down"); }
    void LogEvent(const std::string&, const std::string&, int64_t) override {
        throw std::runtime_error("service down");
    }
    void LogEvent(const std::string&, const std::string&, const std::string&) override {
        throw std::logic_error("bad parameter");
    }
};

// Each of the ten calls must produce one error line and one recorded entry, and none may throw.
TEST_F(AnalyticsFacade, FailingServiceNeverReachesTheCaller) {
    sdk->SetAnalyticsBackend(std::make_unique<FailingAnalytics>());
    EXPECT_NO_THROW({
        CustomAnalytics::logDesignEvent("game paused");
        CustomAnalytics::logLevelStarted("a", "1");
        CustomAnalytics::logLevelStarted("w", "a", "1");
        CustomAnalytics::logLevelFailed("a", "1");
        CustomAnalytics::logLevelFailed("w", "a", "1");
        CustomAnalytics::logLevelCompleted("a", "1");
        CustomAnalytics::logLevelCompleted("w", "a", "1");
        CustomAnalytics::spent_virtual_currency("coins", 1);
        CustomAnalytics::earn_virtual_currency("coins", 1);
        CustomAnalytics::upgrade_item("bike", "x");
    });
    int errors = 0;
    for (auto& l : Log::Lines()) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        if (l.rfind("Analytics: Error in Analytics: ", 0) == 0) ++errors;
        EXPECT_NE(l, "Analytics: game_paused") << "the event line is not written when sending failed";
    }
    EXPECT_EQ(errors, 10);
    EXPECT_TRUE(Log::Contains("Analytics: Error in Analytics: service down"));
    EXPECT_TRUE(Log::Contains("Analytics: Error in Analytics: bad parameter"));
    // The dump still shows what was attempted, with the failure.
    auto list = sdk::AnalyticsDumpList();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(Str(list[0], "error"), "service down");
    engine.StepFrames(2);
}

// Having no service is not an error: the event line is still written and no error line appears.
// The log is cleared first so that lines from other tests cannot affect either check.
TEST(AnalyticsWithoutStandIns, EventsGoNowhereButStillLog) {
    Log::SetEcho(false);
    Log::Clear();
    Engine engine;
    CustomAnalytics::logDesignEvent("EnergyDroppedTo_0");
    EXPECT_TRUE(Log::Contains("Analytics: EnergyDroppedTo_0"));
    EXPECT_FALSE(Log::Contains("Error in Analytics"));
    EXPECT_TRUE(sdk::AnalyticsDumpList().empty());
    Log::SetEcho(true);
}

}  // namespace
}  // namespace sl
