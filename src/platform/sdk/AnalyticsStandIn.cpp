/*
 * Queues events in memory and writes the queue to SQLite in one transaction per Flush, so logging
 * an event does no disk work itself. The LogEvent overloads stamp the times and hand over to Add;
 * Flush opens the file when it first has something to write, inserts the queue in order and clears
 * it only after the commit. The session number is taken once at opening and marks the rows this
 * object writes. The listing command shares none of that state: it opens the file read-only on its
 * own and prints the rows as text.
 */
#include "platform/sdk/AnalyticsStandIn.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <ostream>

#include "platform/core/LogFormat.h"
#include "platform/core/Time.h"

namespace sl::sdk {
namespace fs = std::filesystem;

namespace {

// RunAnalyticsCommand spells this name out itself, so the two must change together.
constexpr const char* kFileName = "analytics.db";
// param_value has no declared type, so SQLite keeps an integer as an integer and text as text; the
// listing chooses its format by that. An existing table is left as it is, so a new column here
// would not reach old files.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS events ("
    "id INTEGER PRIMARY KEY, session INTEGER NOT NULL, wall_time TEXT NOT NULL, "
    "run_time REAL NOT NULL, name TEXT NOT NULL, param_name TEXT, param_value)";
// The numbers match the bind calls in Flush. ?5 and ?6 stay unbound, and so NULL, for an event
// without a parameter.
constexpr const char* kInsert =
    "INSERT INTO events (session, wall_time, run_time, name, param_name, param_value) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// A flush that keeps failing must not grow without end.
constexpr size_t kMaxPending = 5000;

// UTC with milliseconds, both from one clock reading. A count ending in 45 ms gives ".045Z"; the
// padding keeps the text at 24 characters, so it also sorts by time.
std::string WallTimeNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return fmt::format("{}.{:03}Z", buf, int(ms));
}

// SQLite opening a FIFO waits for a writer for ever (and a device is no database): only a
// regular file, or a link to one, is opened; its log and shared memory too. stat does not
// block. Returns what is wrong, or nothing (also when the file is absent).
std::string NotRegular(const std::string& path) {
    for (std::string suffix : {"", "-wal", "-shm"}) {
        struct stat st;
        if (::stat((path + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return path + suffix + " is not a regular file";
    }
    return {};
}

}  // namespace

// Control characters in names would break the listing's lines.
std::string Printable(std::string s) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would turn into spaces.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return s;
}

// Owns the connection and its insert statement, so each early return in EnsureOpen releases
// whatever had been opened by then.
struct AnalyticsStandIn::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    ~Db() {
        sqlite3_finalize(insert);
        if (db) sqlite3_close_v2(db);
    }
    // SQLite leaves the handle null only when it had no memory for one; after other failed opens
    // the handle still carries the message.
    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

// An empty path_ is the "write nothing" mark that Add and EnsureOpen test.
AnalyticsStandIn::AnalyticsStandIn(std::string dataDir) : dataDir_(std::move(dataDir)) {
    if (!dataDir_.empty()) path_ = (fs::path(dataDir_) / kFileName).string();
}

AnalyticsStandIn::~AnalyticsStandIn() {
    Flush();
}

bool AnalyticsStandIn::writing() const {
    return db_ != nullptr;
}

// Tries once per object: after a failure openTried_ makes later calls return false at once, so the
// warning is not repeated every frame.
bool AnalyticsStandIn::EnsureOpen() {
    if (db_) return true;
    if (openTried_ || path_.empty()) return false;
    openTried_ = true;
    if (std::string bad = NotRegular(path_); !bad.empty()) {
        Log::Warningf("analytics: cannot open {} ({}); events are not written", path_, bad);
        return false;
    }
    // Kept local until the end, so a non-null db_ means that the table, the session number and the
    // insert statement are all ready.
    auto db = std::make_unique<Db>();
    std::error_code ec;
    // The error is not looked at: if the folder is missing, the open below fails and reports it.
    fs::create_directories(dataDir_, ec);
    int rc = sqlite3_open_v2(path_.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const char* what) {
        Log::Warningf("analytics: cannot open {} ({}: {}); events are not written", path_, what, db->Error());
        return false;
    };
    if (rc != SQLITE_OK) return fail("open");
    // Opening may wait up to a second for a lock, since it happens once.
    sqlite3_busy_timeout(db->db, 1000);
    if (sqlite3_exec(db->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("journal");
    // In WAL mode this spares a disk sync at each commit; a power cut may lose the last commits
    // but does not corrupt the file.
    sqlite3_exec(db->db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db->db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("schema");
    sqlite3_stmt* q = nullptr;
    // An empty table gives 0 + 1 = 1; a highest session of 7 gives 8. A run that writes no row
    // uses up no number.
    if (sqlite3_prepare_v2(db->db, "SELECT COALESCE(MAX(session), 0) + 1 FROM events", -1, &q, nullptr) !=
        SQLITE_OK)
        return fail("session");
    session_ = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : 1;
    sqlite3_finalize(q);
    if (sqlite3_prepare_v3(db->db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &db->insert, nullptr) != SQLITE_OK)
        return fail("insert");
    // The frame's write must not wait on another reader's lock; it retries next frame.
    sqlite3_busy_timeout(db->db, 0);
    db_ = std::move(db);
    return true;
}

void AnalyticsStandIn::Add(Pending p) {
    if (path_.empty()) return;
    // When full, the oldest event makes room, so the newest 5000 are kept.
    if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
    pending_.push_back(std::move(p));
}

void AnalyticsStandIn::LogEvent(const std::string& name) {
    // Times are taken here, not in Flush, so an event that waits through failed flushes keeps its
    // own moment.
    Add({WallTimeNow(), Time::unscaledTimeAsDouble, name, {}, {}});
}

void AnalyticsStandIn::LogEvent(const std::string& name, const std::string& parameter, int64_t value) {
    Add({WallTimeNow(), Time::unscaledTimeAsDouble, name, parameter, value});
}

void AnalyticsStandIn::LogEvent(const std::string& name, const std::string& parameter,
                                const std::string& value) {
    Add({WallTimeNow(), Time::unscaledTimeAsDouble, name, parameter, value});
}

// All or nothing: any failure rolls back and keeps the whole queue for the next call, so no event
// is written twice.
void AnalyticsStandIn::Flush() {
    if (pending_.empty() || !EnsureOpen()) return;
    sqlite3* db = db_->db;
    sqlite3_stmt* st = db_->insert;
    auto failed = [&](const char* what) {
        // Read before the rollback, which would replace the connection's message.
        std::string why = db_->Error();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!failing_) Log::Warningf("analytics: writing {} failed ({}: {}); will retry", path_, what, why);
        failing_ = true;
    };
    // Takes the write lock at once, so a locked database is noticed here and not halfway through
    // the rows.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("begin");
    for (const Pending& p : pending_) {
        sqlite3_reset(st);
        // A reset alone keeps old bindings: a bare event after one with level=3 would be stored
        // with level=3 too.
        sqlite3_clear_bindings(st);
        sqlite3_bind_int64(st, 1, session_);
        sqlite3_bind_text(st, 2, p.wallTime.c_str(), int(p.wallTime.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, p.runTime);
        sqlite3_bind_text(st, 4, p.name.c_str(), int(p.name.size()), SQLITE_TRANSIENT);
        if (!p.parameter.empty()) {
            sqlite3_bind_text(st, 5, p.parameter.c_str(), int(p.parameter.size()), SQLITE_TRANSIENT);
            if (auto* i = std::get_if<int64_t>(&p.value))
                sqlite3_bind_int64(st, 6, *i);
            else if (auto* s = std::get_if<std::string>(&p.value))
                sqlite3_bind_text(st, 6, s->c_str(), int(s->size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_reset(st);
            return failed("insert");
        }
    }
    sqlite3_reset(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("commit");
    pending_.clear();
    failing_ = false;
}

}  // namespace sl::sdk

namespace sl {

int RunAnalyticsCommand(const std::string& dataDir, std::ostream& out) {
    std::string path = (std::filesystem::path(dataDir) / "analytics.db").string();
    struct stat st;
    // Only a missing file counts as "nothing recorded"; other stat errors go on to the open, which
    // reports them.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        out << "No analytics events recorded in " << dataDir << ".\n";
        return 0;
    }
    if (std::string bad = sdk::NotRegular(path); !bad.empty()) {
        out << "analytics: cannot read " << path << " (" << bad << ")\n";
        return 1;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto fail = [&](const char* what) {
        out << "analytics: cannot read " << path << " (" << what << ": "
            << (db ? sqlite3_errmsg(db) : "out of memory") << ")\n";
        sqlite3_close_v2(db);
        return 1;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "SELECT id, session, wall_time, run_time, name, param_name, param_value "
                            "FROM events ORDER BY id",
                            -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        // A file made before any event was written has no table yet.
        if (std::string(sqlite3_errmsg(db)).find("no such table") != std::string::npos) {
            sqlite3_close_v2(db);
            out << "No analytics events recorded in " << dataDir << ".\n";
            return 0;
        }
        return fail("query");
    }
    // Collected before printing, because the heading needs the count and a read that fails midway
    // should print only the error.
    std::vector<std::string> lines;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(q, col);
            return t ? sdk::Printable(reinterpret_cast<const char*>(t)) : std::string();
        };
        std::string line =
            fmt::format("{:>6}  session {:<3} {}  {:>10.3f}s  {}", sqlite3_column_int64(q, 0),
                        sqlite3_column_int64(q, 1), text(2), sqlite3_column_double(q, 3), text(4));
        if (sqlite3_column_type(q, 5) != SQLITE_NULL) {
            // An integer prints as level=3, text as level="3", so the two stay distinct.
            if (sqlite3_column_type(q, 6) == SQLITE_INTEGER)
                line += fmt::format("  {}={}", text(5), sqlite3_column_int64(q, 6));
            else
                line += fmt::format("  {}=\"{}\"", text(5), text(6));
        }
        lines.push_back(std::move(line));
    }
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) return fail("read");
    sqlite3_close_v2(db);
    if (lines.empty()) {
        out << "No analytics events recorded in " << dataDir << ".\n";
        return 0;
    }
    out << lines.size() << " analytics event" << (lines.size() == 1 ? "" : "s") << " in " << path << ":\n";
    // Widths follow the rows: "session " plus 3 makes 11, the time is 24, and 10 digits plus "s"
    // make 11.
    out << fmt::format("{:>6}  {:<11} {:<24}  {:>11}  {}\n", "#", "session", "wall time (UTC)", "run time",
                       "event");
    for (auto& l : lines) out << l << "\n";
    return 0;
}

}  // namespace sl
