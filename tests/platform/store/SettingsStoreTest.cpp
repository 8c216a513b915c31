#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace sl {
namespace {
namespace fs = std::filesystem;

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "sl-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        Log::SetEcho(false);
        Log::Clear();
    }
    void TearDown() override {
        Log::SetEcho(true);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string DbPath() const { return (dir_ / "settings.db").string(); }

    static std::string ReadAll(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }

    static int CountLines(std::string_view fragment) {
        int n = 0;
        for (auto& l : Log::Lines()) n += l.find(fragment) != std::string::npos;
        return n;
    }

    // Checks the file with a connection of its own, as a later run of the game would.
    static std::string IntegrityOf(const std::string& path) {
        sqlite3* db = nullptr;
        std::string result = "cannot open";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            else
                result = sqlite3_errmsg(db);
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return result;
    }

    // keepLog leaves the WAL beside the file, as a killed process would.
    static void ExecRaw(const std::string& path, const char* sql, bool keepLog = false) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        if (keepLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    fs::path dir_;
};

uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Every typed read, on a fresh in-memory store and on a file store read back after reopen,
// so the on-disk form keeps types and exact values too.
TEST_F(StoreTest, TypedReadsWithAndWithoutDefaults) {
    const float kFloats[] = {0.1f,         -0.0f,   1.0f / 3.0f,
                             FLT_MIN,      FLT_MAX, -FLT_MAX,
                             FLT_TRUE_MIN, 100.0f,  std::numeric_limits<float>::infinity()};
    auto write = [&](SettingsStore& s) {
        s.SetInt("i", 42);
        s.SetInt("imin", std::numeric_limits<int32_t>::min());
        s.SetInt("imax", std::numeric_limits<int32_t>::max());
        s.SetString("s", "hello");
        s.SetString("empty", "");
        for (size_t k = 0; k < std::size(kFloats); ++k) s.SetFloat("f" + std::to_string(k), kFloats[k]);
        s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        // A write of another type replaces the key and its type.
        s.SetString("retyped", "was a string");
        s.SetInt("retyped", 7);
    };
    auto check = [&](const SettingsStore& s, const char* where) {
        SCOPED_TRACE(where);
        struct IntCase {
            const char* key;
            int32_t def;
            int32_t want;
        };
        const IntCase ints[] = {
            {"i", -1, 42},
            {"imin", 0, std::numeric_limits<int32_t>::min()},
            {"imax", 0, std::numeric_limits<int32_t>::max()},
            {"missing", 5, 5},
            {"f0", 9, 9},  // a float is not an int
            {"s", 9, 9},
            {"retyped", 0, 7},
        };
        for (auto& c : ints) EXPECT_EQ(s.GetInt(c.key, c.def), c.want) << c.key;
        EXPECT_EQ(s.GetInt("i"), 42);
        EXPECT_EQ(s.GetInt("missing"), 0);
        EXPECT_EQ(s.GetInt("s"), 0);

        for (size_t k = 0; k < std::size(kFloats); ++k)
            EXPECT_EQ(Bits(s.GetFloat("f" + std::to_string(k), 5.0f)), Bits(kFloats[k])) << "f" << k;
        EXPECT_TRUE(std::isnan(s.GetFloat("nan", 1.0f)));
        EXPECT_EQ(s.GetFloat("missing", 2.5f), 2.5f);
        EXPECT_EQ(s.GetFloat("missing"), 0.0f);
        EXPECT_EQ(s.GetFloat("i", 2.5f), 2.5f);  // an int is not a float
        EXPECT_EQ(s.GetFloat("s"), 0.0f);

        EXPECT_EQ(s.GetString("s", "def"), "hello");
        EXPECT_EQ(s.GetString("s"), "hello");
        EXPECT_EQ(s.GetString("empty", "def"), "");
        EXPECT_TRUE(s.HasKey("empty"));
        EXPECT_EQ(s.GetString("missing"), "");
        EXPECT_EQ(s.GetString("missing", "def"), "def");
        EXPECT_EQ(s.GetString("i", "def"), "def");
        EXPECT_EQ(s.GetString("retyped", "def"), "def");

        ASSERT_TRUE(s.Get("retyped").has_value());
        EXPECT_EQ(std::get<int32_t>(*s.Get("retyped")), 7);
        EXPECT_FALSE(s.Get("missing").has_value());
    };

    SettingsStore mem;
    mem.OpenInMemory();
    write(mem);
    check(mem, "in memory");

    {
        SettingsStore file;
        ASSERT_TRUE(file.Open(dir_.string()));
        write(file);
        check(file, "before commit");
    }  // the destructor commits and closes
    SettingsStore again;
    ASSERT_TRUE(again.Open(dir_.string()));
    check(again, "after reopen");
    EXPECT_EQ(again.All().size(), mem.All().size());
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(StoreTest, HasKeyDeleteKeyAndDeleteAllPersist) {
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(dir_.string()));
        EXPECT_EQ(s.Path(), DbPath());
        s.SetInt("keep", 1);
        s.SetInt("gone", 2);
        s.SetString("gone later", "x");
        s.Commit();
        s.DeleteKey("gone");
        s.DeleteKey("never there");
        EXPECT_FALSE(s.HasKey("gone"));
        s.Close();
        EXPECT_FALSE(s.IsOpen());
        EXPECT_FALSE(s.HasKey("keep"));  // a closed store is empty
    }
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(dir_.string()));
        EXPECT_TRUE(s.HasKey("keep"));
        EXPECT_FALSE(s.HasKey("gone"));
        EXPECT_TRUE(s.HasKey("gone later"));
        // Deleted then written again in the same frame: the write wins.
        s.DeleteKey("gone later");
        s.SetString("gone later", "back");
        s.Commit();
    }
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(dir_.string()));
        EXPECT_EQ(s.GetString("gone later"), "back");
        s.DeleteAll();
        s.SetInt("after clear", 3);
        EXPECT_EQ(s.All().size(), 1u);
    }
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.All().size(), 1u);
    EXPECT_EQ(s.GetInt("after clear"), 3);
}

// Commit is called every frame: it must only touch the file when something changed.
TEST_F(StoreTest, CommitWritesOnlyWhatChanged) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_FALSE(s.HasPending());
    s.SetFloat("CurrentEnergy", 100.0f);
    s.SetInt("coins", 5);
    EXPECT_TRUE(s.HasPending());
    s.Commit();
    EXPECT_FALSE(s.HasPending());

    auto walSize = [&] { return fs::file_size(DbPath() + "-wal"); };
    auto before = walSize();
    s.Commit();                           // nothing pending
    s.SetFloat("CurrentEnergy", 100.0f);  // the same value again
    s.DeleteKey("absent");
    EXPECT_FALSE(s.HasPending());
    s.Commit();
    EXPECT_EQ(walSize(), before);

    s.SetFloat("CurrentEnergy", -0.0f);  // same number, other bits: a change
    s.SetFloat("CurrentEnergy", 0.0f);
    EXPECT_TRUE(s.HasPending());
    s.Commit();
    EXPECT_GT(walSize(), before);
}

TEST_F(StoreTest, SqlLookingKeysAndValuesRoundTrip) {
    const std::string texts[] = {
        "'",
        "\"",
        "it's",
        "a'); DROP TABLE prefs; --",
        "\"; DELETE FROM prefs WHERE 1=1; --",
        "key; value",
        "?1",
        ":name",
        "%_*",
        "Robert'); DROP TABLE Students;--",
        std::string("nul\0inside", 10),
        "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93",
        std::string(5000, 'x'),
        "",
    };
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(dir_.string()));
        for (size_t i = 0; i < std::size(texts); ++i) {
            s.SetString(texts[i], texts[std::size(texts) - 1 - i]);
            s.SetInt(texts[i] + "#", int32_t(i));
        }
    }
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.All().size(), 2 * std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(s.GetString(texts[i], "missing"), texts[std::size(texts) - 1 - i]) << i;
        EXPECT_EQ(s.GetInt(texts[i] + "#", -1), int32_t(i)) << i;
    }
    EXPECT_EQ(IntegrityOf(DbPath()), "ok");
}

// A game killed at any moment of its frame loop: every reopen must find a sound database
// holding at least the last frame whose commit had returned.
TEST_F(StoreTest, CommitPerFrameSurvivesSigkill) {
    std::mt19937 rng(12345);
    // Up to 60 ms: long enough that some children pass a WAL checkpoint (every ~1000 commits).
    std::uniform_int_distribution<int> delayUs(0, 60000);
    int32_t lastSeen = 0;
    int killsWhileRunning = 0;
    for (int round = 0; round < 20; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            alarm(10);  // never outlive a parent that died
            SettingsStore s;
            if (!s.Open(dir_.string())) _exit(2);
            for (int32_t frame = s.GetInt("frame") + 1;; ++frame) {
                s.SetInt("frame", frame);
                s.SetFloat("CurrentEnergy", float(frame % 100));
                s.SetString("LastPlayedTime", std::to_string(frame));
                s.Commit();
                if (s.HasPending()) _exit(3);
                if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(4);
            }
        }
        close(fds[1]);
        int32_t reported = lastSeen;
        auto drain = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            int32_t buf[1024];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            // Pipe writes of 4 bytes are atomic, so reads hold whole frames.
            reported = buf[n / ssize_t(sizeof(int32_t)) - 1];
            return true;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(rng));
        while (std::chrono::steady_clock::now() < deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            drain(int(left.count()));
        }
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        killsWhileRunning += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_FALSE(WIFEXITED(status)) << "child exited with " << WEXITSTATUS(status);
        while (drain(0)) {
        }
        close(fds[0]);

        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(IntegrityOf(DbPath()), "ok");
        SettingsStore s;
        ASSERT_TRUE(s.Open(dir_.string()));
        int32_t stored = s.GetInt("frame");
        EXPECT_GE(stored, reported);
        EXPECT_GE(stored, lastSeen);
        if (stored > 0) {
            EXPECT_EQ(s.GetFloat("CurrentEnergy", -1.0f), float(stored % 100));
            EXPECT_EQ(s.GetString("LastPlayedTime"), std::to_string(stored));
        }
        lastSeen = stored;
    }
    RecordProperty("last_frame", lastSeen);
    EXPECT_EQ(killsWhileRunning, 20);
    EXPECT_GT(lastSeen, 20) << "the children hardly ran; the kills tested nothing";
    EXPECT_FALSE(Log::Contains("damaged"));
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

std::string DamagedPage(const std::string& file) {
    std::string bytes;
    {
        std::ifstream f(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    // Keep the header page, scribble over the table's pages.
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = char(i * 131 + 7);
    return bytes;
}

// What a damaged file looked like, and what the log line must say about it.
struct DamageCase {
    const char* name;
    const char* reason;  // a fragment of the log line
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreDamageTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {
  protected:
    void MakeDamaged(const std::string& name) {
        if (name == "garbage") {
            std::mt19937 rng(7);
            std::string junk(6000, '\0');
            for (char& c : junk) c = char(rng());
            std::ofstream(DbPath(), std::ios::binary) << junk;
            std::ofstream(DbPath() + "-wal", std::ios::binary) << junk.substr(0, 100);
        } else if (name == "damaged_pages") {
            {
                SettingsStore s;
                ASSERT_TRUE(s.Open(dir_.string()));
                for (int i = 0; i < 300; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'v'));
            }
            std::string bytes = DamagedPage(DbPath());
            std::ofstream(DbPath(), std::ios::binary | std::ios::trunc) << bytes;
        } else if (name == "wrong_table") {
            ExecRaw(DbPath(),
                    "PRAGMA journal_mode = WAL; CREATE TABLE prefs (name TEXT, amount REAL);"
                    "INSERT INTO prefs VALUES ('coins', 5)",
                    true);
            ASSERT_GT(fs::file_size(DbPath() + "-wal"), 0u);
        }
    }
};

TEST_P(StoreDamageTest, DamagedFileIsMovedAsideAndKept) {
    ASSERT_NO_FATAL_FAILURE(MakeDamaged(GetParam().name));
    const std::string original = ReadAll(DbPath());
    const std::string originalLog = ReadAll(DbPath() + "-wal");
    ASSERT_FALSE(original.empty());
    // Earlier damage keeps its name (an older layout's file among it); this one takes the
    // first free number, a folder holding the store's files under their own names.
    std::ofstream(DbPath() + ".corrupt-1") << "older";
    const std::string folder = DbPath() + ".corrupt-2";
    const std::string moved = folder + "/settings.db";
    Log::Clear();

    {
        SettingsStore s;
        EXPECT_TRUE(s.Open(dir_.string()));
        EXPECT_TRUE(s.IsOpen());
        EXPECT_TRUE(s.All().empty());
        s.SetInt("coins", 9);
    }
    EXPECT_EQ(ReadAll(moved), original);
    EXPECT_EQ(ReadAll(DbPath() + ".corrupt-1"), "older");
    // Its log belongs to it and goes along untouched: left behind, it would be replayed
    // into the new file.
    EXPECT_EQ(ReadAll(moved + "-wal"), originalLog);
    ASSERT_EQ(Log::Lines().size(), 1u) << ::testing::PrintToString(Log::Lines());
    const std::string& line = Log::Lines().front();
    EXPECT_NE(line.find(DbPath() + " "), std::string::npos) << line;
    EXPECT_NE(line.find(folder), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;

    // The fresh store is a normal one and the damaged copy stays put.
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.GetInt("coins"), 9);
    EXPECT_EQ(ReadAll(moved), original);
    EXPECT_EQ(CountLines("damaged"), 1);
}

INSTANTIATE_TEST_SUITE_P(StoreDamage, StoreDamageTest,
                         ::testing::Values(DamageCase{"garbage", "not a database"},
                                           DamageCase{"damaged_pages", "integrity check failed"},
                                           DamageCase{"wrong_table", "columns"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Moving a damaged store aside takes several renames. A kill after any step, and another
// after any step of the next start's finishing of that move, must lose nothing: the damaged
// file and its log end up together, byte for byte, in one folder, and the store that starts
// afterwards is a fresh one (a log left behind would have been replayed into it).
TEST_F(StoreTest, MoveAsideSurvivesAKillAtEveryStep) {
    constexpr int kSteps = 6;
    for (int first = 1; first <= kSteps; ++first) {
        for (int second = 0; second <= kSteps; ++second) {
            SCOPED_TRACE(::testing::Message()
                         << "killed after step " << first << ", then after step " << second);
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            ExecRaw(DbPath(),
                    "PRAGMA journal_mode = WAL; CREATE TABLE prefs (name TEXT, amount REAL);"
                    "INSERT INTO prefs VALUES ('coins', 5)",
                    true);
            const std::string original = ReadAll(DbPath()), originalLog = ReadAll(DbPath() + "-wal");
            ASSERT_FALSE(originalLog.empty());

            // One start of the game, ended (as by a kill) right after step `step`.
            auto startKilledAfter = [&](int step, bool mustReach) {
                pid_t pid = fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    alarm(10);
                    SettingsStore::SetMoveAsideStepHook([step](int at) {
                        if (at == step) _exit(0);
                    });
                    SettingsStore st;
                    st.Open(dir_.string());
                    _exit(3);  // ran past the step: the step never came
                }
                int status = 0;
                ASSERT_EQ(waitpid(pid, &status, 0), pid);
                ASSERT_TRUE(WIFEXITED(status));
                // The first start reaches every step; the next one only those left to do.
                if (mustReach) {
                    EXPECT_NE(WEXITSTATUS(status), 3) << "step " << step << " never came";
                }
            };
            ASSERT_NO_FATAL_FAILURE(startKilledAfter(first, true));
            if (second > 0) {
                ASSERT_NO_FATAL_FAILURE(startKilledAfter(second, false));
            }

            {
                SettingsStore st;
                ASSERT_TRUE(st.Open(dir_.string()));
                EXPECT_EQ(st.access(), StoreAccess::Writable);
                EXPECT_TRUE(st.All().empty());
                st.SetInt("fresh", 1);
            }
            const std::string kept = DbPath() + ".corrupt-1";
            EXPECT_EQ(ReadAll(kept + "/settings.db"), original);
            EXPECT_EQ(ReadAll(kept + "/settings.db-wal"), originalLog);
            std::set<std::string> names;
            for (auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
            for (const std::string& n : names)
                EXPECT_TRUE(n == "settings.db.corrupt-1" || n == "stuntlane.lock" ||
                            n.starts_with("settings.db"))
                    << n;
            EXPECT_FALSE(names.count("settings.db.corrupt-1.moving"));
            EXPECT_FALSE(names.count("settings.db.corrupt-2"));
            SettingsStore st;
            ASSERT_TRUE(st.Open(dir_.string()));
            EXPECT_EQ(st.GetInt("fresh"), 1);
            EXPECT_EQ(st.All().size(), 1u);
        }
    }
}

// SQLite would wait for ever reading a FIFO; one in the store's place is set aside like a
// damaged file, unopened.
TEST_F(StoreTest, NonRegularStoreFileIsSetAsideUnread) {
    alarm(60);  // a hang fails the test instead of the whole run
    for (std::string name : {"settings.db", "settings.db-wal"}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(mkfifo((dir_ / name).c_str(), 0644), 0);
        SettingsStore s;
        EXPECT_TRUE(s.Open(dir_.string()));
        EXPECT_EQ(s.access(), StoreAccess::Writable);
        EXPECT_TRUE(fs::is_fifo(dir_ / ("settings.db.corrupt-1/" + name)));
        EXPECT_TRUE(Log::Contains("is not a regular file"));
    }
    alarm(0);
}

// One process at a time writes a folder's store: a second store on it is refused and reads
// nothing, a reader sees what was committed and writes nothing, and the folder is free again
// once the first closes.
TEST_F(StoreTest, FolderIsLockedWhileOpen) {
    SettingsStore game;
    ASSERT_TRUE(game.Open(dir_.string()));
    game.SetInt("coins", 30);
    game.Commit();

    SettingsStore second;
    EXPECT_FALSE(second.Open(dir_.string()));
    EXPECT_EQ(second.access(), StoreAccess::Busy);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(second.All().empty());
    EXPECT_NE(second.notice().find("the game is already running with the data folder " + dir_.string()),
              std::string::npos)
        << second.notice();
    EXPECT_NE(second.notice().find("process " + std::to_string(getpid())), std::string::npos)
        << second.notice();
    std::string unsaved;
    second.SetUnsavedHook([&](const std::string& what) { unsaved = what; });
    second.SetInt("coins", 999);
    second.Close();
    EXPECT_NE(unsaved.find("already running"), std::string::npos) << unsaved;

    SettingsStore reader;
    ASSERT_TRUE(reader.OpenForReading(dir_.string()));
    EXPECT_EQ(reader.access(), StoreAccess::ReadOnly);
    EXPECT_EQ(reader.GetInt("coins"), 30);
    EXPECT_TRUE(reader.notice().empty());
    reader.SetInt("coins", 1);
    reader.Close();

    game.SetInt("coins", 40);
    game.Close();
    SettingsStore after;
    ASSERT_TRUE(after.Open(dir_.string()));
    EXPECT_EQ(after.access(), StoreAccess::Writable);
    EXPECT_EQ(after.GetInt("coins"), 40);
}

// A store that can be read but not written shows the saved values, says so, and changes
// nothing in the folder; what the run changed is reported as not saved. Run as another user
// when the tests run as root (root writes through any permission).
TEST_F(StoreTest, ReadOnlyStoreShowsProgressAndWritesNothing) {
    struct Case {
        const char* name;
        mode_t folder, file;
    };
    for (const Case& c : {Case{"read-only folder", 0555, 0644}, Case{"read-only file", 0777, 0444}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        {
            SettingsStore s;
            ASSERT_TRUE(s.Open(dir_.string()));
            s.SetInt("coins", 1234);
            s.SetString("LastPlayedTime", "0000063933712512");
        }
        fs::remove(dir_ / "stuntlane.lock");
        ASSERT_EQ(chmod(DbPath().c_str(), c.file), 0);
        ASSERT_EQ(chmod(dir_.c_str(), c.folder), 0);
        const std::string before = ReadAll(DbPath());

        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(20);
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
            SettingsStore s;
            std::string unsaved;
            s.SetUnsavedHook([&](const std::string& what) { unsaved = what; });
            if (!s.Open(dir_.string())) _exit(11);
            if (s.access() != StoreAccess::ReadOnly) _exit(12);
            if (s.GetInt("coins") != 1234 || s.GetString("LastPlayedTime") != "0000063933712512") _exit(13);
            if (s.notice().find("progress will not be saved") == std::string::npos) _exit(14);
            s.SetInt("coins", 1300);
            s.Commit();
            if (!s.HasPending()) _exit(15);
            s.Close();
            if (unsaved.find("coins") == std::string::npos) _exit(16);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "child failed check " << WEXITSTATUS(status);
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        EXPECT_EQ(ReadAll(DbPath()), before);
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"settings.db"});
    }
}

// Rows that do not make sense are dropped one by one; the rest of the store is kept.
TEST_F(StoreTest, BadRowsAreSkippedAndTheRestKept) {
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(dir_.string()));
        s.SetInt("good", 5);
        s.SetString("also good", "yes");
    }
    ExecRaw(DbPath(),
            "INSERT INTO prefs VALUES ('odd tag', 9, 1);"
            "INSERT INTO prefs VALUES ('int as text', 1, 'seven');"
            "INSERT INTO prefs VALUES ('huge int', 1, 1099511627776);"
            "INSERT INTO prefs VALUES ('huge float', 2, 1e300);"
            "INSERT INTO prefs VALUES ('string as blob', 3, x'00ff');"
            "INSERT INTO prefs VALUES ('tag as text', 'int', 3);");
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.GetInt("good"), 5);
    EXPECT_EQ(s.GetString("also good"), "yes");
    EXPECT_EQ(s.All().size(), 2u);
    for (const char* key :
         {"odd tag", "int as text", "huge int", "huge float", "string as blob", "tag as text"}) {
        EXPECT_FALSE(s.HasKey(key)) << key;
        EXPECT_EQ(CountLines("\"" + std::string(key) + "\""), 1) << key;
    }
    EXPECT_FALSE(Log::Contains("damaged"));
    EXPECT_FALSE(fs::exists(DbPath() + ".corrupt-1"));
    // Writing a skipped key again repairs its row.
    s.SetInt("odd tag", 1);
    s.Close();
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.GetInt("odd tag", -1), 1);
}

// Another process holding the write lock makes commits fail: the changes wait, one line
// says so, and the next commit after the lock is gone writes them all.
TEST_F(StoreTest, FailedCommitKeepsChangesPending) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    s.SetInt("coins", 1);
    s.Commit();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Log::Clear();
    s.SetInt("coins", 2);
    s.SetString("LastPlayedTime", "123");
    s.Commit();
    EXPECT_TRUE(s.HasPending());
    s.DeleteKey("coins");
    s.SetInt("coins", 3);
    s.Commit();  // the same failure again: not logged a second time
    EXPECT_TRUE(s.HasPending());
    EXPECT_EQ(s.GetInt("coins"), 3);  // reads still see the unsaved state
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("failed"), std::string::npos) << Log::Lines()[0];
    EXPECT_NE(Log::Lines()[0].find(DbPath()), std::string::npos) << Log::Lines()[0];
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    s.Commit();
    EXPECT_FALSE(s.HasPending());
    s.Close();
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.GetInt("coins"), 3);
    EXPECT_EQ(s.GetString("LastPlayedTime"), "123");
}

// An import replaces every value or none: a commit that fails leaves the store, in memory
// and on disk, as it was; the backup taken before holds the old values and reads back.
TEST_F(StoreTest, ReplaceAllIsAllOrNothingAndTheBackupReadsBack) {
    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    s.SetInt("coins", 1);
    s.SetString("control", "true");
    s.Commit();
    const std::map<std::string, StoreValue> before = s.All();
    const std::map<std::string, StoreValue> next = {{"coins", int32_t(500)}, {"TimeSpent", 2.5f}};

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string why;
    EXPECT_FALSE(s.ReplaceAll(next, why));
    EXPECT_NE(why.find("locked"), std::string::npos) << why;
    EXPECT_EQ(s.All(), before);
    EXPECT_FALSE(s.HasPending()) << "nothing of the failed import is left to commit later";
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    std::string backup = DbPath() + ".backup-1";
    ASSERT_TRUE(s.BackUp(backup, why)) << why;
    EXPECT_FALSE(s.BackUp(backup, why)) << "a backup never overwrites another";
    ASSERT_TRUE(s.ReplaceAll(next, why)) << why;
    s.Close();
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.All(), next);
    s.Close();
    std::map<std::string, StoreValue> kept;
    ASSERT_TRUE(SettingsStore::ReadFile(backup, kept, why)) << why;
    EXPECT_EQ(kept, before);
    EXPECT_FALSE(fs::exists(backup + ".tmp"));
    EXPECT_FALSE(SettingsStore::ReadFile(dir_.string() + "/none.db", kept, why));
}

TEST_F(StoreTest, UnusableFolderFallsBackToMemory) {
    std::ofstream(dir_ / "file") << "x";
    SettingsStore s;
    EXPECT_FALSE(s.Open((dir_ / "file" / "sub").string()));
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.access(), StoreAccess::Memory);
    EXPECT_EQ(CountLines("progress will not be saved"), 1);
    std::string unsaved;
    s.SetUnsavedHook([&](const std::string& what) { unsaved = what; });
    s.SetInt("coins", 4);  // still a working store
    s.Commit();
    EXPECT_EQ(s.GetInt("coins"), 4);
    s.Close();
    EXPECT_NE(unsaved.find("1 change(s)"), std::string::npos) << unsaved;
    EXPECT_NE(unsaved.find("coins"), std::string::npos) << unsaved;
    EXPECT_EQ(ReadAll((dir_ / "file").string()), "x");
}

TEST_F(StoreTest, PlayerPrefsUsesTheCurrentStore) {
    PlayerPrefs::SetCurrent(nullptr);
    PlayerPrefs::SetInt("StoreTestKey", 11);  // the process-wide in-memory store
    EXPECT_EQ(PlayerPrefs::GetInt("StoreTestKey"), 11);
    {
        SettingsStore s;
        ASSERT_TRUE(s.Open(dir_.string()));
        PlayerPrefs::SetCurrent(&s);
        EXPECT_EQ(&PlayerPrefs::Current(), &s);
        EXPECT_FALSE(PlayerPrefs::HasKey("StoreTestKey"));
        PlayerPrefs::SetInt("coins", 500);
        PlayerPrefs::SetFloat("CurrentEnergy", 90.0f);
        PlayerPrefs::SetString("control", "true");
        EXPECT_EQ(PlayerPrefs::GetInt("coins", 1), 500);
        EXPECT_EQ(PlayerPrefs::GetFloat("CurrentEnergy", 100.0f), 90.0f);
        EXPECT_EQ(PlayerPrefs::GetString("control", "false"), "true");
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentEnergy", -1), -1);
        PlayerPrefs::DeleteKey("control");
        EXPECT_TRUE(s.HasPending());
        PlayerPrefs::Save();
        EXPECT_FALSE(s.HasPending());
        // The current store goes away: calls must not follow a dangling pointer.
    }
    EXPECT_EQ(PlayerPrefs::GetInt("StoreTestKey"), 11);
    PlayerPrefs::DeleteKey("StoreTestKey");
    PlayerPrefs::Save();

    SettingsStore s;
    ASSERT_TRUE(s.Open(dir_.string()));
    EXPECT_EQ(s.GetInt("coins"), 500);
    EXPECT_EQ(s.GetFloat("CurrentEnergy"), 90.0f);
    EXPECT_FALSE(s.HasKey("control"));
}

}  // namespace
}  // namespace sl
