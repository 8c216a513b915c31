#pragma once
// A headless engine with the menu fixture scene: input, UI and the services' stand-ins,
// a fixed local clock, an English locale, and the class-wide state of both scenes reset.
#include <memory>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "energy/EnergyManager.h"
#include "energy/LocalClock.h"
#include "gameplay/GamePlayDesign.h"
#include "menus/MainMenu.h"
#include "menus/MenusComponents.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "platform/script/Registry.h"
#include "platform/sdk/SdkSystem.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "props/DisableDialogAfterDelay.h"
#include "services/MenuRewards.h"
#include "state/NumberFormats.h"

namespace sl::test {

// A fixed clock: 2026-06-01 12:00 local, in seconds since year 1.
constexpr int64_t kMenusTestNow = 63'915'912'000;

struct MenusFixture : EngineFixture {
    MenusFixture() {
        Screen::Reset();
        Screen::SetSize(1280, 720);
        LocalClock::Set(kMenusTestNow);
        NumberLocale::Set("en_US.UTF-8");
        // The menu fixture is the content's "MainMenu", so scene loads by name and index
        // (a level start, the way back) land on the fixtures.
        engine.SetContentDir(FixturePath("menus/content"));
        RegisterMenusComponents();
        Registry::Register<DisableDialogAfterDelay>("DisableDialogAfterDelay");
        engine.AddSystem(std::make_unique<InputSystem>());
        engine.AddSystem(std::make_unique<UiSystem>());
        sdk = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>()));
        GamePlayDesign::LevelPanel = false;
        GamePlayDesign::isLevelComplete = false;
        MainMenu::CurrentBike = 0;
        MainMenu::isAcceleormeter = false;
        AudioListener::pause = false;
        MenuRewards::Forget();
        Application::ClearOpenedURLs();
        Input::Reset();
    }
    ~MenusFixture() override {
        engine.scenes().Clear();  // while the log is still quiet (leaving hides the banner)
        LocalClock::Set(std::nullopt);
        NumberLocale::Reset();
        AudioListener::pause = false;
        Time::timeScale = 1;
        Screen::Reset();
    }

    // Loads the menu fixture (a new menu visit) and runs its first frame.
    void LoadMenu() {
        std::string err;
        ASSERT_TRUE(engine.scenes().LoadNow("MainMenu", &err)) << err;
        engine.Step();
    }
    MainMenu* menu() { return FindObjectOfType<MainMenu>(true); }
    EnergyManager* energy() { return FindObjectOfType<EnergyManager>(true); }
    GameObject* Obj(const std::string& path) {
        for (GameObject* go : engine.scenes().Objects())
            if (go->IsAlive() && go->path() == path) return go;
        ADD_FAILURE() << "no object " << path;
        static GameObject none("none");
        return &none;
    }
    bool Shown(const std::string& path) { return Obj(path)->activeSelf(); }
    std::string TextOf(const std::string& path) {
        Text* t = Obj(path)->GetComponent<Text>();
        return t ? t->text : "<no text>";
    }
    bool Interactable(const std::string& path) { return Obj(path)->GetComponent<Button>()->interactable; }
    // A button name sent the way the scene's buttons send it.
    void Press(const std::string& name) { menu()->MainMenuButtons(name); }
    // A scripted tap on the UI object of that name (down one frame, up the next).
    void Tap(const std::string& name) {
        ASSERT_TRUE(Input::InjectPointerOnObject(name, true)) << name;
        engine.Step();
        ASSERT_TRUE(Input::InjectPointerOnObject(name, false)) << name;
        engine.Step();
    }
    // How many times the log has the line "Analytics: <event>".
    int Events(const std::string& event) {
        int n = 0;
        for (auto& l : Log::Lines())
            if (l == "Analytics: " + event) ++n;
        return n;
    }
    int Ads(const std::string& call, int placement = -1) {
        int n = 0;
        for (auto& e : sdk::AdsDumpList()) {
            const Value* c = e.find("call");
            if (!c || !c->isString() || c->asString() != call) continue;
            const Value* p = e.find("placement");
            if (placement >= 0 && (!p || !p->isNumber() || int(p->asNumber()) != placement)) continue;
            ++n;
        }
        return n;
    }
    sdk::SdkSystem* sdk = nullptr;
};

}  // namespace sl::test
