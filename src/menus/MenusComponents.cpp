/*
 * Enters the menu scripts and their helpers, such as splash, energy and settings scripts, in the
 * Registry, each C++ type under a string spelled like its class. It keeps no state of its own, and
 * has to run before these names are looked up. The string is the key, so renaming a class in C++
 * is harmless while its string stays the same, and a new script needs its own entry.
 */
#include "menus/MenusComponents.h"

#include "energy/EnergyManager.h"
#include "menus/GarageDisplay.h"
#include "menus/LevelStrip.h"
#include "menus/MainMenu.h"
#include "menus/ProgressCarry.h"
#include "menus/SceneLoading.h"
#include "menus/SettingSwitch.h"
#include "menus/ShowCoinsButton.h"
#include "menus/TouchLayoutEditor.h"
#include "platform/script/Registry.h"

namespace sl {

void RegisterMenusComponents() {
    Registry::Register<MainMenu>("MainMenu");
    Registry::Register<ObjectRotate>("ObjectRotate");
    Registry::Register<GUIManager>("GUIManager");
    Registry::Register<LevelSelectionCardPlacement>("LevelSelectionCardPlacement");
    Registry::Register<PaginationHandler>("PaginationHandler");
    Registry::Register<LoadLevel_splashScript>("LoadLevel_splashScript");
    Registry::Register<SplashVideo>("SplashVideo");
    Registry::Register<TestScript>("TestScript");
    Registry::Register<ShowCoinsButton>("ShowCoinsButton");
    Registry::Register<EnergyManager>("EnergyManager");
    Registry::Register<SetEnergyBarOnFail>("SetEnergyBarOnFail");
    Registry::Register<EnergyTime>("EnergyTime");
    Registry::Register<SettingSwitch>("SettingSwitch");
    Registry::Register<TouchLayoutEditor>("TouchLayoutEditor");
    Registry::Register<ProgressCarry>("ProgressCarry");
}

}  // namespace sl
