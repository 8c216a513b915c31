#pragma once
// Stored numbers as the game uses them. The store holds whatever was last written under a
// key (an older build, a hand edit, the prefs command), so each number is brought into its
// valid range where it is read, and each counter stops at its limit instead of wrapping.
#include <cstdint>
#include <limits>
#include <string>

namespace sl::stored {

constexpr int kIntMax = std::numeric_limits<int32_t>::max();
constexpr int kIntMin = std::numeric_limits<int32_t>::min();

// v held in [lo, hi].
constexpr int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
// v held in [lo, hi]; NaN gives `nan`.
float Clamp(float v, float lo, float hi, float nan);
// a + b held in [lo, hi]; never overflows.
int SaturatingAdd(int a, int64_t b, int lo = kIntMin, int hi = kIntMax);
// a - b and a + b for 64-bit times and gaps, held at the type's limits.
int64_t SaturatingSub(int64_t a, int64_t b);
int64_t SaturatingAdd64(int64_t a, int64_t b);

// The int under `key` (`def` when absent) held in [lo, hi].
int ReadInt(const std::string& key, int def, int lo, int hi);
// The float under `key` (`def` when absent or not a number) held in [lo, hi].
float ReadFloat(const std::string& key, float def, float lo, float hi);
// The same, in the range the key's entry in StoredKeys gives (no bounds for a key not in it);
// an absent key gives `def` as it is.
int ReadInt(const std::string& key, int def);
float ReadFloat(const std::string& key, float def);
// Adds `amount` to the counter under `key` (read with `def`, held at `lo` or more) and
// stores the sum, which stops at the int limit. Returns it.
int AddToCounter(const std::string& key, int64_t amount, int def = 0, int lo = 0);
// The same for a non-negative float total (lifetime seconds): it stops at the float limit.
float AddToTotal(const std::string& key, float amount);

}  // namespace sl::stored
