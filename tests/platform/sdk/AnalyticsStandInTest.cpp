/*
 * Checks that analytics events logged through the SDK system end up in an SQLite file in the data
 * folder, and that the listing command can read them back. Events are held in memory, written when
 * a frame ends or the engine is destroyed, and grouped under a session number that rises with each
 * start. The tests read the file with their own SQLite connection, so they do not depend on the
 * code that wrote it. The rest covers folders that are empty, damaged, blocked by a FIFO or not
 * given at all, where the game must keep running.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "../../services/ServicesTestSupport.h"
#include "platform/sdk/AnalyticsStandIn.h"

namespace sl {
namespace {

struct Row {
    int64_t session;
    std::string name, parameter, value;
    // Lets whole lists of rows be compared in one check.
    bool operator==(const Row&) const = default;
};

// Opens read-only, so a missing file is an error and is not created. If the statement cannot be
// prepared, q stays null, the loop is skipped and an empty list comes back along with the failed
// check. Ordering by id gives the rows in the order they were written.
std::vector<Row> ReadRows(const std::string& path) {
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT session, name, param_name, param_value FROM events ORDER BY id",
                                 -1, &q, nullptr),
              SQLITE_OK);
    while (q && sqlite3_step(q) == SQLITE_ROW) {
        auto text = [&](int c) {
            auto* t = sqlite3_column_text(q, c);
            // SQL NULL becomes a visible marker, which keeps an event logged without a parameter
            // apart from one with an empty text.
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("<null>");
        };
        rows.push_back({sqlite3_column_int64(q, 0), text(1), text(2), text(3)});
    }
    sqlite3_finalize(q);
    sqlite3_close_v2(db);
    return rows;
}

EngineOptions WithData(const std::string& dir) {
    EngineOptions o;
    o.dataDir = dir;
    return o;
}

// Log echo is switched off for the test and restored in the destructor, which runs even when an
// assertion ends the test early.
struct AnalyticsStandInRuns : ::testing::Test {
    AnalyticsStandInRuns() { Log::SetEcho(false); }
    ~AnalyticsStandInRuns() override { Log::SetEcho(true); }
    test::TempDir dir;
    std::string file() const { return dir.file("analytics.db"); }
};

TEST_F(AnalyticsStandInRuns, EventsGoBesideTheStoreOncePerFrame) {
    // Would end a quoted string and drop the table if it were pasted into the SQL; it has to come
    // back unchanged as an event name.
    const std::string tricky = "x'); DROP TABLE events; --";
    {
        // Each block is one run of the program: the engine is destroyed at the closing brace, and
        // the next one opens the same folder as a new start.
        Engine engine(WithData(dir.str()));
        auto* sys = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>()));
        sdk::Analytics().LogEvent("User_Started_1");
        sdk::Analytics().LogEvent("spend_virtual_currency", "coins", int64_t(500));
        sdk::Analytics().LogEvent(tricky, "name", "it's \"quoted\"");
        EXPECT_EQ(sys->analyticsStandIn()->pending(), 3u) << "held until the end of the frame";
        engine.Step();
        EXPECT_EQ(sys->analyticsStandIn()->pending(), 0u);
        EXPECT_EQ(sys->analyticsStandIn()->path(), file());
        EXPECT_EQ(std::filesystem::path(file()).parent_path(),
                  std::filesystem::path(engine.store().Path()).parent_path());
        // The engine is still running here, so the rows must already be visible to a second
        // connection after one frame, not only after shutdown. The number 500 is read back as
        // text.
        EXPECT_EQ(ReadRows(file()), (std::vector<Row>{{1, "User_Started_1", "<null>", "<null>"},
                                                      {1, "spend_virtual_currency", "coins", "500"},
                                                      {1, tricky, "name", "it's \"quoted\""}}))
            << "stored as given: bound, never spliced into the statement";
    }
    {
        Engine engine(WithData(dir.str()));
        engine.AddSystem(std::make_unique<sdk::SdkSystem>());
        sdk::Analytics().LogEvent("RateUs_Canceled");
        // Left unflushed: the system writes what is pending when the program ends.
    }
    auto rows = ReadRows(file());
    // Three rows from the first run and one from the second: a new start adds to the file and does
    // not replace it.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3], (Row{2, "RateUs_Canceled", "<null>", "<null>"})) << "a new session per start";

    std::ostringstream out;
    EXPECT_EQ(RunAnalyticsCommand(dir.str(), out), 0);
    std::string listing = out.str();
    EXPECT_NE(listing.find("4 analytics events in " + file()), std::string::npos) << listing;
    EXPECT_NE(listing.find("User_Started_1"), std::string::npos);
    EXPECT_NE(listing.find("spend_virtual_currency  coins=500"), std::string::npos) << listing;
    EXPECT_NE(listing.find("RateUs_Canceled"), std::string::npos);
    EXPECT_NE(listing.find("session 2"), std::string::npos);
}

TEST_F(AnalyticsStandInRuns, CommandOnEmptyAndDamagedFolders) {
    std::ostringstream none;
    // Having nothing recorded is not an error, so the command returns 0; the damaged file below
    // returns 1.
    EXPECT_EQ(RunAnalyticsCommand(dir.str(), none), 0);
    EXPECT_EQ(none.str(), "No analytics events recorded in " + dir.str() + ".\n");

    dir.Write("analytics.db", "this is not a database, just some text that is long enough to be read");
    std::ostringstream bad;
    EXPECT_EQ(RunAnalyticsCommand(dir.str(), bad), 1);
    EXPECT_NE(bad.str().find("cannot read"), std::string::npos) << bad.str();

    // The game goes on when its file is damaged; only the log says so.
    Log::Clear();
    Engine engine(WithData(dir.str()));
    engine.AddSystem(std::make_unique<sdk::SdkSystem>());
    EXPECT_NO_THROW({
        sdk::Analytics().LogEvent("game_paused");
        engine.StepFrames(3);
    });
    EXPECT_TRUE(Log::Contains("analytics:"));
    // The dump does not depend on the file, so the event is listed although it could not be
    // stored.
    EXPECT_EQ(sdk::AnalyticsDumpList().size(), 1u) << "the dump still lists it";
}

// A FIFO where the file or its log should be would hold SQLite's open for ever: the listing
// refuses it at once, and the game goes on without writing events.
TEST_F(AnalyticsStandInRuns, NonRegularFilesAreRefusedNotOpened) {
    alarm(60);  // a hang fails this test instead of stalling the run
    for (std::string name : {"analytics.db", "analytics.db-wal"}) {
        SCOPED_TRACE(name);
        test::TempDir folder;
        // The "-wal" case needs a real database first, so that the refusal comes from the log
        // beside it and not from a missing main file. That engine is gone before the FIFO is put
        // in place.
        if (name != "analytics.db") {
            Engine engine(WithData(folder.str()));
            engine.AddSystem(std::make_unique<sdk::SdkSystem>());
            sdk::Analytics().LogEvent("User_Started_1");
            engine.Step();
        }
        // Clears the name so that mkfifo can succeed; removing a file that is not there is no
        // error.
        std::filesystem::remove(folder.file(name));
        ASSERT_EQ(mkfifo(folder.file(name).c_str(), 0644), 0);
        std::ostringstream out;
        EXPECT_EQ(RunAnalyticsCommand(folder.str(), out), 1);
        EXPECT_NE(out.str().find(folder.file(name) + " is not a regular file"), std::string::npos)
            << out.str();

        Log::Clear();
        Engine engine(WithData(folder.str()));
        auto* sys = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>()));
        sdk::Analytics().LogEvent("game_paused");
        engine.StepFrames(2);
        EXPECT_FALSE(sys->analyticsStandIn()->writing());
        EXPECT_TRUE(Log::Contains("is not a regular file"));
    }
    // Cancels the pending alarm, which would otherwise end the process during a later test.
    alarm(0);
}

TEST_F(AnalyticsStandInRuns, WithoutADataFolderNothingIsWritten) {
    Engine engine;
    auto* sys = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>()));
    sdk::Analytics().LogEvent("EnergyDroppedTo_0");
    engine.StepFrames(2);
    EXPECT_TRUE(sys->analyticsStandIn()->path().empty());
    EXPECT_FALSE(sys->analyticsStandIn()->writing());
    EXPECT_EQ(sdk::AnalyticsDumpList().size(), 1u);
}

}  // namespace
}  // namespace sl
