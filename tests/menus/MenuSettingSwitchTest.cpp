// A settings switch keeps its state in the store and shows it.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "menus/SettingSwitch.h"
#include "platform/store/SettingsStore.h"

namespace sl {
namespace {

TEST(MenuSettingSwitch, ToggleStoresAndShows) {
    Engine engine;
    PlayerPrefs::SetInt("ReducedMotion", 1);
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    GameObject* go = GameObject::Create("Switch");
    // The object stays inactive while the component gets its key and images, because the switch
    // reads the store and sets the images as it is activated.
    go->SetActive(false);
    auto* sw = go->AddComponent<SettingSwitch>();
    sw->key = "ReducedMotion";
    sw->onImage = on;
    sw->offImage = off;
    go->SetActive(true);
    EXPECT_TRUE(on->activeSelf()) << "a stored 1 shows as on when the screen opens";
    EXPECT_FALSE(off->activeSelf());
    sw->Toggle();
    // The fallback of -1 tells a stored 0 from a key that is not there.
    EXPECT_EQ(PlayerPrefs::GetInt("ReducedMotion", -1), 0);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    sw->Toggle();
    EXPECT_EQ(PlayerPrefs::GetInt("ReducedMotion", -1), 1);
}

// The ghost's switch follows "music" and "vibration": a missing key is on, non-zero is off.
TEST(MenuSettingSwitch, OffWhenSetReadsAMissingKeyAsOn) {
    Engine engine;
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    GameObject* go = GameObject::Create("Switch");
    go->SetActive(false);
    auto* sw = go->AddComponent<SettingSwitch>();
    sw->key = "ghost";
    // Turns the stored meaning round: a 0 or no key is on, so the first Toggle, from on to off,
    // writes 1.
    sw->offWhenSet = true;
    sw->onImage = on;
    sw->offImage = off;
    go->SetActive(true);
    EXPECT_TRUE(sw->isOn());
    EXPECT_TRUE(on->activeSelf());
    sw->Toggle();
    EXPECT_EQ(PlayerPrefs::GetInt("ghost", -1), 1) << "off is stored as 1";
    EXPECT_TRUE(off->activeSelf());
    sw->Toggle();
    EXPECT_EQ(PlayerPrefs::GetInt("ghost", -1), 0);
    // Written straight to the store, past the switch. The last toggle left it on with 0 stored, so
    // isOn can answer false only by reading the store again.
    PlayerPrefs::SetInt("ghost", 7);
    EXPECT_FALSE(sw->isOn()) << "any non-zero value is off";
}

}  // namespace
}  // namespace sl
