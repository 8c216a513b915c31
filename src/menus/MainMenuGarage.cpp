// The garage: browsing the three bikes, buying one with coins or claiming the free one,
// and choosing the bike to ride.
#include "menus/MainMenu.h"
#include "menus/MenuUtil.h"
#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

using menus::At;
using menus::BikeOwned;
using menus::Child;

namespace {
const char* const kFreeBikeMessage = "Congratulations You Have Unlocked R-UVOVO 200CC Bike For Free";
const char* const kBoughtMessage = "Congratulations..!!!";
}  // namespace

void MainMenu::SetGarageButton(bool on) {
    garageAnim->SetBool("Button", on);
}

// Drops the animator's bool and raises it again a second later. ShowBike starts this next to
// NextBikeAnimation or PrevBikeAnimation, and all three wait 1.0 s, so the garage animation and
// the model swap stay in step; change the waits together.
Routine MainMenu::garagAnimation() {
    SetGarageButton(false);
    co_await Wait(1.0f);
    SetGarageButton(true);
}

// The model changes when the wait ends, to whatever bike is shown by then.
Routine MainMenu::NextBikeAnimation() {
    co_await Wait(1.0f);
    int n = int(Bikes.size());
    // bikeIndex already holds the new bike, so the one to hide is its predecessor, with a wrap at
    // the start: going on from bike 2 of three gives bikeIndex 0, and n - 1 = 2 is hidden.
    At(Bikes, bikeIndex == 0 ? n - 1 : bikeIndex - 1).SetActive(false);
    At(Bikes, bikeIndex).SetActive(true);
}

Routine MainMenu::PrevBikeAnimation() {
    co_await Wait(1.0f);
    int n = int(Bikes.size());
    // Mirror of the forward case: going back from bike 0 gives bikeIndex 2, which is n - 1, so
    // index 0 is hidden.
    At(Bikes, bikeIndex == n - 1 ? 0 : bikeIndex + 1).SetActive(false);
    At(Bikes, bikeIndex).SetActive(true);
}

Routine MainMenu::show() {
    notEnoughText->SetActive(true);
    co_await Wait(1.0f);
    notEnoughText->SetActive(false);
}

// Moves the choice by one and refreshes the panel. The card, price and select button change at
// once, while the 3D model follows when the coroutine's wait ends.
void MainMenu::ShowBike(int step) {
    StartCoroutine(garagAnimation());
    Transform& cards = *UpgradeChild(0);
    for (Transform* card : cards.children()) card->gameObject()->SetActive(false);
    int n = int(Bikes.size());
    bikeIndex += step;
    // The index wraps at both ends: with three bikes, 2 + 1 = 3 becomes 0 and 0 - 1 = -1 becomes
    // 2. This must come before the coroutine and the card look-up below, which both use bikeIndex
    // as a valid position.
    if (bikeIndex > n - 1) bikeIndex = 0;
    if (bikeIndex < 0) bikeIndex = n - 1;
    StartCoroutine(step > 0 ? NextBikeAnimation() : PrevBikeAnimation());
    Child(cards, bikeIndex).gameObject()->SetActive(true);
    GameObject* priceGroup = UpgradeChild(3)->gameObject();
    if (BikeOwned(bikeIndex)) {
        SelectButton()->interactable = true;
        priceGroup->SetActive(false);
        return;
    }
    SelectButton()->interactable = false;
    Text& price = menus::ComponentOf<Text>(*Child(*priceGroup->transform(), 0).gameObject());
    if (bikeIndex == 2)
        price.text = std::to_string(thirdBikePrice);
    else if (bikeIndex == 1)
        price.text = std::to_string(secondBikePrice);
    priceGroup->SetActive(true);
}

// Keeps the choice twice, in the settings store and in the class-wide CurrentBike, then swaps the
// garage panel for the level cards. unlockCardAnimation runs here because the cards are now coming
// on screen.
void MainMenu::SelectBike() {
    StoreUpgradePanel->SetActive(false);
    NewGamePanel->SetActive(false);
    LevelSelctionPanel->SetActive(true);
    PlayerPrefs::SetInt(GameConstants::bikes, bikeIndex);
    CurrentBike = bikeIndex;
    unlockCardAnimation();
}

// Has two paths, chosen by the stored levelFrothCleared flag: at 1 the bike is given without a
// charge, otherwise its price is taken from the coins. Both store ownership as 1 under the bike's
// key, which is what BikeOwned reads, and both end in the congratulation dialog.
void MainMenu::PurchaseBike() {
    GameObject* priceGroup = UpgradeChild(3)->gameObject();
    if (PlayerPrefs::GetInt(GameConstants::levelFrothCleared, 0) == 1) {
        // After level 4 the buy button claims the free bike 1, whatever bike is shown.
        bikeIndex = 1;
        if (BikeOwned(1)) return;
        priceGroup->SetActive(false);
        SelectButton()->interactable = true;
        PlayerPrefs::SetInt(GameConstants::Key(GameConstants::bike, 1), 1);
        int coins = stored::ReadInt(GameConstants::coins, 0);
        PlayerPrefs::SetInt(GameConstants::coins, coins);
        coinsText->text = std::to_string(coins);
    } else {
        int price = bikeIndex == 2 ? thirdBikePrice : bikeIndex == 1 ? secondBikePrice : 0;
        int coins = stored::ReadInt(GameConstants::coins, 0);
        // Checked before anything is written, so a refused purchase leaves coins and ownership
        // untouched and only shows the notice and the coins panel. An exact balance is enough:
        // 4000 coins against a price of 4000 passes and leaves 0.
        if (coins < price) {
            StartCoroutine(show());
            store->SetActive(true);
            return;
        }
        priceGroup->SetActive(false);
        SelectButton()->interactable = true;
        PlayerPrefs::SetInt(GameConstants::Key(GameConstants::bike, bikeIndex), 1);
        PlayerPrefs::SetInt(GameConstants::coins, coins - price);
        coinsText->text = std::to_string(coins - price);
    }
    ShowCongratulationDialog(kBoughtMessage);
}

// Opens the garage directly on bike 1, setting all three models itself instead of waiting for the
// browse coroutines. Nothing is stored here: ownership is written only when PurchaseBike runs with
// levelFrothCleared at 1.
void MainMenu::FreeBikeOffer() {
    garagePanel->SetActive(true);
    bikeIndex = 1;
    At(Bikes, 1).SetActive(true);
    NewGamePanel->SetActive(false);
    At(Bikes, 0).SetActive(false);
    At(Bikes, 2).SetActive(false);
    ShowCongratulationDialog(kFreeBikeMessage);
    Transform& priceGroup = *UpgradeChild(3);
    menus::ComponentOf<Text>(*Child(priceGroup, 0).gameObject()).text = "Free";
    // The price group carries the buy button that claims the bike: it must be on screen.
    priceGroup.gameObject()->SetActive(true);
    UpgradeChild(2)->gameObject()->SetActive(false);
    UpgradeChild(1)->gameObject()->SetActive(false);
}

}  // namespace sl
