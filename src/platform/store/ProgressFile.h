#pragma once
// Progress carried to another machine: every stored value in one versioned JSON file with a
// SHA-256 checksum of its values' canonical form (compact JSON, keys in order).
#include <string>

#include "platform/store/SettingsStore.h"

namespace sl {

constexpr const char* kProgressFormat = "stuntlane-progress";
constexpr int kProgressVersion = 1;

// The file's text for the store's values.
std::string ProgressText(const SettingsStore& store);
// Writes it to `path` through a temporary file renamed into place; false with why in `error`.
bool ExportProgress(const SettingsStore& store, const std::string& path, std::string& error);

}  // namespace sl
