// Single-purpose operations of the menu: coin rewards, the statistics screen, the rate-us
// dialog and its rules, and the outside links.
#include "audio/GameSoundsHandler.h"
#include "menus/MainMenu.h"
#include "menus/MenuUtil.h"
#include "platform/device/Application.h"
#include "platform/store/SettingsStore.h"
#include "services/AdsUtility.h"
#include "services/CustomAnalytics.h"
#include "services/MenuRewards.h"
#include "services/ServicesConfig.h"
#include "state/GameConstants.h"
#include "state/NumberFormats.h"
#include "state/StoredValues.h"

namespace sl {

using menus::ChildObject;

// Only files the request, tagged as coins; nothing is paid here. The payment is made in
// rewardCoins.
void MainMenu::ShowRewardVideo() {
    MenuRewards::Request(MenuReward::Coins);
}

// The label takes the total that AddToCounter returns, so it shows the stored balance without a
// second read.
void MainMenu::rewardCoins() {
    int coins = stored::AddToCounter(GameConstants::coins, kVideoCoins);
    coinsText->text = std::to_string(coins);
}

void MainMenu::RewardedVideoComplete() {
    rewardCoins();
    // The amount comes from the same constant that rewardCoins pays, so the message can't drift
    // from the payout.
    congoratText->text = "Congratulations you got " + std::to_string(kVideoCoins) + " coins!!!";
    congoratDialog->SetActive(true);
}

void MainMenu::rewardFail() {
    ChildObject(*NewGamePanel, 10).SetActive(true);
}

// Child 6 is found by position, so reordering the panel's children in the scene changes what gets
// hidden.
void MainMenu::HideCoins() {
    ChildObject(*StoreUpgradePanel, 6).SetActive(false);
}

// Reads the figures from the settings store on each opening and fills the labels before the panel
// appears. A value never stored shows as zero.
void MainMenu::ShowStats() {
    using stored::kIntMax;
    frontFlips->text = std::to_string(stored::ReadInt(GameConstants::_frontFlips, 0));
    backFlips->text = std::to_string(stored::ReadInt(GameConstants::_backFlips, 0));
    totalCoins->text = GroupedInteger(stored::ReadInt(GameConstants::coins, 0));
    totalStars->text = std::to_string(stored::ReadInt(GameConstants::_totalStarsEarned, 0));
    timeSpent->text = TimeSpentText(stored::ReadFloat(GameConstants::_timeSpent, 0));
    statsPanel->SetActive(true);
    NewGamePanel->SetActive(false);
}

// Applies the same rule as LevelSelection but starts no level. Both share the showRateUs flag, so
// an offer made by one silences the other: level 6 can prompt, level 7 can't.
void MainMenu::loadRateUs(int levelNum) {
    if (levelNum % 3 == 0 && PlayerPrefs::GetInt(GameConstants::rateUsClicked, 0) == 0 &&
        PlayerPrefs::GetInt(GameConstants::showRateUs, 0) != 1) {
        PlayerPrefs::SetInt(GameConstants::showRateUs, 1);
        ShowRateUs();
    }
}

void MainMenu::ShowRateUs() {
    RateUsPanel->SetActive(true);
}

// Leaves rateUsClicked alone; what holds back another automatic offer is showRateUs, set when the
// dialog was offered.
void MainMenu::NotNow() {
    CustomAnalytics::logDesignEvent("RateUs_Canceled");
    RateUsPanel->SetActive(false);
}

void MainMenu::RateNow() {
    // Stored before the rating page opens, so the answer is already recorded when the player
    // leaves the game.
    PlayerPrefs::SetInt(GameConstants::rateUsClicked, 1);
    CustomAnalytics::logDesignEvent("RateUsNowClicked");
    RateUsPanel->SetActive(false);
    AdsUtility::openRateApp();
}

// Opens the rating page without the dialog and without setting rateUsClicked, so using it doesn't
// stop a later automatic offer.
void MainMenu::RateUS() {
    AdsUtility::openRateApp();
    CustomAnalytics::logDesignEvent("RateUsNowClicked");
}

void MainMenu::privacy() {
    Application::OpenURL(ServicesConfig::Get().privacyPolicyUrl);
}

void MainMenu::moreBtnClicked() {
    if (GameSoundsHandler* h = GameSoundsHandler::instance.get()) h->ClickFXSound();
    Application::OpenURL(ServicesConfig::Get().publisherPageUrl);
}

}  // namespace sl
