/*
 * Takes progress text to a store in separate steps: CheckProgress turns it into a map of accepted
 * values, ProgressChanges can show how two such maps differ, and ReplaceWithBackup writes a map to
 * the store. The last does no checking of its own against the known keys, so a caller should pass
 * it only values from a result that is ok.
 */
#include "state/ProgressImport.h"

#include <ctime>
#include <filesystem>
#include <set>

#include "platform/store/ProgressFile.h"
#include "state/StoredKeys.h"

namespace sl {

ProgressImport CheckProgress(const std::string& text) {
    ProgressImport out;
    ProgressRead read = ParseProgress(text);
    if (read.fault != ProgressFault::None) {
        out.refusal = read.why;
        return out;
    }
    // Problems the parser found without declaring a fault join the same list, so they refuse the
    // import as well.
    out.problems = std::move(read.problems);
    for (auto& [key, v] : read.values) {
        const StoredKey* known = FindStoredKey(key);
        // A key this game does not use would do nothing here and cannot be checked: a file
        // from a newer game still carries the rest of its progress, and says what it left.
        if (!known) {
            out.skipped.push_back("skipped " + ShowStoreKey(key) +
                                  ": not a key this version of the game uses");
            continue;
        }
        // Carries on after a bad value so that one pass reports them all.
        if (std::string why = CheckStoredValue(*known, v); !why.empty()) {
            out.problems.push_back(ShowStoreKey(key) + ": " + why);
            continue;
        }
        out.values.emplace(key, std::move(v));
    }
    // All or nothing: a single bad value empties the map, though the skipped lines stay for the
    // report.
    if (!out.problems.empty()) {
        out.refusal = "holds values this game cannot take";
        out.values.clear();
        return out;
    }
    out.ok = true;
    return out;
}

std::vector<std::string> ProgressChanges(const std::map<std::string, StoreValue>& now,
                                         const std::map<std::string, StoreValue>& next) {
    // The set merges the keys of both maps and sorts them, which gives the lines their order.
    std::set<std::string> keys;
    for (auto& [k, v] : now) keys.insert(k);
    for (auto& [k, v] : next) keys.insert(k);
    std::vector<std::string> lines;
    for (const std::string& k : keys) {
        auto a = now.find(k), b = next.find(k);
        if (a != now.end() && b != next.end() && a->second == b->second) continue;
        // A change of type alone (an int 5 for a float 5) says so.
        bool retyped = a != now.end() && b != next.end() && a->second.index() != b->second.index();
        // The labels are picked by the value's type index, so their order must follow the
        // alternatives of StoreValue.
        auto show = [retyped](const StoreValue& v) {
            static const char* kTypes[] = {" (int)", " (float)", " (string)"};
            return ShowStoreValue(v) + (retyped ? kTypes[v.index()] : "");
        };
        std::string from = a == now.end() ? "(none)" : show(a->second);
        std::string to = b == next.end() ? "(none)" : show(b->second);
        lines.push_back(ShowStoreKey(k) + ": " + from + " -> " + to);
    }
    return lines;
}

std::string BackupPath(const std::string& storePath) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string path = storePath + ".backup-" + stamp;
    // The stamp is exact to a second, so a second backup within it gets "-2". The name is only
    // found free, not reserved.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = storePath + ".backup-" + stamp + "-" + std::to_string(n);
    return path;
}

bool ReplaceWithBackup(SettingsStore& store, const std::map<std::string, StoreValue>& values,
                       std::string& backup, std::string& why) {
    backup.clear();
    if (!store.Path().empty()) {
        backup = BackupPath(store.Path());
        std::string problem;
        // The backup comes before any change to the store. The message is built before `backup` is
        // cleared because it names that path.
        if (!store.BackUp(backup, problem)) {
            why = "cannot keep a backup of the store in " + backup + " (" + problem + ")";
            backup.clear();
            return false;
        }
    }
    if (!store.ReplaceAll(values, why)) {
        why = "the progress could not be written (" + why + ")";
        // The error-code form of remove does not throw on a file system error, so the reason
        // already in `why` still reaches the caller.
        std::error_code ec;
        if (!backup.empty()) std::filesystem::remove(backup, ec);
        backup.clear();
        return false;
    }
    return true;
}

}  // namespace sl
