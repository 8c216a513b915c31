// A fresh store's first trip through the game's own scenes, headless, with the menu part
// played by a scenario script: consent, career, the first card; then the level ridden by
// the autopilot, "next" on the complete panel, and back in the menu with card 2 open and
// the level's coins shown.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "components.h"
#include "gameplay/GamePlayDesign.h"
#include "menus/MainMenu.h"
#include "platform/StandardSystems.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/Scenario.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "ride/Autopilot.h"

namespace sl {
namespace {

struct MenusRoundTripTest : test::EngineFixture {
    // Steps frames until `done` holds or `seconds` of game time have passed.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        double end = Time::timeAsDouble + seconds;
        while (!done() && Time::timeAsDouble < end) engine.Step();
        return done();
    }
    static bool Showing(const char* name) {
        GameObject* go = GameObject::Find(name);
        return go && go->activeInHierarchy();
    }
    static std::string Scene() { return SceneManager::GetActiveScene().name; }
};

TEST_F(MenusRoundTripTest, FreshStoreThroughTheFirstLevelAndBack) {
    RegisterGameComponents();
    std::string err, layers = engine.contentDir() + "/layers.json";
    if (std::filesystem::exists(layers)) {
        ASSERT_TRUE(Layers::LoadFile(layers, err)) << err;
    }
    AddStandardSystems(engine);
    Input::Reset();
    GamePlayDesign::LevelPanel = GamePlayDesign::isLevelComplete = false;
    MainMenu::CurrentBike = 0;
    MainMenu::isAcceleormeter = false;
    ASSERT_TRUE(engine.scenes().LoadNow("MainMenu", &err)) << err;
    EnableAutopilot();

    Scenario script;
    ASSERT_TRUE(script.Parse("0.3 tap Yes\n0.8 tap career\n1.5 tap LevelCard1\n", "trip.txt", err)) << err;
    double start = Time::unscaledTimeAsDouble;
    while (!script.Finished() || Time::unscaledTimeAsDouble - start < 2.0) {
        ASSERT_TRUE(script.RunDue(Time::unscaledTimeAsDouble - start));
        engine.Step();
    }
    ASSERT_TRUE(StepUntil([] { return Scene() == "scene2"; }, 5.0));
    EXPECT_EQ(PlayerPrefs::GetInt("userSelectedLevel"), 1);

    ASSERT_TRUE(StepUntil([] { return Showing("next"); }, 120.0)) << "the level was not completed";
    ASSERT_TRUE(Input::InjectPointerOnObject("next", true));
    engine.Step();
    ASSERT_TRUE(Input::InjectPointerOnObject("next", false));
    ASSERT_TRUE(StepUntil([] { return Scene() == "MainMenu" && MainMenu::Instance(); }, 10.0));
    engine.StepFrames(5);

    MainMenu* menu = MainMenu::Instance();
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevel"), 2);
    EXPECT_EQ(menu->UnLockedLevel, 2);
    EXPECT_TRUE(menu->LevelSelctionPanel->activeSelf());
    Transform* cards = menu->LevelChildSelctionPanel.at(0)->transform();
    for (int i = 0; i < 3; ++i) {
        bool open = cards->GetChild(i)->gameObject()->GetComponent<Image>()->raycastTarget &&
                    !menu->locks.at(size_t(i))->activeSelf();
        EXPECT_EQ(open, i < 2) << "card " << i + 1;
    }
    int coins = PlayerPrefs::GetInt("coins");
    EXPECT_GT(coins, 0);
    EXPECT_EQ(menu->coinsText->text, std::to_string(coins));
}

}  // namespace
}  // namespace sl
