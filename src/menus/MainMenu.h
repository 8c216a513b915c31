#pragma once
// The controller of the menu scene: every menu screen (main panel, level selection,
// garage, settings, statistics, quit and rate-us dialogs), the player's switches, the back
// key and the names the menu's buttons send. The menu scene is loaded afresh each time the
// player comes back from a level, so everything here runs once per visit.
//
// What the gameplay scene reads of the menu crosses the scene load in the class-wide
// fields `CurrentBike` and `isAcceleormeter` (state/RunState.h), and in the settings store.
//
// Start-up, enabling, frame, back action and dispatch (MainMenu.cpp); the garage
// (MainMenuGarage.cpp); the level cards and the level start (MainMenuLevels.cpp); rewards,
// statistics, rate-us and links (MainMenuRewards.cpp).
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "state/RunState.h"

namespace sl {

template <typename C>
class TypeBuilder;

class MainMenu : public Behaviour, public MainMenuState {
  public:
    // The menu of the loaded scene (cached; searched again once the cached one is gone).
    static MainMenu* Instance();

    // Bike prices, set when the script is enabled.
    static constexpr int kSecondBikePrice = 4000;
    static constexpr int kThirdBikePrice = 8000;
    // Coins a rewarded video pays in the menu.
    static constexpr int kVideoCoins = 200;
    // Seconds the congratulation dialog stays up.
    static constexpr float kCongratulationSeconds = 5.0f;
    // The turning stage and the bobbing title rest after this long without input.
    static constexpr double kDecorationSettleSeconds = 4.0;

    // ---- fields, as the scene sets them ----
    Ref<GameObject> NewGamePanel;  // child 10: the notice of a failed video
    Ref<GameObject> LevelSelctionPanel;
    Ref<GameObject> garagePanel;
    std::vector<Ref<GameObject>> LevelChildSelctionPanel;  // two pages; page 0 holds the cards
    Ref<GameObject> StoreUpgradePanel;                     // the garage's bike panel, by child position
    Ref<GameObject> store;                                 // the coins panel
    Ref<GameObject> QuitPanel;
    Ref<GameObject> RateUsPanel;
    Ref<GameObject> MCamera;
    Ref<GameObject> settingPanel;
    Ref<GameObject> touchLayoutPanel;  // over the settings; the back key closes it first
    Ref<GameObject> statsPanel;
    Ref<GameObject> LoadingPanel;
    Ref<GameObject> notEnoughText;
    bool isMusic = false;
    bool vibration = false;
    std::vector<Ref<GameObject>> MusicOnOffSprite;      // 0 shown while sound is on, 1 while off
    std::vector<Ref<GameObject>> vibrationOnOffSprite;  // 0 shown while vibration is on, 1 while off
    std::vector<Sprite> LevelStarSprite;                // 1: an earned star
    int UnLockedLevel = 1;
    Ref<Button> Handle;                         // on-screen steering buttons
    Ref<Button> Gravity;                        // tilt steering
    std::vector<Ref<GameObject>> ControlImage;  // 0 shown in button mode, 1 in tilt mode
    bool isControl = false;
    Ref<Text> coinsText;
    int bikeIndex = 0;
    std::vector<Ref<GameObject>> Bikes;  // the garage's three bike models
    Ref<GameObject> congoratDialog;      // carries DisableDialogAfterDelay
    Ref<Text> congoratText;
    std::vector<Ref<GameObject>> locks;  // one lock overlay per level card
    int secondBikePrice = 0;
    int thirdBikePrice = 0;
    Ref<Text> frontFlips, backFlips, totalStars, totalCoins, timeSpent;
    Ref<GameObject> confettiParticle;  // template copied under MCamera
    Ref<GameObject> energyStorePanel;
    Ref<Animator> garageAnim;  // its bool "Button"
    bool once = false;

    // ---- life cycle ----
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- dispatch, back action, dialogs ----
    void VideoAdsCompletedLog();
    void BackPressOPerations();
    void MainMenuButtons(std::string ButtonName);
    void ShowCongratulationDialog(std::string stringToshow);
    void showQuitAds();

    // ---- garage ----
    Routine garagAnimation();
    Routine NextBikeAnimation();
    Routine PrevBikeAnimation();
    Routine show();

    // ---- level cards ----
    void levelCheck();
    void LevelSelection(int levelNum);
    Routine LoadLevel();
    void unlockCardAnimation();
    void PlayUnlockedCardAnimation();

    // ---- rewards, statistics, rate-us, links ----
    void ShowRewardVideo();
    void rewardCoins();
    void RewardedVideoComplete();
    void rewardFail();
    void HideCoins();
    void ShowStats();
    void loadRateUs(int levelNum);
    void ShowRateUs();
    void NotNow();
    void RateNow();
    void RateUS();
    void privacy();
    void moreBtnClicked();

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<MainMenu>& t);

  private:
    static Ref<MainMenu> instance;

    void ApplySteeringGraphics();
    void SetGarageButton(bool on);
    void ShowBike(int step);  // "nextB" (+1) and "prevB" (-1)
    void SelectBike();
    void PurchaseBike();
    void FreeBikeOffer();
    // The rewarded-video completion of the advertising service, routed to what asked.
    void OnRewardedVideoCompleted();
    Transform* UpgradeChild(int i) const;
    Button* SelectButton() const;
};

}  // namespace sl
