#pragma once
// Every key the game keeps in the settings store, with its type and the values it may hold:
// the one place the keys' ranges live. The reads bring a stored number into its range from
// here (stored::ReadInt and ReadFloat without bounds), and an imported progress file is
// checked against it key by key.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"

namespace sl {

enum class StoredType { Int, Float, String };

struct StoredKey {
    std::string name;  // the key, or the prefix of a numbered or named one
    StoredType type;
    // A numbered key is the prefix followed by N, for N from `first` to `last` (decimal, no
    // leading zeros); a plain key has first = last = -1.
    int first = -1, last = -1;
    // A named key is the prefix followed by one of these (the touch buttons' names).
    std::vector<std::string> names;
    // Ints and floats: the lowest and highest value the game writes or reads as it stands.
    double lo = 0, hi = 0;
    // Strings: whether a text is one the game can use, and what such a text looks like.
    bool (*textOk)(const std::string& text) = nullptr;
    const char* textRule = nullptr;
};

// The keys, in the order of GameConstants.
const std::vector<StoredKey>& StoredKeys();
// The entry that describes `key` (a numbered key within its numbers), or nullptr.
const StoredKey* FindStoredKey(const std::string& key);
// Empty when `v` is a value the key may hold; else why not, in a few words ("is 7, outside 0
// to 3", "is a string; the game keeps an int here").
std::string CheckStoredValue(const StoredKey& key, const StoreValue& v);

}  // namespace sl
