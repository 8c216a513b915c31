#pragma once
// The persistent key-value settings store: typed int, float and string values under
// case-sensitive keys, on SQLite in WAL mode. Reads come from an in-memory map; writes
// are collected and committed in one transaction at the end of each frame that wrote
// anything (Commit), so a kill loses at most the frame in progress.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace sl {

using StoreValue = std::variant<int32_t, float, std::string>;

// How a store holds its data.
enum class StoreAccess {
    Closed,
    Memory,    // in memory: nothing is meant to persist (OpenInMemory), or no store could be made
    Writable,  // the folder's store, with the folder locked for this process
    ReadOnly,  // the folder's store as it stands, read only: nothing is written
    Busy,      // another process holds the folder; nothing was read, nothing is written
};

class SettingsStore {
  public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens (creating when absent) "<dir>/settings.db" and holds an exclusive lock on the
    // folder (its file "stuntlane.lock") until Close, so that no two processes write one
    // store: each loads the whole store and would write back its own values over the other's.
    // - Another process holds the folder: Busy, nothing read; returns false.
    // - The folder or the file cannot be written: ReadOnly, the values as they stand, and
    //   nothing is ever written.
    // - A file that cannot be opened, fails its integrity check or is not a regular file is
    //   moved aside into the folder "settings.db.corrupt-<N>" with its log (never deleted),
    //   one log line says so, and a fresh store starts.
    // Returns false when the store is not writable-and-open (Busy, or no store could be made:
    // it then works in memory); true for Writable and ReadOnly.
    bool Open(const std::string& dir);
    // As Open, but when another process holds the folder, reads the store as it stands
    // (ReadOnly) instead of refusing: a listing while the game runs.
    bool OpenForReading(const std::string& dir);
    // An in-memory store (tests, tools); nothing persists.
    void OpenInMemory();
    void Close();  // commits pending writes first, then empties the store
    // True after a successful Open or OpenInMemory, until Close. A failed Open leaves it
    // false while the store goes on working in memory.
    bool IsOpen() const;
    StoreAccess access() const;
    // Why the store is not the writable one that Open asked for, in a sentence for the player
    // or the command line ("the game is already running with the data folder ..."); empty when
    // it is writable or in memory by request.
    const std::string& notice() const;
    const std::string& Path() const;  // "<dir>/settings.db"; empty in memory

    int32_t GetInt(const std::string& key, int32_t def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int32_t v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    std::optional<StoreValue> Get(const std::string& key) const;
    const std::map<std::string, StoreValue>& All() const;

    // Makes the store hold exactly `values`, in one transaction: after it, either every
    // value is written or none is and the store is as it was. Pending changes are committed
    // first. False with why in `why` (a store that cannot be written, a failed commit).
    bool ReplaceAll(const std::map<std::string, StoreValue>& values, std::string& why);
    // Writes a copy of the committed store to `path` (a new file, made through "<path>.tmp"
    // and synced), which SettingsStore::ReadFile reads and sqlite3 opens. False with why.
    bool BackUp(const std::string& path, std::string& why);
    // The values of a store file (a backup), read only; false with why.
    static bool ReadFile(const std::string& path, std::map<std::string, StoreValue>& values,
                         std::string& why);

    // Called around every commit that has something to write, explicit saves included (tools
    // that trace what was made durable). A store that writes nothing (ReadOnly, Busy) calls
    // neither.
    void SetCommitHooks(std::function<void()> before, std::function<void()> after);
    // Called by Close when changes of a store opened from a folder could not be saved (the
    // disk is full, another program holds the file, the store is read-only): a sentence
    // saying how many, which keys and why.
    void SetUnsavedHook(std::function<void(const std::string& what)> hook);

    // Writes pending changes in one transaction. Cheap when nothing changed. A failed
    // commit (disk full, file locked) logs and keeps the changes for the next one.
    void Commit();
    bool HasPending() const;

    // Test seam: called after each step of moving a damaged store aside (1: its folder made;
    // 2..5: the log, the shared memory, a rollback journal and the file itself moved in, each
    // whether or not it was there; 6: the folder renamed to its final name), so a test can
    // end the process between any two steps.
    static void SetMoveAsideStepHook(std::function<void(int step)> hook);

  private:
    bool OpenFolder(const std::string& dir, bool readWhenBusy);
    void CommitPending();
    struct Impl;
    Impl* impl_;
    std::function<void()> beforeCommit_, afterCommit_;
    std::function<void(const std::string&)> unsaved_;
};

// The game's name for the store: static calls on the engine's current store.
class PlayerPrefs {
  public:
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetInt(const std::string& key, int32_t v);
    static void SetFloat(const std::string& key, float v);
    static void SetString(const std::string& key, const std::string& v);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void Save();

    // The store these calls use; the engine sets it. Without one, a process-wide
    // in-memory store serves (so a test needs no set-up).
    static void SetCurrent(SettingsStore* store);
    static SettingsStore& Current();
};

}  // namespace sl
