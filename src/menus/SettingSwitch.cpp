/*
 * Binds one integer setting to a pair of pictures, reading the store afresh on every query so that
 * no copy of the state can go stale.
 */
#include "menus/SettingSwitch.h"

#include "platform/store/SettingsStore.h"

namespace sl {

bool SettingSwitch::isOn() const {
    if (key.empty()) return false;
    int stored = PlayerPrefs::GetInt(key, 0);
    // A stored 2 reads as off in both modes.
    return offWhenSet ? stored == 0 : stored == 1;
}

void SettingSwitch::Toggle() {
    if (key.empty()) return;
    bool on = !isOn();
    // Turning on writes 1 normally but 0 with offWhenSet; turning off writes the opposite.
    PlayerPrefs::SetInt(key, on == !offWhenSet ? 1 : 0);
    Show();
}

void SettingSwitch::Show() {
    bool on = isOn();
    if (onImage) onImage->SetActive(on);
    if (offImage) offImage->SetActive(!on);
}

void SettingSwitch::Describe(TypeBuilder<SettingSwitch>& t) {
    t.field("key", &SettingSwitch::key)
        .field("offWhenSet", &SettingSwitch::offWhenSet)
        .field("onImage", &SettingSwitch::onImage)
        .field("offImage", &SettingSwitch::offImage)
        .method("Toggle", &SettingSwitch::Toggle);
}

}  // namespace sl
