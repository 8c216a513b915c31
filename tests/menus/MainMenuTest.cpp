/*
 * Plays the main menu through its buttons and the back key, then checks which panels show, what
 * was stored, which static flags changed and which ads were requested. Tests write PlayerPrefs and
 * statics first and call LoadMenu afterwards, because the menu takes its starting state from them
 * as it loads. A second LoadMenu in a test acts as the next visit: stored values and statics carry
 * over, so a static must be changed by hand to prove that a value came from the store. Delayed
 * effects are reached by stepping the engine's time.
 */
#include <gtest/gtest.h>

#include "menus/MenusTestSupport.h"
#include "platform/core/SceneManager.h"
#include "ride/BodyTrigger.h"

namespace sl {
namespace {

// Look-ups go by name, so these paths must match the scene letter for letter, including spellings
// such as "LevelSelctionPanel".
const char* const kNGP = "Canvas/NewGamePanel";
const char* const kLSP = "Canvas/LevelSelctionPanel";
const char* const kGarage = "Canvas/garagePanel";
const char* const kSUP = "Canvas/garagePanel/StoreUpgradePanel";
const char* const kQuit = "Canvas/QuitPanel";
const char* const kSettings = "Canvas/settingPanel";
const char* const kStats = "Canvas/statsPanel";
const char* const kEnergy = "Canvas/EnergyStorePanel";
const char* const kRateUs = "Canvas/RateUsPanel";
const char* const kCongrat = "Canvas/CongratDialog";
const char* const kPrice = "Canvas/garagePanel/StoreUpgradePanel/PriceGroup";
const char* const kPriceText = "Canvas/garagePanel/StoreUpgradePanel/PriceGroup/PriceText";
const char* const kSelect = "Canvas/garagePanel/StoreUpgradePanel/select";

using MenusTest = test::MenusFixture;

TEST_F(MenusTest, FirstStartOfAFreshStore) {
    // Leftovers of an earlier level are set up on purpose; without them the cleared values checked
    // below could simply be the defaults.
    GamePlayDesign::isStar[1] = true;
    GamePlayDesign::isCheckPointCollected = true;
    BodyTrigger::Star = 2;
    LoadMenu();
    EXPECT_EQ(PlayerPrefs::GetInt("PopCount"), 1);
    // The first bike is owned from the start, without a purchase.
    EXPECT_EQ(PlayerPrefs::GetInt("bike0"), 1);
    EXPECT_EQ(TextOf("Canvas/CoinCounter"), "0");
    // Button steering: the tilt choice is the one to press.
    EXPECT_TRUE(Interactable("Canvas/settingPanel/Gravity"));
    EXPECT_FALSE(Interactable("Canvas/settingPanel/Handle"));
    EXPECT_TRUE(Shown("Canvas/settingPanel/ControlButtons"));
    EXPECT_FALSE(Shown("Canvas/settingPanel/ControlTilt"));
    EXPECT_FALSE(MainMenu::isAcceleormeter);
    EXPECT_TRUE(Shown("Canvas/settingPanel/music/MusicOn"));
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_TRUE(Shown("Canvas/settingPanel/vibration/VibrationOn"));
    EXPECT_TRUE(Shown("Bikes/Bike0"));
    EXPECT_TRUE(Shown("Canvas/garagePanel/StoreUpgradePanel/InfoCards/BikeCard0"));
    // Only card 1 opens.
    EXPECT_TRUE(Obj(std::string(kLSP) + "/Page0/LevelCard1")->GetComponent<Image>()->raycastTarget);
    EXPECT_FALSE(Shown(std::string(kLSP) + "/Page0/LevelCard1/Lock1"));
    EXPECT_FALSE(Obj(std::string(kLSP) + "/Page0/LevelCard2")->GetComponent<Image>()->raycastTarget);
    EXPECT_TRUE(Shown(std::string(kLSP) + "/Page0/LevelCard2/Lock2"));
    EXPECT_FALSE(Shown(kRateUs));
    EXPECT_FALSE(Shown(kCongrat));
    EXPECT_TRUE(Shown(kNGP));
    // The run state of the last level is cleared.
    EXPECT_FALSE(GamePlayDesign::isStar[1]);
    EXPECT_FALSE(GamePlayDesign::isCheckPointCollected);
    EXPECT_EQ(BodyTrigger::Star, 0);
    EXPECT_EQ(Ads("showBanner"), 1);
    LoadMenu();
    // The count lives in the store and rises by one with each menu load, here from 1 to 2.
    EXPECT_EQ(PlayerPrefs::GetInt("PopCount"), 2);
}

TEST_F(MenusTest, BackActionTableRowByRow) {
    // Panels in this order: main, level selection, garage, the garage's bike panel, quit,
    // settings, statistics, energy. One letter per panel: 1 shown, 0 hidden.
    const char* panels[] = {kNGP, kLSP, kGarage, kSUP, kQuit, kSettings, kStats, kEnergy};
    // Both strings hold one character per entry of `panels`, in the same order, so a new panel
    // needs a new character in each row.
    struct Row {
        const char* situation;
        const char* before;
        const char* after;
    };
    // In the second row "10010000" becomes "00011000": the first character drops as main closes
    // and the fifth rises as the quit dialog opens, while the fourth, the bike panel, is left
    // alone.
    const Row rows[] = {
        {"main and level selection", "11110001", "10010000"},
        {"main only: the quit dialog", "10010000", "00011000"},
        {"garage", "00110001", "10010000"},
        {"after select: garage over the levels", "01100000", "11000000"},
        {"level selection alone: the garage", "01000001", "00100000"},
        {"quit dialog", "00011000", "10010000"},
        // The bike panel's own flag stays set inside the hidden garage; it does not
        // capture the back key from the screens that follow it in the table.
        {"settings", "00010101", "10010000"},
        {"statistics", "00000011", "10000000"},
        {"energy panel", "00000001", "10000000"},
        {"nothing", "00000000", "00000000"},
    };
    LoadMenu();
    for (const Row& r : rows) {
        // All eight flags are set for each row, so no row depends on where the previous one ended.
        for (int i = 0; i < 8; ++i) Obj(panels[i])->SetActive(r.before[i] == '1');
        Press("back");
        std::string got;
        // Shown reports the panel's own flag, not whether its parents are on: results such as
        // "10010000" have the bike panel set while its garage is hidden.
        for (int i = 0; i < 8; ++i) got += Shown(panels[i]) ? '1' : '0';
        EXPECT_EQ(got, r.after) << r.situation;
    }
}

TEST_F(MenusTest, BackKeyOpensTheQuitDialogWithTheExitAdAndBackAgainCloses) {
    LoadMenu();
    // Ads have to be initialised and given time to load before the exit ad can be requested.
    sdk::Mediation().Init(true);
    engine.StepSeconds(1.0);
    // A baseline, so that only the request caused by the quit dialog is counted.
    int before = Ads("showInterstitial", 0);
    Input::InjectKey(KeyCode::Escape, true);
    engine.Step();
    Input::InjectKey(KeyCode::Escape, false);
    engine.Step();
    EXPECT_TRUE(Shown(kQuit));
    EXPECT_FALSE(Shown(kNGP));
    // The ad comes shortly after the dialog, not with it: none has been requested after two
    // frames, and one has after a further quarter of a second.
    EXPECT_EQ(Ads("showInterstitial", 0), before);
    engine.StepSeconds(0.25);
    EXPECT_EQ(Ads("showInterstitial", 0), before + 1);
    sdk->mediation().CloseInterstitial();
    engine.Step();
    Press("back");
    EXPECT_FALSE(Shown(kQuit));
    EXPECT_TRUE(Shown(kNGP));
    EXPECT_FALSE(engine.quitRequested());
    Press("close");  // only the click
    EXPECT_TRUE(Shown(kNGP));
    Tap("quit");
    EXPECT_TRUE(Shown(kQuit));
    Tap("quitYes");
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(MenusTest, MusicAndVibrationSwitchesTwiceReturnToTheirFirstState) {
    LoadMenu();
    Press("music");
    // The stored numbers are inverted: 1 means switched off and 0 on. A key that was never written
    // reads as 0, so a fresh store starts with music and vibration on.
    EXPECT_EQ(PlayerPrefs::GetInt("music"), 1);
    EXPECT_TRUE(AudioListener::pause);  // every sound, not only the music
    EXPECT_FALSE(Shown("Canvas/settingPanel/music/MusicOn"));
    EXPECT_TRUE(Shown("Canvas/settingPanel/music/MusicOff"));
    Press("music");
    EXPECT_EQ(PlayerPrefs::GetInt("music"), 0);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_TRUE(Shown("Canvas/settingPanel/music/MusicOn"));
    EXPECT_FALSE(Shown("Canvas/settingPanel/music/MusicOff"));

    Press("vibration");
    EXPECT_EQ(PlayerPrefs::GetInt("vibration"), 1);
    EXPECT_FALSE(Shown("Canvas/settingPanel/vibration/VibrationOn"));
    EXPECT_TRUE(Shown("Canvas/settingPanel/vibration/VibrationOff"));
    Press("vibration");
    EXPECT_EQ(PlayerPrefs::GetInt("vibration"), 0);
    EXPECT_TRUE(Shown("Canvas/settingPanel/vibration/VibrationOn"));
    EXPECT_FALSE(Shown("Canvas/settingPanel/vibration/VibrationOff"));

    // Stored switches are read back at the next start.
    Press("music");
    Press("vibration");
    LoadMenu();
    EXPECT_TRUE(AudioListener::pause);
    // The menu's own fields run the other way from the store: false here goes with a stored 1.
    EXPECT_FALSE(menu()->isMusic);
    EXPECT_FALSE(menu()->vibration);
    EXPECT_TRUE(Shown("Canvas/settingPanel/vibration/VibrationOff"));
}

TEST_F(MenusTest, SteeringSwitchIsStoredAndReadBackAtTheNextStart) {
    LoadMenu();
    Tap("setting");
    Tap("Gravity");  // the tilt choice
    // Steering is stored as the text "true" or "false", not as a number; "true" is tilt.
    EXPECT_EQ(PlayerPrefs::GetString("control"), "true");
    EXPECT_TRUE(MainMenu::isAcceleormeter);
    EXPECT_TRUE(Shown("Canvas/settingPanel/ControlTilt"));
    EXPECT_FALSE(Shown("Canvas/settingPanel/ControlButtons"));

    // The static would survive the reload within one process, so it is cleared to show that the
    // value after LoadMenu comes from the store.
    MainMenu::isAcceleormeter = false;  // a new launch
    LoadMenu();
    EXPECT_TRUE(MainMenu::isAcceleormeter);
    // The choice in force cannot be pressed, only the other one: with tilt on, Handle is open and
    // Gravity closed.
    EXPECT_TRUE(Interactable("Canvas/settingPanel/Handle"));
    EXPECT_FALSE(Interactable("Canvas/settingPanel/Gravity"));
    EXPECT_TRUE(menu()->isControl);
    Press("control");  // the first press goes back to the buttons
    EXPECT_EQ(PlayerPrefs::GetString("control"), "false");
    EXPECT_FALSE(MainMenu::isAcceleormeter);
    EXPECT_TRUE(Interactable("Canvas/settingPanel/Gravity"));
}

TEST_F(MenusTest, GarageBrowsingWrapsAndShowsPricesOfBikesNotOwned) {
    LoadMenu();
    Tap("garage");
    EXPECT_TRUE(Shown(kGarage));
    Press("prevB");  // from bike 0 back to bike 2
    // There are three bikes and the index wraps at both ends: one step back from 0 gives 2, one
    // step on from 2 gives 0.
    EXPECT_EQ(menu()->bikeIndex, 2);
    EXPECT_EQ(TextOf(kPriceText), "8000");
    // Price, card and select button change at once with the index; only the model waits.
    EXPECT_FALSE(Interactable(kSelect));
    EXPECT_TRUE(Shown(kPrice));
    EXPECT_TRUE(Shown("Canvas/garagePanel/StoreUpgradePanel/InfoCards/BikeCard2"));
    EXPECT_FALSE(Shown("Canvas/garagePanel/StoreUpgradePanel/InfoCards/BikeCard0"));
    EXPECT_TRUE(Shown("Bikes/Bike0"));  // the model changes a second later
    EXPECT_FALSE(Obj("GarageAnim")->GetComponent<Animator>()->GetBool("Button"));
    // A little more than the one-second delay, so the swap is surely done. The animator's flag is
    // down during the change and up again after it.
    engine.StepSeconds(1.05);
    EXPECT_FALSE(Shown("Bikes/Bike0"));
    EXPECT_TRUE(Shown("Bikes/Bike2"));
    EXPECT_TRUE(Obj("GarageAnim")->GetComponent<Animator>()->GetBool("Button"));
    EXPECT_FALSE(Shown(kSelect));  // kept in step with ownership each frame

    Press("nextB");  // from bike 2 on to bike 0, which is owned
    EXPECT_EQ(menu()->bikeIndex, 0);
    EXPECT_FALSE(Shown(kPrice));
    EXPECT_TRUE(Interactable(kSelect));
    engine.StepSeconds(1.05);
    EXPECT_TRUE(Shown("Bikes/Bike0"));
    EXPECT_FALSE(Shown("Bikes/Bike2"));
    EXPECT_TRUE(Shown(kSelect));
    Press("nextB");
    // One step on from bike 0 is bike 1, whose price the purchase tests below rely on.
    EXPECT_EQ(TextOf(kPriceText), "4000");
}

TEST_F(MenusTest, BuyingABikeNeedsItsFullPrice) {
    struct Case {
        int coins;
        bool bought;
        int left;
    };
    // The cases sit around the price of 4000: one coin short buys nothing and keeps 3999, the
    // exact sum leaves 0, and 5000 leaves 1000.
    for (Case c : {Case{3999, false, 3999}, Case{4000, true, 0}, Case{5000, true, 1000}}) {
        // Ownership is stored, so without this the 5000 case would begin with the bike bought in
        // the case before.
        PlayerPrefs::DeleteKey("bike1");
        PlayerPrefs::SetInt("coins", c.coins);
        LoadMenu();
        Tap("garage");
        Press("nextB");
        Tap("purchase");
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), c.left) << c.coins;
        EXPECT_EQ(PlayerPrefs::GetInt("bike1"), c.bought ? 1 : 0) << c.coins;
        EXPECT_EQ(Shown("Canvas/garagePanel/CoinsStore"), !c.bought) << c.coins;
        EXPECT_EQ(Shown("Canvas/garagePanel/NotEnough"), !c.bought) << c.coins;
        EXPECT_EQ(Shown(kCongrat), c.bought) << c.coins;
        if (c.bought) {
            EXPECT_EQ(TextOf("Canvas/CongratDialog/CongratText"), "Congratulations..!!!");
            EXPECT_EQ(TextOf("Canvas/CoinCounter"), std::to_string(c.left));
            EXPECT_FALSE(Shown(kPrice));
            EXPECT_TRUE(Interactable(kSelect));
            EXPECT_EQ(Obj("Main Camera")->transform()->childCount(), 1);  // the confetti
        }
        engine.StepSeconds(1.1);
        EXPECT_FALSE(Shown("Canvas/garagePanel/NotEnough")) << c.coins;  // the notice lasts a second
        // Together with the 1.1 seconds above this makes 5.1, just past the dialog's five.
        engine.StepSeconds(4.0);
        EXPECT_FALSE(Shown(kCongrat)) << c.coins;  // the dialog hides itself after 5 s
    }
}

TEST_F(MenusTest, FreeBikeAfterLevelFour) {
    PlayerPrefs::SetInt("LevelFrothCleared", 1);
    // Far less than the usual 4000, so owning the bike with this balance untouched proves that
    // nothing was charged.
    PlayerPrefs::SetInt("coins", 120);
    PlayerPrefs::SetInt("UnlockedLevel", 5);
    GamePlayDesign::isLevelComplete = true;
    PlayerPrefs::SetInt("userSelectedLevel", 4);
    LoadMenu();
    // The offer takes the player straight to the garage with bike 1 on show, in place of the main
    // panel or the level selection.
    EXPECT_TRUE(Shown(kGarage));
    EXPECT_FALSE(Shown(kNGP));
    EXPECT_FALSE(Shown(kLSP));
    EXPECT_EQ(menu()->bikeIndex, 1);
    EXPECT_TRUE(Shown("Bikes/Bike1"));
    EXPECT_FALSE(Shown("Bikes/Bike0"));
    EXPECT_EQ(TextOf(kPriceText), "Free");
    EXPECT_FALSE(Shown("Canvas/garagePanel/StoreUpgradePanel/Specs"));
    EXPECT_FALSE(Shown("Canvas/garagePanel/StoreUpgradePanel/Badge"));
    EXPECT_EQ(TextOf("Canvas/CongratDialog/CongratText"),
              "Congratulations You Have Unlocked R-UVOVO 200CC Bike For Free");
    EXPECT_TRUE(Shown(kCongrat));
    engine.StepSeconds(5.1);
    EXPECT_FALSE(Shown(kCongrat));

    // The price group outlives the dialog because the bike is on offer but not yet owned.
    EXPECT_TRUE(Shown(kPrice));
    Tap("purchase");
    EXPECT_EQ(PlayerPrefs::GetInt("bike1"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 120);  // free
    EXPECT_TRUE(Shown(kCongrat));

    // Owned, with the flag still up: the buy button does nothing, whatever bike is shown.
    Press("nextB");
    EXPECT_EQ(menu()->bikeIndex, 2);
    // Hidden by hand, so that the check below shows the second press did not open it again.
    Obj(kCongrat)->SetActive(false);
    Press("purchase");
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 120);
    EXPECT_EQ(PlayerPrefs::GetInt("bike2"), 0);
    EXPECT_FALSE(Shown(kCongrat));
    // The press also brings the garage back from bike 2 to the free bike.
    EXPECT_EQ(menu()->bikeIndex, 1);

    // The next visit no longer offers it.
    LoadMenu();
    EXPECT_FALSE(Shown(kCongrat));
}

TEST_F(MenusTest, SelectStoresTheBikeAndOpensTheLevels) {
    // Bike 2 has to be owned beforehand, as select is closed for a bike that is not.
    PlayerPrefs::SetInt("bike2", 1);
    LoadMenu();
    Tap("garage");
    Press("prevB");
    engine.StepSeconds(1.05);
    Tap("select");
    // The choice goes to two places: the store, for later visits, and the static CurrentBike.
    EXPECT_EQ(PlayerPrefs::GetInt("bikes"), 2);
    EXPECT_EQ(MainMenu::CurrentBike, 2);
    EXPECT_TRUE(Shown(kLSP));
    EXPECT_FALSE(Shown(kSUP));
    EXPECT_FALSE(Shown(kNGP));
    // The number in this key counts from 0, so with only card 1 open it is 0.
    EXPECT_EQ(PlayerPrefs::GetInt("UnclockAnimationPlayed0"), 1);
    // The chosen bike is shown at the next visit; the garage comes back whole.
    LoadMenu();
    EXPECT_EQ(menu()->bikeIndex, 2);
    EXPECT_TRUE(Shown("Bikes/Bike2"));
    Tap("garage");
    // Select had switched the bike panel's own flag off. The whole chain is checked here, since
    // the panel's flag alone would not show that the garage around it is open.
    EXPECT_TRUE(Obj(kSUP)->activeInHierarchy());
}

}  // namespace
}  // namespace sl
