#pragma once
// An on/off switch of the settings screen kept in the settings store as an int (1 on, 0 off,
// or with `offWhenSet` like "music" and "vibration": non-zero off, so a missing key is on):
// the button calls Toggle, and the on or the off picture shows what is stored. The reduced-
// motion switch (no camera shake on a crash) and the ghost of the best run are two.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

class SettingSwitch : public Behaviour {
  public:
    std::string key;
    bool offWhenSet = false;
    Ref<GameObject> onImage, offImage;

    void OnEnable() override { Show(); }
    void Toggle();
    bool isOn() const;

    static void Describe(TypeBuilder<SettingSwitch>& t);

  private:
    void Show();
};

}  // namespace sl
