/*
 * Brings stored numbers into range as they are read, and adds to them without wrapping. The reads
 * without bounds take them from the key's entry in the table; the others take them from the
 * caller. The two adding functions read with explicit bounds, saturate the sum and write it back.
 */
#include "state/StoredValues.h"

#include <cmath>

#include "platform/store/SettingsStore.h"
#include "state/StoredKeys.h"

namespace sl::stored {

// NaN fails both comparisons and would come out unchanged, so it is tested first.
float Clamp(float v, float lo, float hi, float nan) {
    if (std::isnan(v)) return nan;
    return v < lo ? lo : v > hi ? hi : v;
}

int SaturatingAdd(int a, int64_t b, int lo, int hi) {
    // Both sides fit in 64 bits once b is held to the int range's width.
    const int64_t width = int64_t(kIntMax) - int64_t(kIntMin);
    // With a = 5 and b at the 64-bit maximum, the step becomes 4294967295 and the sum 4294967300,
    // which is then cut to `hi`.
    int64_t step = b > width ? width : b < -width ? -width : b;
    int64_t sum = int64_t(a) + step;
    return sum < lo ? lo : sum > hi ? hi : int(sum);
}

int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    // A difference can overflow upward only when b is negative, so b's sign picks the limit.
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingAdd64(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int ReadInt(const std::string& key, int def, int lo, int hi) {
    return Clamp(PlayerPrefs::GetInt(key, def), lo, hi);
}

float ReadFloat(const std::string& key, float def, float lo, float hi) {
    // The default is clamped as well, so a NaN in the store cannot bring in a value outside the
    // range.
    return Clamp(PlayerPrefs::GetFloat(key, def), lo, hi, Clamp(def, lo, hi, lo));
}

int ReadInt(const std::string& key, int def) {
    int v = PlayerPrefs::GetInt(key, def);
    const StoredKey* k = FindStoredKey(key);
    // Without the HasKey test, a default outside the range, such as -1 for "absent", would be
    // clamped and lose its meaning.
    if (!k || !PlayerPrefs::HasKey(key)) return v;
    return Clamp(v, int(k->lo), int(k->hi));
}

float ReadFloat(const std::string& key, float def) {
    float v = PlayerPrefs::GetFloat(key, def);
    const StoredKey* k = FindStoredKey(key);
    if (!k || !PlayerPrefs::HasKey(key)) return v;
    float lo = float(k->lo), hi = float(k->hi);
    return Clamp(v, lo, hi, Clamp(def, lo, hi, lo));
}

int AddToCounter(const std::string& key, int64_t amount, int def, int lo) {
    int sum = SaturatingAdd(ReadInt(key, def, lo, kIntMax), amount, lo, kIntMax);
    PlayerPrefs::SetInt(key, sum);
    return sum;
}

float AddToTotal(const std::string& key, float amount) {
    constexpr float kMax = std::numeric_limits<float>::max();
    float now = ReadFloat(key, 0, 0, kMax);
    // A negative or NaN amount adds nothing, and a sum that overflows to infinity is held at kMax.
    float sum = Clamp(now + Clamp(amount, 0, kMax, 0), 0, kMax, now);
    PlayerPrefs::SetFloat(key, sum);
    return sum;
}

}  // namespace sl::stored
