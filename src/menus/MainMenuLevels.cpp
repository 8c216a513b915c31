// The level cards: opening the unlocked ones with their stars, the unlock marker, and
// starting a level behind the loading panel.
#include "audio/GameSoundsHandler.h"
#include "menus/MainMenu.h"
#include "menus/MenuUtil.h"
#include "platform/core/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "services/AdsUtility.h"
#include "services/CustomAnalytics.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

using menus::At;
using menus::Child;
using menus::ComponentOf;

namespace {
constexpr int kLevelChosenPlacement = 5;
constexpr int kGameplaySceneIndex = 1;

// Cards are addressed by child position on page 0, so the order of the children in the scene must
// follow the zero-based level index.
GameObject& Card(const std::vector<Ref<GameObject>>& pages, int i) {
    return *Child(*At(pages, 0).transform(), i).gameObject();
}
}  // namespace

// UnLockedLevel is a count while cards, locks and star keys start at 0. With a count of 3, cards
// 0, 1 and 2 lose their locks and accept touches, but only 0 and 1 have their buttons switched on
// here. The loop also stops at maxLevel, so a larger count can't run past the cards.
void MainMenu::levelCheck() {
    int u = UnLockedLevel;
    if (u < 1) return;
    for (int i = 0; i < u && i < GameConstants::maxLevel; ++i) {
        GameObject& card = Card(LevelChildSelctionPanel, i);
        // The newest card's button keeps the state the scene gave it.
        if (i != u - 1) ComponentOf<Button>(card).interactable = true;
        ComponentOf<Image>(card).raycastTarget = true;
        At(locks, i).SetActive(false);
        int stars = stored::ReadInt(GameConstants::Key(GameConstants::star, i), 0);
        // The star images are children 0 to 2 of the card. A stored 2 changes the first two, a
        // stored 0 changes none, and anything above 3 is cut to three.
        for (int s = 0; s < 3 && s < stars; ++s) {
            if (LevelStarSprite.size() < 2) FailNullRef("Sprite");
            ComponentOf<Image>(*Child(*card.transform(), s).gameObject()).sprite = LevelStarSprite[1];
        }
    }
}

void MainMenu::LevelSelection(int levelNum) {
    if (GameSoundsHandler* h = GameSoundsHandler::instance.get()) h->ClickFXSound();
    AdsUtility::showAd(kLevelChosenPlacement);
    PlayerPrefs::SetInt(GameConstants::restart, 0);
    PlayerPrefs::SetInt(GameConstants::_selectedLevel, levelNum);
    if (PlayerPrefs::GetInt(GameConstants::Key(GameConstants::levelPlayed, levelNum), 0) == 1) {
        stored::AddToCounter(GameConstants::RetryKey(levelNum), 1, 1, 1);
    }
    // Holds for level numbers divisible by 3 while no rating was clicked and no offer was made.
    // Storing showRateUs before the return is what lets the second tap on level 3 fall through to
    // the load.
    if (levelNum % 3 == 0 && PlayerPrefs::GetInt(GameConstants::rateUsClicked, 0) == 0 &&
        PlayerPrefs::GetInt(GameConstants::showRateUs, 0) != 1) {
        // This tap offers the rating; the next one starts the level.
        PlayerPrefs::SetInt(GameConstants::showRateUs, 1);
        ShowRateUs();
        return;
    }
    StartCoroutine(LoadLevel());
    CustomAnalytics::logDesignEvent("User_Started_" + std::to_string(levelNum));
    LoadingPanel->SetActive(true);
}

// Waits frame by frame until the load ends. A failed load also ends the loop, so the coroutine
// can't wait forever on an operation that will never be done.
Routine MainMenu::LoadLevel() {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(kGameplaySceneIndex);
    if (!op) co_return;
    while (!op->isDone && !op->failed) co_await NextFrame();
}

// Marks the newest card's unlock as played, at most once per visit through `once`. The key uses
// the zero-based index, so UnLockedLevel 4 writes the flag for card 3.
void MainMenu::unlockCardAnimation() {
    if (once) return;
    once = true;
    std::string key = GameConstants::Key(GameConstants::unclockAnimationPlayed, UnLockedLevel - 1);
    if (PlayerPrefs::GetInt(key, 0) != 1) PlayerPrefs::SetInt(key, 1);
}

// Puts back the lock that levelCheck hid on the newest card, so it has to run after levelCheck.
// UnLockedLevel must be at least 1: a 0 gives index -1, which At rejects.
void MainMenu::PlayUnlockedCardAnimation() {
    At(locks, UnLockedLevel - 1).SetActive(true);
    ComponentOf<Image>(Card(LevelChildSelctionPanel, UnLockedLevel - 1)).raycastTarget = true;
}

}  // namespace sl
