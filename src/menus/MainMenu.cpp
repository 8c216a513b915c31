#include "menus/MainMenu.h"

#include "platform/core/SceneManager.h"

namespace sl {

int MainMenu::CurrentBike = 0;
bool MainMenu::isAcceleormeter = false;
Ref<MainMenu> MainMenu::instance;

MainMenu* MainMenu::Instance() {
    if (!instance) instance = FindObjectOfType<MainMenu>(true);
    return instance.get();
}

}  // namespace sl
