/*
 * Keeps settings in memory and mirrors them to one SQLite table. Getters and setters work on
 * Impl's map; setters also note the touched keys in `pending`, and Commit writes those rows in one
 * transaction, keeping them for the next try if it fails. OpenFolder settles whether the store may
 * write, may just read or lives in memory, and Close makes the last commit and reports what was
 * not saved. PlayerPrefs forwards to the current store, or to an in-memory fallback when none is
 * set.
 */
#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/LogFormat.h"
#include "platform/store/StoreFolder.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"
// In the browser the files live in memory and become durable only when the page copies them to
// IndexedDB after a commit (web::StoreChanged): a rollback journal emptied on commit leaves one
// small file to copy, and syncing to memory would buy nothing. WAL would also copy its shared
// memory file, and its log could be saved half-checkpointed.
#define SL_STORE_JOURNAL "TRUNCATE"
#define SL_STORE_SYNC "OFF"
#else
#define SL_STORE_JOURNAL "WAL"
#define SL_STORE_SYNC "NORMAL"
#endif

namespace sl {
namespace fs = std::filesystem;
using namespace store_folder;

namespace {

// Type tags in the `type` column. Fixed forever: they are what old files hold.
constexpr int kTagInt = 1;
constexpr int kTagFloat = 2;
constexpr int kTagString = 3;

constexpr const char* kFileName = "settings.db";
#ifdef __EMSCRIPTEN__
// Lower case, since TryOpen compares SQLite's answer exactly.
constexpr const char* kJournalAnswer = "truncate";  // what the pragma answers
#else
constexpr const char* kJournalAnswer = "wal";
#endif
// CheckShape compares an existing table with these columns, so the two must change together:
// otherwise a store made here would be judged damaged the next time it is opened. `value` has no
// declared type, so SQLite keeps each value in the class it was bound with.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

// The per-frame commit must not stall the frame on another process's lock: it fails
// at once and the changes wait for the next frame. Opening and closing may wait.
constexpr int kFrameBusyMs = 0;
constexpr int kOpenCloseBusyMs = 2000;

// Returns the pointer by reference so callers can assign it. Null means that no store was set and
// PlayerPrefs uses its fallback.
SettingsStore*& CurrentSlot() {
    static SettingsStore* current = nullptr;
    return current;
}

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, SQLITE_CORRUPT. Without the mask, TryOpen's extended codes would not be recognised
// as damage.
bool IsCorruptionCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Keeps a message to one log line: at most 200 bytes plus the dots, with line breaks turned into
// spaces.
std::string Shorten(std::string s) {
    constexpr size_t kMax = 200;
    if (s.size() > kMax) s = s.substr(0, kMax) + "...";
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// Values of different types are never the same, so replacing int 1 with float 1.0 counts as a
// change and rewrites the row's type tag.
bool SameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    // Floats compare by bits, so 0.0 vs -0.0 is a change and NaN is not.
    if (auto* fa = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

// Why opening failed: a damaged file is moved aside; anything else (locks, permissions,
// I/O) leaves the file alone, since it may be fine the next time.
enum class OpenResult { Ok, Damaged, Failed };

}  // namespace

// The state of one store. It has no destructor, so whoever creates one must call CloseDb, and
// Unlock if it took the folder's lock.
struct SettingsStore::Impl {
    // Null for an in-memory store and after a failed open; CommitPending takes null to mean that
    // there is nothing to write to.
    sqlite3* db = nullptr;
    // These six are prepared at the end of a writable TryOpen and stay null on a read-only
    // connection.
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    std::string path;
    std::string dir;
    bool open = false;
    StoreAccess access = StoreAccess::Closed;
    bool fromFolder = false;  // Open, not OpenInMemory: changes are meant to persist
    std::string notice;
    std::string reason;  // the notice without what follows from it, for the unsaved report
    int lockFd = -1;
    std::map<std::string, StoreValue> values;
    // Keys whose row must follow the map at the next commit: present means upsert,
    // absent means delete.
    std::set<std::string> pending;
    // Every row is to be deleted before `pending` is applied, so keys set after a DeleteAll
    // survive it.
    bool clearAll = false;

    // A failing disk fails every frame; log the first failure of a run and changes of
    // reason, not sixty lines a second.
    int failedCommits = 0;
    std::string lastCommitError;

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Drops the values and the commit state but leaves path, access and reason, which `unusable`
    // in OpenFolder still needs for its message and for Close.
    void Reset() {
        values.clear();
        pending.clear();
        clearAll = false;
        failedCommits = 0;
        lastCommitError.clear();
    }

    void Unlock() {
        if (lockFd >= 0) ::close(lockFd);  // closing the last descriptor releases the lock
        lockFd = -1;
    }

    // Statements are finalized first: sqlite3_close_v2 would otherwise keep the connection, and
    // its file, open until the last of them is gone. Finalizing a null does nothing, so this also
    // works after a partial TryOpen and when called twice.
    void CloseDb() {
        for (sqlite3_stmt** s : {&upsert, &erase, &eraseAll, &begin, &commit, &rollback}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Runs one statement of fixed text that returns no rows we need.
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // The persistent flag tells SQLite that the statement will be kept for a long time, as these
    // are until CloseDb.
    int Prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    }

    // Reads the message from the connection, so it must run before CloseDb. The result decides the
    // file's fate: OpenFolder moves a Damaged one aside and leaves a Failed one where it is.
    OpenResult Fail(int rc, const std::string& what, std::string& why) {
        why = what + ": " + Shorten(Error());
        return IsCorruptionCode(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }

    // readOnly: a connection that cannot write, opened immutable when it would otherwise
    // have to make SQLite's log files (a folder that cannot be written).
    OpenResult TryOpen(bool readOnly, bool immutable, std::string& why);
    OpenResult CheckIntegrity(std::string& why);
    OpenResult CheckShape(bool& exists, std::string& why);
    OpenResult Load(std::string& why);
    bool WritePending(std::string& why);
};

// A sound file gives the single row "ok"; otherwise the rows describe problems, and the first is
// enough for the message. A step that yields no row is judged by its error code, so a lock or an
// I/O error is not mistaken for damage.
OpenResult SettingsStore::Impl::CheckIntegrity(std::string& why) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "cannot read it", why);
    rc = sqlite3_step(s);
    std::string first;
    if (rc == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        first = t ? t : "";
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return Fail(rc, "cannot read it", why);
    if (first != "ok") {
        why = "integrity check failed: " + Shorten(first);
        return OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

// Leaves `exists` false and returns Ok when there is no "prefs" at all, as in a new file; TryOpen
// then creates the table if it may write. A view or index of that name, or a table with other
// columns, is Damaged.
OpenResult SettingsStore::Impl::CheckShape(bool& exists, std::string& why) {
    exists = false;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1, &s, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "cannot read its schema", why);
    std::string kind;
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        kind = t ? t : "";
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(rc, "cannot read its schema", why);
    if (rc == SQLITE_DONE) return OpenResult::Ok;
    if (kind != "table") {
        why = "\"prefs\" is a " + kind + ", not a table";
        return OpenResult::Damaged;
    }
    exists = true;

    struct Column {
        const char* name;
        const char* type;
        int pk;
    };
    // Our own format: anything else came from elsewhere and would mangle values by
    // column affinity, so it is not read.
    constexpr Column kExpected[] = {{"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
    rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &s,
                            nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "cannot read its schema", why);
    size_t n = 0;
    bool ok = true;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // The count is tested first so that a fourth column is never looked up in the three
        // expected ones. Too few columns are caught after the loop by comparing n with the
        // expected size.
        if (n >= std::size(kExpected) || std::string(name ? name : "") != kExpected[n].name ||
            std::string(type ? type : "") != kExpected[n].type || sqlite3_column_int(s, 2) != kExpected[n].pk)
            ok = false;
        ++n;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) return Fail(rc, "cannot read its schema", why);
    if (!ok || n != std::size(kExpected)) {
        why = "table \"prefs\" does not have the columns (key TEXT PRIMARY KEY, type INTEGER, value)";
        return OpenResult::Damaged;
    }
    return OpenResult::Ok;
}

// Fills the map from the table. A row that cannot be read as its tag says is skipped with a
// warning and stays in the file: its key looks absent, a later Set overwrites the row, and
// DeleteAll removes it.
OpenResult SettingsStore::Impl::Load(std::string& why) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &s, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "cannot read its values", why);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) == SQLITE_NULL) {
            Log::Warningf("settings store: {}: skipped a value with no key", path);
            continue;
        }
        // The text is fetched before its length, since sqlite3_column_bytes then gives the size of
        // that UTF-8 text. Using the length keeps a key with a zero byte whole.
        auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText ? keyText : "", size_t(sqlite3_column_bytes(s, 0)));
        int valueType = sqlite3_column_type(s, 2);
        const char* problem = nullptr;
        std::optional<StoreValue> value;
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) {
            problem = "its type tag is not a number";
        } else {
            switch (sqlite3_column_int64(s, 1)) {
                case kTagInt: {
                    sqlite3_int64 i = sqlite3_column_int64(s, 2);
                    // The stored class is checked because SQLite would convert silently: text such
                    // as "12" would otherwise be read as the number 12.
                    if (valueType != SQLITE_INTEGER)
                        problem = "an int that is not stored as an integer";
                    else if (i < std::numeric_limits<int32_t>::min() ||
                             i > std::numeric_limits<int32_t>::max())
                        problem = "an int out of 32-bit range";
                    else
                        value.emplace(std::in_place_type<int32_t>, int32_t(i));
                    break;
                }
                case kTagFloat: {
                    // SQLite keeps NaN as NULL; everything else we write is a REAL made from
                    // a float, so the cast back is exact.
                    double d = sqlite3_column_double(s, 2);
                    // An infinity gets past the range test below, which asks for a finite number,
                    // and casts to the same infinity as a float. A number stored as an INTEGER is
                    // accepted too.
                    if (valueType == SQLITE_NULL)
                        value.emplace(std::in_place_type<float>, std::numeric_limits<float>::quiet_NaN());
                    else if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER)
                        problem = "a float that is not stored as a number";
                    else if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX))
                        problem = "a float out of 32-bit range";
                    else
                        value.emplace(std::in_place_type<float>, float(d));
                    break;
                }
                case kTagString: {
                    if (valueType != SQLITE_TEXT) {
                        problem = "a string that is not stored as text";
                        break;
                    }
                    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                    value.emplace(std::in_place_type<std::string>, t ? t : "",
                                  size_t(sqlite3_column_bytes(s, 2)));
                    break;
                }
                default:
                    problem = "unknown type tag";
            }
        }
        if (problem) {
            Log::Warningf("settings store: {}: skipped key \"{}\" ({})", path, key, problem);
            continue;
        }
        values.insert_or_assign(std::move(key), std::move(*value));
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        // A failure partway must not leave half of the values looking like the whole store.
        values.clear();
        return Fail(rc, "cannot read its values", why);
    }
    return OpenResult::Ok;
}

namespace {

// A file name as an SQLite URI path: the characters that end or escape the path, encoded.
std::string UriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        // A name such as a?b% becomes a%3fb%25. Unescaped, the ? would start the URI's parameters
        // and SQLite would open a different file.
        if (c == '%' || c == '?' || c == '#')
            out += fmt::format("%{:02x}", int(static_cast<unsigned char>(c)));
        else
            out += c;
    }
    return out;
}

}  // namespace

// Opens the file, checks it and loads its values; a writable open also sets the journal, creates a
// missing table and prepares the statements. On any failure the connection may be left open, so
// the caller must call CloseDb. Damage is looked for before anything is written, so that a file
// about to be moved aside has not been altered.
OpenResult SettingsStore::Impl::TryOpen(bool readOnly, bool immutable, std::string& why) {
    int rc = readOnly && immutable ? sqlite3_open_v2(("file:" + UriPath(path) + "?immutable=1").c_str(), &db,
                                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
             : readOnly
                 ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
                 : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite hands back a connection even when opening fails, unless memory ran out, so Fail can
    // still read the reason from it.
    if (rc != SQLITE_OK) return Fail(rc, "cannot open it", why);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenCloseBusyMs);

    // Until the file has passed its checks, closing must not checkpoint the log into it
    // (and delete the log): a damaged file is moved aside as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (OpenResult r = CheckIntegrity(why); r != OpenResult::Ok) return r;
    bool exists = false;
    if (OpenResult r = CheckShape(exists, why); r != OpenResult::Ok) return r;
    if (readOnly) {
        // Nothing to set up: the values are all it is for.
        if (!exists) return OpenResult::Ok;
        return Load(why);
    }

    // WAL with synchronous NORMAL: a commit appends to the log without waiting for the
    // disk, and a killed process loses nothing that was committed.
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = " SL_STORE_JOURNAL, -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    std::string mode;
    if (rc == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        mode = t ? t : "";
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return Fail(rc, "cannot switch it to " SL_STORE_JOURNAL, why);
    if (mode != kJournalAnswer)
        Log::Warningf("settings store: {}: journal mode is \"{}\", not " SL_STORE_JOURNAL, path, mode);
    if ((rc = Exec("PRAGMA synchronous = " SL_STORE_SYNC)) != SQLITE_OK)
        return Fail(rc, "cannot set synchronous", why);
    if (!exists && (rc = Exec(kCreateTable)) != SQLITE_OK) return Fail(rc, "cannot create its table", why);

    if (OpenResult r = Load(why); r != OpenResult::Ok) return r;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
         &upsert},
        {"DELETE FROM prefs WHERE key = ?1", &erase},
        {"DELETE FROM prefs", &eraseAll},
        {"BEGIN IMMEDIATE", &begin},
        {"COMMIT", &commit},
        {"ROLLBACK", &rollback},
    };
    for (auto& [sql, out] : statements)
        if ((rc = Prepare(sql, out)) != SQLITE_OK) return Fail(rc, "cannot prepare its statements", why);
    // Set last, so that the checks, the journal switch and the load above may wait for a lock;
    // from here on a commit does not.
    sqlite3_busy_timeout(db, kFrameBusyMs);
    return OpenResult::Ok;
}

// Writes the changes as one transaction and leaves `pending` and `clearAll` as they are. On false
// the transaction may still be open, and CommitPending rolls it back.
bool SettingsStore::Impl::WritePending(std::string& why) {
    auto run = [&](sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        // A reset is needed before the statement can run again. It keeps the failed step's error
        // on the connection, so the message read next is still the right one.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) why = Shorten(Error());
        return rc == SQLITE_DONE;
    };
    // BEGIN IMMEDIATE takes the write lock at once, so a busy file is noticed here, before any row
    // has been touched.
    if (!run(begin)) return false;
    // Must come before the rows: after DeleteAll and then SetInt("a", 1), the table is emptied and
    // "a" is put back. In the other order the new row would be lost.
    if (clearAll && !run(eraseAll)) return false;
    for (const std::string& key : pending) {
        auto it = values.find(key);
        // The map decides, not the kind of call that marked the key: one set and then deleted
        // before the commit becomes a single DELETE.
        sqlite3_stmt* s = it == values.end() ? erase : upsert;
        // The map outlives the step, so the texts need no copy.
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (it != values.end()) {
            const StoreValue& v = it->second;
            if (auto* i = std::get_if<int32_t>(&v)) {
                sqlite3_bind_int(s, 2, kTagInt);
                sqlite3_bind_int(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&v)) {
                sqlite3_bind_int(s, 2, kTagFloat);
                // Stored as NULL, which Load turns back into NaN for a row with the float tag.
                if (std::isnan(*f))
                    sqlite3_bind_null(s, 3);
                else
                    sqlite3_bind_double(s, 3, double(*f));
            } else {
                const std::string& str = std::get<std::string>(v);
                sqlite3_bind_int(s, 2, kTagString);
                sqlite3_bind_text64(s, 3, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        bool ok = run(s);
        // The bindings point into the map and `pending`, which change after the commit, so none
        // may stay on the reused statement.
        sqlite3_clear_bindings(s);
        if (!ok) return false;
    }
    return run(commit);
}

SettingsStore::SettingsStore() : impl_(new Impl) {}

// Close comes first because it still needs impl_ for the last commit and its report. The slot is
// cleared if it points here, so that PlayerPrefs does not use a deleted store.
SettingsStore::~SettingsStore() {
    Close();
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
    delete impl_;
}

bool SettingsStore::Open(const std::string& dir) {
    return OpenFolder(dir, false);
}

bool SettingsStore::OpenForReading(const std::string& dir) {
    return OpenFolder(dir, true);
}

// Steps run in a fixed order: folder, write access, lock, unfinished moves, then the database. The
// lock comes before the moves and the writable open, so that two processes do not both repair or
// create the file. On false the setters still work in memory, and Close reports their changes as
// unsaved.
bool SettingsStore::OpenFolder(const std::string& dir, bool readWhenBusy) {
    // Commits and reports whatever this store held before, while its old path is still known.
    Close();
    Impl& m = *impl_;
    m.fromFolder = true;
    // Assumed until an open succeeds, so the failures that go through `unusable` leave the store
    // working in memory.
    m.access = StoreAccess::Memory;
    m.dir = dir;
    m.path = (fs::path(dir) / kFileName).string();
    auto unusable = [&](const std::string& reason) {
        // The lock is given up last, once the database is closed, so that another process cannot
        // take the folder while this one still has the file open.
        m.CloseDb();
        m.Reset();
        m.Unlock();
        m.reason = reason;
        m.notice = reason + "; progress will not be saved";
        Log::Errorf("settings store: {}", m.notice);
        return false;
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    // An error is ignored if the folder is there all the same, since that is all the next steps
    // need.
    if (ec && !fs::is_directory(dir))
        return unusable(fmt::format("cannot create the data folder {} ({})", dir, ec.message()));

    // Read-only: shown as it stands, never written, nothing made beside it (SQLite would need
    // its log files, so a store without a log opens immutable).
    auto openReadOnly = [&](bool busy) {
        if (std::string bad = NotRegular(m.path); !bad.empty())
            return unusable(fmt::format("cannot read {} ({})", m.path, bad));
        if (Exists(m.path)) {
            std::string why;
            // Immutable makes SQLite skip locking and ignore the log. That is wrong while another
            // process may be writing, and would hide commits still in a -wal file, so both cases
            // open normally.
            OpenResult r = m.TryOpen(true, !busy && !Exists(m.path + "-wal"), why);
            if (r != OpenResult::Ok) return unusable(fmt::format("cannot read {} ({})", m.path, why));
        }
        // A missing file ends here too, as an open store with no values.
        m.access = StoreAccess::ReadOnly;
        m.open = true;
        if (!busy) {
            m.reason = fmt::format("the data folder {} cannot be written", dir);
            m.notice = m.reason + ": progress will not be saved";
            Log::Warningf("settings store: {}; showing the saved progress read-only", m.notice);
        }
        return true;
    };

    if (!FolderWritable(dir, m.path)) return openReadOnly(false);

    std::string holder, lockWhy;
    switch (LockFolder(dir, m.lockFd, holder, lockWhy)) {
        case LockResult::Held:
            break;
        case LockResult::Busy:
            if (readWhenBusy) return openReadOnly(true);
            m.access = StoreAccess::Busy;
            m.reason = m.notice = fmt::format("the game is already running with the data folder {}{}", dir,
                                              holder.empty() ? "" : " (" + holder + ")");
            Log::Errorf("settings store: {}", m.notice);
            return false;
        case LockResult::Unavailable:
            // A file system without locks: go on, as the game did before it locked its folder.
            Log::Warningf(
                "settings store: cannot lock the data folder ({}); a second game on it could overwrite "
                "this one's progress",
                lockWhy);
            break;
    }

    std::string why;
    // A failure stops here, before TryOpen could create a fresh file at the same path.
    if (!FinishInterruptedMoves(m.path, why))
        return unusable(
            fmt::format("a damaged store in {} could not be moved aside ({}); left it untouched", dir, why));
    std::string bad = NotRegular(m.path);
    // Something other than a regular file is never given to SQLite; it counts as damaged and takes
    // the move-aside path.
    OpenResult r = bad.empty() ? m.TryOpen(false, false, why) : OpenResult::Damaged;
    if (!bad.empty()) why = bad;
    if (r == OpenResult::Damaged) {
        // The connection must be closed before its files are moved, or SQLite would go on using
        // them under their new names.
        m.CloseDb();
        m.Reset();
        std::string moveWhy;
        auto moved = MoveAside(m.path, moveWhy);
        if (!moved)
            return unusable(
                fmt::format("{} is damaged ({}) and could not be moved aside ({}); left it untouched", m.path,
                            why, moveWhy));
        Log::Errorf(
            "settings store: {} is damaged ({}); moved it with its log into {} and started an empty store",
            m.path, why, *moved);
        // Tried once more, on a path that is now free, so this creates an empty store. A second
        // failure of any kind falls through to `unusable` and moves nothing else.
        r = m.TryOpen(false, false, why);
    }
    if (r != OpenResult::Ok) return unusable(fmt::format("cannot use {} ({})", m.path, why));
    m.access = StoreAccess::Writable;
    m.open = true;
    return true;
}

void SettingsStore::OpenInMemory() {
    Close();
    // fromFolder stays false, so commits simply drop the pending marks and Close reports nothing
    // as unsaved.
    impl_->open = true;
    impl_->access = StoreAccess::Memory;
}

// Ends in the same state as a new store and does no harm when repeated. The order matters: the
// last commit needs the connection, and the report needs the path, the reason and the pending keys
// that are cleared below.
void SettingsStore::Close() {
    Impl& m = *impl_;
    if (m.db && m.access == StoreAccess::Writable) {
        // The last commit has no next frame to retry in, so it may wait up to two seconds for a
        // lock.
        sqlite3_busy_timeout(m.db, kOpenCloseBusyMs);
        Commit();
    }
    if (m.fromFolder && HasPending()) {
        std::string keys;
        size_t shown = 0;
        if (m.clearAll) keys = "every key deleted";
        for (const std::string& k : m.pending) {
            // Names ten keys at most: with 13 pending, the list ends in " and 3 more".
            if (shown == 10) {
                keys += fmt::format(" and {} more", m.pending.size() - shown);
                break;
            }
            keys += (keys.empty() ? "" : ", ") + Shorten(k);
            ++shown;
        }
        // A writable store failed at its last commit, so that error explains the loss; any other
        // kind was never able to write, and the reason from opening does.
        std::string why = m.access == StoreAccess::Writable ? m.lastCommitError : m.reason;
        if (why.empty()) why = "it was never written";
        std::string what = fmt::format("{} change(s) to {} were not saved ({}): {}",
                                       m.pending.size() + (m.clearAll ? 1 : 0), m.path, why, keys);
        Log::Errorf("settings store: {}", what);
        if (unsaved_) unsaved_(what);
    }
    m.CloseDb();
    m.Unlock();
    m.Reset();
    m.path.clear();
    m.dir.clear();
    m.notice.clear();
    m.reason.clear();
    m.open = false;
    m.fromFolder = false;
    m.access = StoreAccess::Closed;
}

StoreAccess SettingsStore::access() const {
    return impl_->access;
}

const std::string& SettingsStore::notice() const {
    return impl_->notice;
}

void SettingsStore::SetUnsavedHook(std::function<void(const std::string&)> hook) {
    unsaved_ = std::move(hook);
}

void SettingsStore::SetMoveAsideStepHook(std::function<void(int)> hook) {
    MoveAsideStepHook() = std::move(hook);
}

bool SettingsStore::IsOpen() const {
    return impl_->open;
}
const std::string& SettingsStore::Path() const {
    return impl_->path;
}

// A key held under another type counts as missing: after SetFloat(key, 3), GetInt returns `def`
// and not 3. The other typed getters follow the same rule.
int32_t SettingsStore::GetInt(const std::string& key, int32_t def) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

float SettingsStore::GetFloat(const std::string& key, float def) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return def;
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

namespace {
template <typename T, typename V>
void Put(std::map<std::string, StoreValue>& values, std::set<std::string>& pending, const std::string& key,
         V&& v) {
    // Built as a StoreValue before comparing, so that a change of type alone is noticed. Marking
    // the key is enough, as the commit reads the value from the map: two writes in one frame cost
    // one row.
    StoreValue next(std::in_place_type<T>, std::forward<V>(v));
    auto it = values.find(key);
    // Writing what is already there (the energy meter does, every frame) costs no commit.
    if (it != values.end() && SameValue(it->second, next)) return;
    values.insert_or_assign(key, std::move(next));
    pending.insert(key);
}
}  // namespace

void SettingsStore::SetInt(const std::string& key, int32_t v) {
    Put<int32_t>(impl_->values, impl_->pending, key, v);
}
void SettingsStore::SetFloat(const std::string& key, float v) {
    Put<float>(impl_->values, impl_->pending, key, v);
}
void SettingsStore::SetString(const std::string& key, const std::string& v) {
    Put<std::string>(impl_->values, impl_->pending, key, v);
}

bool SettingsStore::HasKey(const std::string& key) const {
    return impl_->values.count(key) != 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
    // A key that is not in the map is not marked, so deleting it again costs no commit.
    if (impl_->values.erase(key)) impl_->pending.insert(key);
}

void SettingsStore::DeleteAll() {
    impl_->values.clear();
    // Earlier marks are covered by emptying the table. Keys set from now on are marked anew and
    // written after it.
    impl_->pending.clear();
    impl_->clearAll = true;
}

std::optional<StoreValue> SettingsStore::Get(const std::string& key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    return it->second;
}

const std::map<std::string, StoreValue>& SettingsStore::All() const {
    // This is the live map and not a copy: later setters change it, so it must not be iterated
    // while values are being set.
    return impl_->values;
}

void SettingsStore::SetCommitHooks(std::function<void()> before, std::function<void()> after) {
    beforeCommit_ = std::move(before);
    afterCommit_ = std::move(after);
}

void SettingsStore::Commit() {
    if (!HasPending()) return;
    // A store that writes nothing keeps its changes, to say at Close what was not saved.
    if (impl_->fromFolder && impl_->access != StoreAccess::Writable) return;
    // Runs before the pending rows are collected, so values it sets are part of this commit. It is
    // not called when nothing is pending beforehand.
    if (beforeCommit_) beforeCommit_();
    CommitPending();
    // Skipped after a failed commit, whose changes are still pending.
    if (afterCommit_ && !HasPending()) afterCommit_();
}

void SettingsStore::CommitPending() {
    Impl& m = *impl_;
    if (!m.db) {  // in memory: nothing to write to
        m.pending.clear();
        m.clearAll = false;
        return;
    }
    std::string why;
    if (!m.WritePending(why)) {
        // A failed COMMIT may leave the transaction open; a failed write may have ended it.
        if (!sqlite3_get_autocommit(m.db)) {
            // Without this the next BEGIN would fail, because a transaction would still be open.
            sqlite3_step(m.rollback);
            sqlite3_reset(m.rollback);
        }
        // The count includes DeleteAll as one change. A repeated failure with the same message is
        // counted but not logged.
        if (m.failedCommits == 0 || why != m.lastCommitError)
            Log::Errorf("settings store: commit to {} failed ({}); keeping {} change(s) for the next commit",
                        m.path, why, m.pending.size() + (m.clearAll ? 1 : 0));
        ++m.failedCommits;
        m.lastCommitError = why;
        return;
    }
    if (m.failedCommits > 0)
        Log::Infof("settings store: commit to {} succeeded after {} failed attempt(s)", m.path,
                   m.failedCommits);
    m.failedCommits = 0;
    m.lastCommitError.clear();
    // Cleared only after COMMIT has succeeded; clearing earlier would lose the changes of a failed
    // attempt.
    m.pending.clear();
    m.clearAll = false;
#ifdef __EMSCRIPTEN__
    web::StoreChanged();
#endif
}

// Swaps the whole contents in one transaction, so the file holds either the old set or the new
// one. On false the map is not left holding `next`.
bool SettingsStore::ReplaceAll(const std::map<std::string, StoreValue>& next, std::string& why) {
    Impl& m = *impl_;
    if (m.fromFolder && m.access != StoreAccess::Writable) {
        why = m.reason.empty() ? "the store cannot be written" : m.reason;
        return false;
    }
    // Earlier changes go out first. If they cannot be written the replacement is not tried,
    // because undoing it below clears `pending` and would forget them.
    Commit();
    if (HasPending()) {
        why = m.lastCommitError;
        return false;
    }
    std::map<std::string, StoreValue> before = std::move(m.values);
    m.values = next;
    // Emptying the table removes keys that `next` lacks, so just the new keys need marking. This
    // also leaves something pending when `next` is empty.
    m.clearAll = true;
    for (const auto& [key, v] : next) m.pending.insert(key);
    // Called directly and not through Commit, so the commit hooks do not run for the replacement
    // itself.
    CommitPending();
    if (!HasPending()) return true;
    why = m.lastCommitError;
    // The transaction did not go through and nothing was pending before it, so the old map agrees
    // with the file again and no key needs a mark.
    m.values = std::move(before);
    m.pending.clear();
    m.clearAll = false;
    return false;
}

bool SettingsStore::BackUp(const std::string& path, std::string& why) {
    Impl& m = *impl_;
    if (!m.db) {
        why = "the store is not a file";
        return false;
    }
    if (m.access == StoreAccess::Writable) Commit();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        why = path + " already exists";
        return false;
    }
    // VACUUM INTO writes a consistent copy but does not sync it: a partial copy must never
    // carry the final name.
    std::string tmp = path + ".tmp";
    // VACUUM INTO refuses a target that already has content, so a leftover from an interrupted
    // backup would block this one.
    fs::remove(tmp, ec);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(m.db, "VACUUM INTO ?1", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s, 1, tmp.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
    }
    sqlite3_finalize(s);
    // A failed prepare arrives here as well, since its code is not SQLITE_DONE either.
    if (rc != SQLITE_DONE) {
        why = Shorten(m.Error());
        fs::remove(tmp, ec);
        return false;
    }
    // The copy is synced before it gets its final name. The comma runs the rename and then tests
    // ec; if the sync failed, the rename is not tried and ec is still empty, which is how the next
    // line tells the two apart.
    if (!SyncFile(tmp) || (fs::rename(tmp, path, ec), ec)) {
        why = ec ? ec.message() : "cannot sync " + tmp;
        fs::remove(tmp, ec);
        return false;
    }
    // The new name is an entry in the folder, which has to be synced apart from the file's
    // contents.
    SyncFolder(fs::path(path).parent_path().string());
    return true;
}

bool SettingsStore::ReadFile(const std::string& path, std::map<std::string, StoreValue>& values,
                             std::string& why) {
    if (std::string bad = NotRegular(path); !bad.empty()) {
        why = bad;
        return false;
    }
    if (!Exists(path)) {
        why = "no such file";
        return false;
    }
    Impl file;
    file.path = path;
    // Read-only, and immutable when there is no log, so that looking at a file does not make
    // others beside it.
    OpenResult r = file.TryOpen(true, !Exists(path + "-wal"), why);
    file.CloseDb();
    if (r != OpenResult::Ok) return false;
    // Replaced on success only; after any failure the caller's map is as it was.
    values = std::move(file.values);
    return true;
}

bool SettingsStore::HasPending() const {
    return impl_->clearAll || !impl_->pending.empty();
}

// --- PlayerPrefs ---

SettingsStore& PlayerPrefs::Current() {
    // A store that was set is used even if it is not open: its setters then work in memory. The
    // fallback is created on first need, and what it holds is not carried over when a store is set
    // later.
    if (SettingsStore* s = CurrentSlot()) return *s;
    static SettingsStore fallback;
    if (!fallback.IsOpen()) fallback.OpenInMemory();
    return fallback;
}

void PlayerPrefs::SetCurrent(SettingsStore* store) {
    // The pointer is kept without ownership, so the caller must keep the store alive; its
    // destructor clears the slot. Null goes back to the fallback.
    CurrentSlot() = store;
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t def) {
    return Current().GetInt(key, def);
}
float PlayerPrefs::GetFloat(const std::string& key, float def) {
    return Current().GetFloat(key, def);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return Current().GetString(key, def);
}
void PlayerPrefs::SetInt(const std::string& key, int32_t v) {
    Current().SetInt(key, v);
}
void PlayerPrefs::SetFloat(const std::string& key, float v) {
    Current().SetFloat(key, v);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& v) {
    Current().SetString(key, v);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Current().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Current().DeleteKey(key);
}
void PlayerPrefs::Save() {
    // Returns nothing, so a failed write is seen in the log and the changes stay pending for the
    // next commit.
    Current().Commit();
}

}  // namespace sl
