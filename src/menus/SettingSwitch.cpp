#include "menus/SettingSwitch.h"

#include "platform/store/SettingsStore.h"

namespace sl {

bool SettingSwitch::isOn() const {
    return !key.empty() && PlayerPrefs::GetInt(key, 0) == 1;
}

void SettingSwitch::Toggle() {
    if (key.empty()) return;
    PlayerPrefs::SetInt(key, isOn() ? 0 : 1);
    Show();
}

void SettingSwitch::Show() {
    bool on = isOn();
    if (onImage) onImage->SetActive(on);
    if (offImage) offImage->SetActive(!on);
}

void SettingSwitch::Describe(TypeBuilder<SettingSwitch>& t) {
    t.field("key", &SettingSwitch::key)
        .field("onImage", &SettingSwitch::onImage)
        .field("offImage", &SettingSwitch::offImage)
        .method("Toggle", &SettingSwitch::Toggle);
}

}  // namespace sl
