#pragma once
// Progress carried to another machine: every stored value in one versioned JSON file with a
// SHA-256 checksum of its values' canonical form (compact JSON, keys in order).
//   {"format": "stuntlane-progress", "version": 1,
//    "values": {KEY: {"type": "int"|"float"|"string", "value": V}, ...},
//    "checksum": "sha256:<hex>"}
#include <map>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"

namespace sl {

constexpr const char* kProgressFormat = "stuntlane-progress";
constexpr int kProgressVersion = 1;

// The file's text for the store's values; false with why in `error` (a text that is not
// UTF-8 cannot be written as JSON).
bool ProgressText(const std::map<std::string, StoreValue>& values, std::string& text, std::string& error);
// Writes it to `path` through a temporary file renamed into place; false with why in `error`.
bool ExportProgress(const SettingsStore& store, const std::string& path, std::string& error);

// What reading a progress file found.
enum class ProgressFault {
    None,
    Damaged,  // not JSON, cut short, a checksum that does not match, a malformed entry
    Foreign,  // JSON, but not a progress file of this game
    Newer,    // a version this build does not read
};

struct ProgressRead {
    ProgressFault fault = ProgressFault::None;
    std::string why;  // for a fault: what is wrong, as the end of "FILE ..." ("is damaged: ...")
    std::map<std::string, StoreValue> values;
    // Entries of a well-formed, checksummed file that do not hold a value of their type, one
    // "KEY: what is wrong" a line; their keys are not in `values`.
    std::vector<std::string> problems;
};

// Reads a progress file's text: JSON, the format's name, a version this build reads, the
// checksum, then each entry's shape.
ProgressRead ParseProgress(const std::string& text);

// A key or value as the import's list of changes shows it: numbers as they are, a string in
// JSON quotes (a long one cut, with its length), a key quoted only when it would misread.
std::string ShowStoreValue(const StoreValue& v);
std::string ShowStoreKey(const std::string& key);

}  // namespace sl
