/*
 * Restores a button on each enable by undoing three separate switches: the object's active flag
 * and the enabled flags of its image and its button.
 */
#include "menus/ShowCoinsButton.h"

#include "menus/MenuUtil.h"
#include "platform/script/Registry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace sl {

void ShowCoinsButton::OnEnable() {
    CheckButtonAvailAble();
}

void ShowCoinsButton::CheckButtonAvailAble() {
    // An active object can still have disabled components, so all three are set.
    doubleCoinsButton->SetActive(true);
    menus::ComponentOf<Image>(*doubleCoinsButton).set_enabled(true);
    menus::ComponentOf<Button>(*doubleCoinsButton).set_enabled(true);
}

void ShowCoinsButton::Describe(TypeBuilder<ShowCoinsButton>& t) {
    t.field("doubleCoinsButton", &ShowCoinsButton::doubleCoinsButton);
    t.method("CheckButtonAvailAble", &ShowCoinsButton::CheckButtonAvailAble);
}

}  // namespace sl
