/*
 * Runs the main menu: it fills the panels from the stored progress and settings, and turns button
 * names and the back key into panel switches. Awake and OnEnable read the level and the bike, and
 * Start then decides which panel greets the player and sets the switches to match the store.
 * MainMenuButtons and BackPressOPerations do the moving afterwards, with the panels' own active
 * flags as the only record of where the player is. Finished reward videos come in through handlers
 * that live from OnEnable to OnDisable.
 */
#include "menus/MainMenu.h"

#include <algorithm>

#include "audio/GameSoundsHandler.h"
#include "energy/EnergyManager.h"
#include "menus/MenuUtil.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settle.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/script/Registry.h"
#include "platform/script/SceneLoader.h"
#include "platform/sdk/AdMediation.h"
#include "platform/store/SettingsStore.h"
#include "props/DisableDialogAfterDelay.h"
#include "services/AdsUtility.h"
#include "services/MenuRewards.h"
#include "state/GameConstants.h"
#include "state/RunState.h"
#include "state/StoredValues.h"

namespace sl {

using menus::At;
using menus::BikeOwned;
using menus::Child;

Ref<MainMenu> MainMenu::instance;

namespace {
// Each handler is registered under one of these names, and OnDisable removes it by the same name,
// so both places must use the constants.
const char* const kVideoLogMethod = "VideoAdsCompletedLog";
const char* const kRewardMethod = "OnRewardedVideoCompleted";

void ClickSound() {
    // The sound handler survives scene loads; a menu opened without one (a test scene)
    // still works its buttons, silently.
    if (GameSoundsHandler* h = GameSoundsHandler::instance.get()) h->ClickFXSound();
}
}  // namespace

MainMenu* MainMenu::Instance() {
    // Searched for on the first call and again whenever the reference has gone empty; otherwise
    // the kept one is returned. The result can be null when the search finds no menu.
    if (!instance) instance = FindObjectOfType<MainMenu>(true);
    return instance.get();
}

// Parts of the bike panel are found by their position among its children, so reordering those in
// the scene breaks the callers: child 4 carries the select button, and Start reaches into child 0.
Transform* MainMenu::UpgradeChild(int i) const {
    return &Child(*StoreUpgradePanel->transform(), i);
}

Button* MainMenu::SelectButton() const {
    return &menus::ComponentOf<Button>(*UpgradeChild(4)->gameObject());
}

void MainMenu::Awake() {
    // A store without the key reads as level 1, so a new player has the first level.
    UnLockedLevel = stored::ReadInt(GameConstants::_unlockedLevel, 1);
}

void MainMenu::OnEnable() {
    // The bounds passed along are the valid indices of Bikes; max keeps the upper one at 0 when
    // the list is empty.
    bikeIndex = stored::ReadInt(GameConstants::bikes, 0, 0, std::max(int(Bikes.size()) - 1, 0));
    At(Bikes, bikeIndex).SetActive(true);
    auto& completed = sdk::Mediation().rewardedVideoCompleted;
    // Added on each enable and removed on each disable. Without the removal a menu that is shown
    // twice would hold two reward handlers.
    completed.Add(this, kVideoLogMethod, [this] { VideoAdsCompletedLog(); });
    completed.Add(this, kRewardMethod, [this] { OnRewardedVideoCompleted(); });
    // These overwrite whatever the fields held before, so a price set in the scene does not count;
    // change the constants instead.
    secondBikePrice = kSecondBikePrice;
    thirdBikePrice = kThirdBikePrice;
}

void MainMenu::OnDisable() {
    AdsUtility::hideBanner();
    auto& completed = sdk::Mediation().rewardedVideoCompleted;
    completed.Remove(this, kVideoLogMethod);
    completed.Remove(this, kRewardMethod);
    // A video asked for in this visit and not watched pays nothing in the next scene.
    MenuRewards::Forget();
}

void MainMenu::OnDestroy() {
    // Destruction without a disable (the engine's shutdown) must not leave handlers to a
    // freed menu behind.
    sdk::Mediation().rewardedVideoCompleted.RemoveAll(this);
}

void MainMenu::Start() {
    // Starts the time after which the menu counts as at rest; the garage turntable stops its own
    // spin on that signal.
    Settle::After(kDecorationSettleSeconds);
    AdsUtility::showBanner();
    // Counts the starts of the menu in the store, one for each.
    stored::AddToCounter(GameConstants::popCount, 1);

    // This comes before the checks on a finished level, which may open the level selection again.
    if (GamePlayDesignState::LevelPanel) {
        NewGamePanel->SetActive(true);
        LevelSelctionPanel->SetActive(false);
    }
    bool frothCleared = PlayerPrefs::GetInt(GameConstants::levelFrothCleared, 0) == 1;
    if (!BikeOwned(1) && frothCleared) FreeBikeOffer();
    // Back from a finished level there are three cases. Before levelFrothCleared is set, the level
    // selection opens with the card animation. Once it is set and the second bike is not owned,
    // the selection is closed to make room for the offer. With the bike owned, the panels stay as
    // they are. In all three, loadRateUs gets the level that was played.
    if (GamePlayDesignState::isLevelComplete) {
        if (frothCleared) {
            // The free bike's garage has the screen while the bike is still on offer.
            if (!BikeOwned(1)) LevelSelctionPanel->SetActive(false);
        } else {
            LevelSelctionPanel->SetActive(true);
            unlockCardAnimation();
        }
        loadRateUs(stored::ReadInt(GameConstants::_selectedLevel, 0));
    }

    RunState::MenuStarted();

    coinsText->text = std::to_string(stored::ReadInt(GameConstants::coins, 0));
    // Written on every start, so that the first bike is marked as owned even in a new store.
    PlayerPrefs::SetInt(GameConstants::Key(GameConstants::bike, 0), 1);
    Child(*UpgradeChild(0), 0).gameObject()->SetActive(true);

    // The choice is stored as the text "true" or "false", not as a number; a missing key reads as
    // no tilt.
    bool tilt = PlayerPrefs::GetString(GameConstants::control, "") == "true";
    // Exactly one of the two buttons can be pressed at a time. Their state must be set before
    // ApplySteeringGraphics, which reads Handle to learn the mode.
    Handle->interactable = tilt;
    Gravity->interactable = !tilt;
    isControl = tilt;
    ApplySteeringGraphics();

    // The stored value is the reverse of the switch: 0 or no key means music on, 1 means off, so a
    // new player hears it. Turning it off pauses the audio listener and not a single music source.
    if (PlayerPrefs::GetInt(GameConstants::music, 0) != 0) {
        isMusic = false;
        At(MusicOnOffSprite, 0).SetActive(false);
        At(MusicOnOffSprite, 1).SetActive(true);
        AudioListener::pause = true;
    } else {
        isMusic = true;
        At(MusicOnOffSprite, 0).SetActive(true);
        At(MusicOnOffSprite, 1).SetActive(false);
        AudioListener::pause = false;
    }
    // Stored in reverse like the music: 0 or no key means on.
    vibration = PlayerPrefs::GetInt(GameConstants::vibration, 0) == 0;
    At(vibrationOnOffSprite, 0).SetActive(vibration);
    At(vibrationOnOffSprite, 1).SetActive(!vibration);

    levelCheck();
}

void MainMenu::ApplySteeringGraphics() {
    // The button's state is the source here, not `isControl`, so a caller has to update Handle
    // first. One picture of the pair shows and the other is hidden.
    bool tilt = Handle->interactable;
    At(ControlImage, 0).SetActive(!tilt);
    At(ControlImage, 1).SetActive(tilt);
    isAcceleormeter = tilt;
}

void MainMenu::Update() {
    // The back key takes the same route as the on-screen back button, though without the click
    // sound.
    if (Input::GetKeyDown(KeyCode::Escape)) BackPressOPerations();
    GameObject* select = UpgradeChild(4)->gameObject();
    // Checked every frame, so the select button follows a purchase or a change of bike without
    // being told. For a bike that is not owned the button is hidden altogether, not just greyed
    // out.
    if (BikeOwned(bikeIndex)) {
        menus::ComponentOf<Button>(*select).interactable = true;
        select->SetActive(true);
    } else {
        select->SetActive(false);
    }
}

void MainMenu::VideoAdsCompletedLog() {
    Debug::Log("Video Ad completed");
}

void MainMenu::OnRewardedVideoCompleted() {
    // The video itself does not say what it was watched for; the reward noted in MenuRewards does.
    // A video that ends with none noted pays nothing.
    switch (MenuRewards::Take()) {
        case MenuReward::Coins:
            RewardedVideoComplete();
            break;
        case MenuReward::Energy:
            // The energy manager may be absent, and then this reward is passed over.
            if (EnergyManager* e = EnergyManager::_energyManager.get()) e->RewardedVideoComplete();
            break;
        case MenuReward::None:
            break;
    }
}

// Takes one step back. The first branch whose panel is active wins and the rest are skipped, so
// the order of the tests is the rule: a panel that can be open together with another has to be
// tested in the right place. With no panel open nothing happens.
void MainMenu::BackPressOPerations() {
    auto shown = [](const Ref<GameObject>& go) { return go->activeSelf(); };
    auto hideEnergyPanel = [this] {
        if (energyStorePanel->activeSelf()) energyStorePanel->SetActive(false);
    };
    // Both can be on at once, because Start may open the level selection while the main panel is
    // showing. This must be tested before the main panel alone, or back would bring up the quit
    // dialog while the selection is open.
    if (shown(NewGamePanel) && shown(LevelSelctionPanel)) {
        LevelSelctionPanel->SetActive(false);
        garagePanel->SetActive(false);
        hideEnergyPanel();
        NewGamePanel->SetActive(true);
    } else if (shown(NewGamePanel)) {
        NewGamePanel->SetActive(false);
        QuitPanel->SetActive(true);
        // The method is called by its name, 0.2 seconds later, so a rename has to change this text
        // and the one in MainMenuButtons too.
        Invoke("showQuitAds", 0.2f);
    } else if (shown(garagePanel)) {
        garagePanel->SetActive(false);
        NewGamePanel->SetActive(true);
        hideEnergyPanel();
    } else if (shown(LevelSelctionPanel)) {
        // From the level selection back leads to the garage, and a second press leads from there
        // to the main panel.
        LevelSelctionPanel->SetActive(false);
        garagePanel->SetActive(true);
        hideEnergyPanel();
    } else if (StoreUpgradePanel->activeInHierarchy()) {
        // The bike panel lives inside the garage, so it counts only while it is on screen.
        StoreUpgradePanel->SetActive(false);
        LevelSelctionPanel->SetActive(true);
        hideEnergyPanel();
    } else if (shown(QuitPanel)) {
        QuitPanel->SetActive(false);
        NewGamePanel->SetActive(true);
    } else if (touchLayoutPanel && shown(touchLayoutPanel)) {
        // the touch layout screen lies over the settings: back goes to them
        touchLayoutPanel->SetActive(false);
    } else if (shown(settingPanel)) {
        settingPanel->SetActive(false);
        NewGamePanel->SetActive(true);
        hideEnergyPanel();
    } else if (shown(statsPanel)) {
        statsPanel->SetActive(false);
        NewGamePanel->SetActive(true);
        hideEnergyPanel();
    } else if (shown(energyStorePanel)) {
        // Tested last because the energy panel can be open along with others; the branches above
        // close it on their way, and this one is for when it stands alone.
        energyStorePanel->SetActive(false);
        NewGamePanel->SetActive(true);
    }
}

void MainMenu::MainMenuButtons(std::string ButtonName) {
    // Plays for any name, also for one that matches no branch below and so does nothing more.
    ClickSound();
    const std::string& n = ButtonName;
    if (n == "career") {
        NewGamePanel->SetActive(false);
        LevelSelctionPanel->SetActive(true);
    } else if (n == "garage") {
        NewGamePanel->SetActive(false);
        garagePanel->SetActive(true);
        // The bike panel comes back with the garage: choosing a bike hid it.
        StoreUpgradePanel->SetActive(true);
    } else if (n == "setting") {
        NewGamePanel->SetActive(false);
        settingPanel->SetActive(true);
    } else if (n == "music") {
        if (isMusic) {
            // 1 is stored for off, the reverse of `isMusic`, as Start reads it. The store, the two
            // pictures and the listener change together so that none disagrees with the others.
            PlayerPrefs::SetInt(GameConstants::music, 1);
            At(MusicOnOffSprite, 0).SetActive(false);
            At(MusicOnOffSprite, 1).SetActive(true);
            AudioListener::pause = true;
        } else {
            PlayerPrefs::SetInt(GameConstants::music, 0);
            At(MusicOnOffSprite, 0).SetActive(true);
            At(MusicOnOffSprite, 1).SetActive(false);
            AudioListener::pause = false;
        }
        // Flipped last, since the branch above is chosen by the old value.
        isMusic = !isMusic;
    } else if (n == "Lback") {
        GameObject& page0 = At(LevelChildSelctionPanel, 0);
        GameObject& page1 = At(LevelChildSelctionPanel, 1);
        // Swaps the two card pages. The else matters: with two separate tests the page just
        // switched on would be switched off again at once. If neither page is on, nothing changes.
        if (page0.activeSelf()) {
            page0.SetActive(false);
            page1.SetActive(true);
        } else if (page1.activeSelf()) {
            page0.SetActive(true);
            page1.SetActive(false);
        }
    } else if (n == "back") {
        BackPressOPerations();
    } else if (n == "control") {
        // Flipped first here, so every line after it works with the new mode; Handle is set before
        // ApplySteeringGraphics reads it.
        isControl = !isControl;
        Handle->interactable = isControl;
        Gravity->interactable = !isControl;
        PlayerPrefs::SetString(GameConstants::control, isControl ? "true" : "false");
        ApplySteeringGraphics();
    } else if (n == "nextB") {
        ShowBike(+1);
    } else if (n == "prevB") {
        ShowBike(-1);
    } else if (n == "select") {
        SelectBike();
    } else if (n == "sound") {
        // Does the same as "back".
        BackPressOPerations();
    } else if (n == "purchase") {
        PurchaseBike();
    } else if (n == "quit") {
        // The main panel's quit button opens the quit dialog, as the back key does there.
        NewGamePanel->SetActive(false);
        QuitPanel->SetActive(true);
        Invoke("showQuitAds", 0.2f);
    } else if (n == "quitYes") {
        Application::Quit();
    } else if (n == "close") {
    } else if (n == "rateUs") {
        AdsUtility::openRateApp();
    } else if (n == "vibration") {
        // This runs before the flip, so `vibration` is still the old state: when it was on, 1 is
        // stored, which means off, and the second picture comes on.
        PlayerPrefs::SetInt(GameConstants::vibration, vibration ? 1 : 0);
        At(vibrationOnOffSprite, 0).SetActive(!vibration);
        At(vibrationOnOffSprite, 1).SetActive(vibration);
        vibration = !vibration;
    }
}

void MainMenu::ShowCongratulationDialog(std::string stringToshow) {
    congoratText->text = stringToshow;
    // The delay is set before the dialog is switched on, so it is in place by the time the dialog
    // starts to run.
    menus::ComponentOf<DisableDialogAfterDelay>(*congoratDialog).delay = kCongratulationSeconds;
    congoratDialog->SetActive(true);
    // The copy is placed under the camera and so moves with it. It is switched on by hand, so the
    // template itself may be kept inactive.
    if (GameObject* confetti = Instantiate(&*confettiParticle, MCamera->transform()))
        confetti->SetActive(true);
}

// Stands as a method of its own so that Invoke can reach it by name after the delay.
void MainMenu::showQuitAds() {
    AdsUtility::showExitAd();
}

// Writes what the menu holds and shows into `out` and changes nothing in the menu, so a dump can
// be taken at any moment.
void MainMenu::DumpState(Value& out) const {
    out["bikeIndex"] = bikeIndex;
    out["UnLockedLevel"] = UnLockedLevel;
    out["isMusic"] = isMusic;
    out["vibration"] = vibration;
    out["isControl"] = isControl;
    out["CurrentBike"] = CurrentBike;
    out["isAcceleormeter"] = isAcceleormeter;
    // What the player sees of the progress: opened cards and the coin counter.
    int open = 0;
    // Only the first page is counted. Card i belongs to lock i, and the loop ends with the shorter
    // of the two lists.
    if (!LevelChildSelctionPanel.empty())
        if (GameObject* page = LevelChildSelctionPanel[0].get()) {
            const auto& cards = page->transform()->children();
            for (size_t i = 0; i < cards.size() && i < locks.size(); ++i) {
                const Image* img = cards[i]->gameObject()->GetComponent<Image>();
                const GameObject* lock = locks[i].get();
                // A card counts as open only when its image takes touches and its lock exists and
                // is hidden. Five cards that take touches, two of them with a lock showing, give
                // 3.
                if (img && img->raycastTarget && lock && !lock->activeSelf()) ++open;
            }
        }
    out["cardsOpen"] = open;
    // This is the text on the screen, not the stored number, so a counter that was not refreshed
    // shows up in the dump.
    if (const Text* t = coinsText.get()) out["coinsShown"] = t->text;
}

void MainMenu::Describe(TypeBuilder<MainMenu>& t) {
    // The names are plain strings, so the compiler does not notice when a member is renamed and
    // its name here is not.
    t.field("NewGamePanel", &MainMenu::NewGamePanel)
        .field("LevelSelctionPanel", &MainMenu::LevelSelctionPanel)
        .field("garagePanel", &MainMenu::garagePanel)
        .field("LevelChildSelctionPanel", &MainMenu::LevelChildSelctionPanel)
        .field("StoreUpgradePanel", &MainMenu::StoreUpgradePanel)
        .field("store", &MainMenu::store)
        .field("QuitPanel", &MainMenu::QuitPanel)
        .field("RateUsPanel", &MainMenu::RateUsPanel)
        .field("MCamera", &MainMenu::MCamera)
        .field("settingPanel", &MainMenu::settingPanel)
        .field("touchLayoutPanel", &MainMenu::touchLayoutPanel)
        .field("statsPanel", &MainMenu::statsPanel)
        .field("LoadingPanel", &MainMenu::LoadingPanel)
        .field("notEnoughText", &MainMenu::notEnoughText)
        .field("isMusic", &MainMenu::isMusic)
        .field("vibration", &MainMenu::vibration)
        .field("MusicOnOffSprite", &MainMenu::MusicOnOffSprite)
        .field("vibrationOnOffSprite", &MainMenu::vibrationOnOffSprite)
        .field("LevelStarSprite", &MainMenu::LevelStarSprite)
        .field("UnLockedLevel", &MainMenu::UnLockedLevel)
        .field("Handle", &MainMenu::Handle)
        .field("Gravity", &MainMenu::Gravity)
        .field("ControlImage", &MainMenu::ControlImage)
        .field("isControl", &MainMenu::isControl)
        .field("coinsText", &MainMenu::coinsText)
        .field("bikeIndex", &MainMenu::bikeIndex)
        .field("Bikes", &MainMenu::Bikes)
        .field("congoratDialog", &MainMenu::congoratDialog)
        .field("congoratText", &MainMenu::congoratText)
        .field("locks", &MainMenu::locks)
        .field("secondBikePrice", &MainMenu::secondBikePrice)
        .field("thirdBikePrice", &MainMenu::thirdBikePrice)
        .field("frontFlips", &MainMenu::frontFlips)
        .field("backFlips", &MainMenu::backFlips)
        .field("totalStars", &MainMenu::totalStars)
        .field("totalCoins", &MainMenu::totalCoins)
        .field("timeSpent", &MainMenu::timeSpent)
        .field("confettiParticle", &MainMenu::confettiParticle)
        .field("energyStorePanel", &MainMenu::energyStorePanel)
        .field("garageAnim", &MainMenu::garageAnim)
        .field("once", &MainMenu::once);
    // "showQuitAds" has to stay in this list under the very name that the Invoke calls use.
    t.method("VideoAdsCompletedLog", &MainMenu::VideoAdsCompletedLog)
        .method("BackPressOPerations", &MainMenu::BackPressOPerations)
        .method("MainMenuButtons", &MainMenu::MainMenuButtons)
        .method("ShowCongratulationDialog", &MainMenu::ShowCongratulationDialog)
        .method("showQuitAds", &MainMenu::showQuitAds)
        .method("levelCheck", &MainMenu::levelCheck)
        .method("LevelSelection", &MainMenu::LevelSelection)
        .method("unlockCardAnimation", &MainMenu::unlockCardAnimation)
        .method("PlayUnlockedCardAnimation", &MainMenu::PlayUnlockedCardAnimation)
        .method("ShowRewardVideo", &MainMenu::ShowRewardVideo)
        .method("rewardCoins", &MainMenu::rewardCoins)
        .method("RewardedVideoComplete", &MainMenu::RewardedVideoComplete)
        .method("rewardFail", &MainMenu::rewardFail)
        .method("HideCoins", &MainMenu::HideCoins)
        .method("ShowStats", &MainMenu::ShowStats)
        .method("loadRateUs", &MainMenu::loadRateUs)
        .method("ShowRateUs", &MainMenu::ShowRateUs)
        .method("NotNow", &MainMenu::NotNow)
        .method("RateNow", &MainMenu::RateNow)
        .method("RateUS", &MainMenu::RateUS)
        .method("privacy", &MainMenu::privacy)
        .method("moreBtnClicked", &MainMenu::moreBtnClicked);
}

}  // namespace sl
