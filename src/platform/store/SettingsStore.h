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

class SettingsStore {
  public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens (creating when absent) "<dir>/settings.db". A file that cannot be opened or
    // fails its integrity check is moved aside to "settings.db.corrupt-<N>" (never deleted),
    // one log line says so, and a fresh store starts. Returns false only when no store
    // at all could be made (the store then works in memory).
    bool Open(const std::string& dir);
    // An in-memory store (tests, tools); nothing persists.
    void OpenInMemory();
    void Close();  // commits pending writes first, then empties the store
    // True after a successful Open or OpenInMemory, until Close. A failed Open leaves it
    // false while the store goes on working in memory.
    bool IsOpen() const;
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

    // Called around every commit that has something to write, explicit saves included (tools
    // that trace what was made durable).
    void SetCommitHooks(std::function<void()> before, std::function<void()> after);

    // Writes pending changes in one transaction. Cheap when nothing changed. A failed
    // commit (disk full, file locked) logs and keeps the changes for the next one.
    void Commit();
    bool HasPending() const;

  private:
    void CommitPending();
    struct Impl;
    Impl* impl_;
    std::function<void()> beforeCommit_, afterCommit_;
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
