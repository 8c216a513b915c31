/*
 * Builds one table of stored settings keys, finds the entry that describes a given key, and says
 * in words why a value does not fit its entry. Small builders make single entries, and wrappers
 * widen one entry into a numbered or button-named family; MakeTable combines them and StoredKeys
 * keeps the result. FindStoredKey returns a pointer into that table, and CheckStoredValue tests a
 * value against such an entry, type first, then range or text. The code here works on keys and
 * values handed to it and does not touch the store.
 */
#include "state/StoredKeys.h"

#include <fmt/core.h>

#include <cfloat>
#include <charconv>
#include <cmath>

#include "platform/store/PoseTrack.h"
#include "state/Accessibility.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

namespace {

using G = GameConstants;
// Held as a double because `lo` and `hi` are doubles; 2147483647 is exact there, so the highest
// int still passes the range check.
constexpr double kInt = stored::kIntMax;
constexpr int kLevels = G::maxLevel;
constexpr int kBikes = 3;             // the garage's bikes
constexpr int kMostLevels = 100;      // "TotalLevels": no real scene holds more
constexpr int kMostCheckpoints = 99;  // "CheckpointsReached": no course has more
constexpr double kMaxEnergy = 110;    // a full meter and the cell a video adds to it

bool ControlText(const std::string& t) {
    return t == "true" || t == "false";
}

// "LastPlayedTime": seconds as a decimal number, with leading zeros to 16 digits.
bool StoredTimeText(const std::string& t) {
    // One leading minus is skipped so that only the digits are parsed. from_chars would take a
    // second minus by itself, which is why "--5" has to be turned away below.
    const char* b = t.data() + (t.size() > 0 && t[0] == '-' ? 1 : 0);
    const char* e = t.data() + t.size();
    int64_t v = 0;
    auto r = std::from_chars(b, e, v);
    // Needs at least one digit, a value that fits in 64 bits, and no leftover text:
    // "0000000000000042" passes, while "-", "12s" and "1.5" fail. The `b != e` test comes first
    // because it guards the read of `*b`.
    return b != e && *b != '-' && r.ec == std::errc() && r.ptr == e;
}

bool GhostText(const std::string& t) {
    PoseTrack track;
    std::string error;
    // The parse is run only for its verdict; the track and the error text are dropped.
    return PoseTrack::FromText(t, track, error);
}

StoredKey Int(const std::string& name, double lo, double hi) {
    return {name, StoredType::Int, -1, -1, {}, lo, hi};
}
StoredKey Float(const std::string& name, double lo, double hi) {
    return {name, StoredType::Float, -1, -1, {}, lo, hi};
}
// With a null `ok` any string passes, because CheckStoredValue calls the check only when there is
// one.
StoredKey Text(const std::string& name, bool (*ok)(const std::string&), const char* rule) {
    return {name, StoredType::String, -1, -1, {}, 0, 0, ok, rule};
}
// The prefix followed by each touch button's name.
StoredKey PerButton(StoredKey k) {
    // A filled `names` list is what makes FindStoredKey treat the entry's name as a prefix. The
    // type and bounds then hold for each button alike.
    for (const char* b : access::touch::kButtons) k.names.emplace_back(b);
    return k;
}
StoredKey Switch(const std::string& name) {
    return Int(name, 0, 1);
}
// Both ends are included. A `first` of 0 or more marks the entry as numbered, so a range of 1 to 9
// describes the name followed by 1 to 9, but not the bare name.
StoredKey PerN(StoredKey k, int first, int last) {
    k.first = first;
    k.last = last;
    return k;
}

std::vector<StoredKey> MakeTable() {
    namespace touch = access::touch;
    // Families differ in where they count from: stars and bikes start at 0, ghost tracks, splits
    // and checkpoints at 1. A wrong base would leave a key at one end of the family unknown. Row
    // order matters only if two rows describe the same key, as the lookup returns the first match.
    return {
        Int(G::_selectedLevel, 1, kLevels),
        Int(G::_unlockedLevel, 1, kLevels),
        Int(G::_frontFlips, 0, kInt),
        Int(G::_backFlips, 0, kInt),
        Int(G::_totalStarsEarned, 0, 3 * kLevels),
        Float(G::_timeSpent, 0, FLT_MAX),
        Int(G::coins, 0, kInt),
        PerN(Switch(G::unclockAnimationPlayed), 0, kLevels),
        PerN(Int(G::reTryingCount + G::level, 1, kInt), 1, kLevels),
        PerN(Switch(G::levelPlayed), 1, kLevels),
        Switch(G::levelFrothCleared),
        Switch(G::showRateUs),
        Switch(G::rateUsClicked),
        Float(G::currentEnergy, 0, kMaxEnergy),
        Text(G::lastPlayedTime, StoredTimeText, "a whole number of seconds, 16 digits"),
        Switch(G::showEnergyStorePanel),
        Switch(G::energyDetected),
        Int(G::totalLevels, 0, kMostLevels),
        Int(G::totalRewardInLevel, 0, kInt),
        Switch(G::restart),
        Int(G::popCount, 0, kInt),
        PerN(Switch(G::bike), 0, kBikes - 1),
        Int(G::bikes, 0, kBikes - 1),
        Text(G::control, ControlText, "\"true\" or \"false\""),
        Switch(G::music),
        Switch(G::vibration),
        Switch(G::sfx),
        Switch(G::backgroundSound),
        PerN(Int(G::star, 0, 3), 0, kLevels - 1),
        Switch(G::consentAccepted),
        Int(G::consentValue, stored::kIntMin, kInt),
        Switch(G::ghost),
        PerN(Text(G::ghostTrack, GhostText, "a ghost track"), 1, kLevels),
        // The splits' text carries its own version and checksum, which the practice ride checks
        // when it reads them (gameplay/BestSplits); any text is kept here.
        PerN(Text(G::ghostSplits, nullptr, nullptr), 1, kLevels),
        PerN(Int(G::checkpointsReached, 0, kMostCheckpoints), 1, kLevels),
        Switch(access::kReducedMotion),
        Switch(access::kHazardCues),
        Switch(access::kLargeText),
        Switch(access::kSubtitles),
        PerButton(Float(touch::KeyX(""), 0, 1)),
        PerButton(Float(touch::KeyY(""), 0, 1)),
        PerButton(Float(touch::KeySize(""), touch::kMinSize, touch::kMaxSize)),
        Switch(touch::kMirror),
        Int(G::windowWidth, 320, 16384),
        Int(G::windowHeight, 240, 16384),
        Switch(G::fullScreen),
    };
}

// N when `key` is `prefix` followed by a decimal number with no leading zeros, else -1.
int NumberAfter(const std::string& key, const std::string& prefix) {
    // A key no longer than the prefix has no number after it; leaving here also keeps the read of
    // `*b` inside the text.
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return -1;
    const char* b = key.data() + prefix.size();
    const char* e = key.data() + key.size();
    // A lone 0 is a number but a padded one is not: with the prefix "star", "star0" gives 0 and
    // "star07" gives -1.
    if (*b == '0' && e - b > 1) return -1;
    int n = 0;
    auto r = std::from_chars(b, e, n);
    // from_chars accepts a minus sign, so "star-3" parses as -3 and the sign test turns it into
    // -1. A trailing letter or a number too big for an int gives -1 as well.
    return r.ec == std::errc() && r.ptr == e && n >= 0 ? n : -1;
}

const char* TypeName(StoredType t) {
    return t == StoredType::Int ? "an int" : t == StoredType::Float ? "a float" : "a string";
}

}  // namespace

const std::vector<StoredKey>& StoredKeys() {
    // Built once, on the first call, even if several threads arrive together. The table is never
    // changed afterwards, so pointers from FindStoredKey stay good for the rest of the run.
    static const std::vector<StoredKey> table = MakeTable();
    return table;
}

const StoredKey* FindStoredKey(const std::string& key) {
    for (const StoredKey& k : StoredKeys()) {
        // Named entries have `first` = -1 too, so they are handled before the plain-key test,
        // which would accept their bare prefix as a key.
        if (!k.names.empty()) {
            if (key.size() > k.name.size() && key.compare(0, k.name.size(), k.name) == 0)
                for (const std::string& n : k.names)
                    if (key.compare(k.name.size(), std::string::npos, n) == 0) return &k;
            continue;
        }
        if (k.first < 0) {
            if (key == k.name) return &k;
            continue;
        }
        int n = NumberAfter(key, k.name);
        // NumberAfter's -1 for "no match" cannot pass, since `first` is 0 or more by this point.
        if (n >= k.first && n <= k.last) return &k;
    }
    return nullptr;
}

std::string CheckStoredValue(const StoredKey& key, const StoreValue& v) {
    // Whatever is neither an int nor a float is taken to be a string, which the std::get in the
    // last branch relies on.
    StoredType has = std::holds_alternative<int32_t>(v) ? StoredType::Int
                     : std::holds_alternative<float>(v) ? StoredType::Float
                                                        : StoredType::String;
    // Types must match exactly: an int 1 under a float key is refused, not converted.
    if (has != key.type)
        return fmt::format("is {}; the game keeps {} here", TypeName(has), TypeName(key.type));
    if (auto* i = std::get_if<int32_t>(&v)) {
        if (*i < key.lo || *i > key.hi) return fmt::format("is {}, outside {} to {}", *i, key.lo, key.hi);
    } else if (auto* f = std::get_if<float>(&v)) {
        // NaN compares false with both bounds and would pass as in range without the isfinite
        // test.
        if (!std::isfinite(*f) || *f < key.lo || *f > key.hi)
            return fmt::format("is {}, outside {} to {}", *f, key.lo, key.hi);
    } else if (key.textOk && !key.textOk(std::get<std::string>(v))) {
        return fmt::format("is not {}", key.textRule);
    }
    return {};
}

}  // namespace sl
