#pragma once
// Reading a progress file for import, on the command line and in the browser alike: the file
// is checked as a file (platform/store/ProgressFile), then every value against the game's
// known keys (StoredKeys). Nothing here touches a store.
#include <map>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"

namespace sl {

struct ProgressImport {
    bool ok = false;
    // When not ok: why, as the end of "FILE ..." ("is damaged: ..."), then one line for each
    // value the game cannot take.
    std::string refusal;
    std::vector<std::string> problems;
    std::map<std::string, StoreValue> values;  // when ok: what the store will hold
    // Keys the file carries that this game does not use: left out, one line each.
    std::vector<std::string> skipped;
};

ProgressImport CheckProgress(const std::string& text);

// What replacing `now` with `next` changes, one "KEY: old -> new" a line in key order; a key
// that is gone or new shows "(none)" on its side.
std::vector<std::string> ProgressChanges(const std::map<std::string, StoreValue>& now,
                                         const std::map<std::string, StoreValue>& next);

// Where an import keeps the store it replaces: "<store>.backup-YYYYMMDDTHHMMSSZ" (UTC), with
// "-2", "-3", ... after it when that name is taken.
std::string BackupPath(const std::string& storePath);

// Replaces `store`'s values with `values` after keeping the store as it was in BackupPath (a
// store in memory keeps none). False with why; nothing is changed then. `backup` gets the path.
bool ReplaceWithBackup(SettingsStore& store, const std::map<std::string, StoreValue>& values,
                       std::string& backup, std::string& why);

}  // namespace sl
