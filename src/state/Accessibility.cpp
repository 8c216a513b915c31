/*
 * Answers from the settings store on each call and keeps nothing in memory, so a changed switch or
 * button place counts from the next call on. Read, Write and Forget meet through the three key
 * builders, and Clamp works on a Place alone without touching the store.
 */
#include "state/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/store/SettingsStore.h"
#include "state/StoredValues.h"

namespace sl::access {

bool On(const char* key) {
    return PlayerPrefs::GetInt(key, 0) == 1;
}

float TextScale() {
    return On(kLargeText) ? kLargeTextScale : 1.0f;
}

namespace touch {

bool IsRideButton(const std::string& name) {
    return std::find(std::begin(kButtons), std::end(kButtons), name) != std::end(kButtons);
}

std::string KeyX(const std::string& name) {
    return "TouchX" + name;
}
std::string KeyY(const std::string& name) {
    return "TouchY" + name;
}
std::string KeySize(const std::string& name) {
    return "TouchSize" + name;
}

bool Read(const std::string& name, Place& out) {
    // Both coordinates must be stored, or `out` stays as the caller filled it; the size key is not
    // asked for here.
    if (!PlayerPrefs::HasKey(KeyX(name)) || !PlayerPrefs::HasKey(KeyY(name))) return false;
    out.x = stored::ReadFloat(KeyX(name), 0.5f, 0, 1);
    out.y = stored::ReadFloat(KeyY(name), 0.5f, 0, 1);
    out.size = stored::ReadFloat(KeySize(name), 1, kMinSize, kMaxSize);
    return true;
}

void Write(const std::string& name, Place p) {
    PlayerPrefs::SetFloat(KeyX(name), stored::Clamp(p.x, 0, 1, 0.5f));
    PlayerPrefs::SetFloat(KeyY(name), stored::Clamp(p.y, 0, 1, 0.5f));
    PlayerPrefs::SetFloat(KeySize(name), stored::Clamp(p.size, kMinSize, kMaxSize, 1));
}

void Forget() {
    // Goes by kButtons, so a place written under a name outside that list stays stored.
    for (const char* b : kButtons) {
        PlayerPrefs::DeleteKey(KeyX(b));
        PlayerPrefs::DeleteKey(KeyY(b));
        PlayerPrefs::DeleteKey(KeySize(b));
    }
    PlayerPrefs::DeleteKey(kMirror);
}

Place Clamp(Place p, float halfW, float halfH) {
    p.size = stored::Clamp(p.size, kMinSize, kMaxSize, 1);
    auto keep = [](float c, float half) {
        // Negated so that a NaN half size is centred too. From 0.5 up, the low bound would pass
        // the high one, which std::clamp does not allow. With half 0.1, a centre of 0.95 becomes
        // 0.9.
        if (!(half < 0.5f)) return 0.5f;
        return std::clamp(std::isfinite(c) ? c : 0.5f, half, 1 - half);
    };
    p.x = keep(p.x, halfW);
    p.y = keep(p.y, halfH);
    return p;
}

}  // namespace touch

}  // namespace sl::access
