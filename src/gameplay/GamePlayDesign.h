#pragma once
// The level controller of the gameplay scene, on the object tagged "scripts". It switches
// on the chosen level and bike, runs the intro, the countdown and the clock, maps the
// on-screen buttons onto the bike, pauses, and ends the run: complete, fail, retry,
// continue, the panels' buttons and the ads and analytics around them.
//
// The class-wide fields shared with the ride, the star timer, the checkpoints and the menu
// are declared in state/RunState.h with their lifetime: they survive reloads of the
// gameplay scene (a continue from a course checkpoint reloads the scene and the new
// controller reads the position the old one left in `checkPointsPosition`), and Awake
// resets what starts a new attempt.
//
// Set-up (GamePlayDesign.cpp), the end of a run (GamePlayOutcome.cpp).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "props/PropLevel.h"
#include "ride/RideLevel.h"
#include "state/RunState.h"

namespace sl {

struct Material;
class Text;
class TextMesh;
class StarTimerBarHandler;
template <typename C>
class TypeBuilder;

class GamePlayDesign : public Behaviour, public GamePlayDesignState, public RideLevel, public PropLevel {
  public:
    static Ref<GamePlayDesign> instance;
    // `instance`, or the controller of the loaded scene when it is empty.
    static GamePlayDesign* Instance();

    // The continue price in coins.
    static constexpr int kContinueCost = 500;
    // Energy a failed attempt costs.
    static constexpr float kFailEnergy = 10.0f;

    // ---- fields, as the scene sets them ----
    float StartTimer = 0;      // countdown seconds; -1: no countdown, the level runs
    float GameStartTimer = 0;  // run time, scaled
    Ref<Text> loading_text;
    int minutes = 0;
    int seconds = 0;
    Ref<Text> TimerText;
    Ref<Text> GameTimerText;
    std::shared_ptr<Material> SignalLightGreen;  // the rider's trigger puts it on the signal light
    Ref<GameObject> HUD;
    Ref<GameObject> lvlCompleteStars;
    Ref<GameObject> LevelsToEnable;
    Ref<GameObject> BikesToEnable;
    Ref<GameObject> Player;
    Ref<GameObject> LevelFailPanel, LevelCompletePanel, LevelPausePanel, LevelRetryPanel;
    Ref<Text> LevelCompleteScore, LevelCompletedNumber, BFScore, FFScore, BFCount, FFCount, coinsScore,
        timeScore, timeBonus, totalScore;
    Ref<GameObject> Snow;
    Ref<GameObject> OriginalFlag;
    std::vector<Ref<GameObject>> ContAndrewardVideoButton;
    Ref<GameObject> _fireWorksParticles;
    int levelToPlay = 1;
    bool isTestingLevel = false;
    std::vector<Ref<GameObject>> endingParticles;
    Ref<GameObject> _playerBike;
    bool isPlayingCutScene = false;
    Ref<GameObject> mainCamera;
    int selectedBike = 0;
    int selectedLevel = 1;
    Ref<GameObject> backflipParticle, frontflipParticle;
    bool rewardTypeDoubleCoins = false;
    Ref<GameObject> doublecoinsButton;
    bool playedthreeVo = false, playedtwoVo = false, playedOneVo = false, playedGoVo = false;
    bool startUpdate = false;
    bool threeTwoOneCalled = false;
    Ref<StarTimerBarHandler> _starTimerBarHandler;
    Ref<GameObject> map;
    Ref<StarTimerBarHandler> _timeBar;
    int retryingCount = 1;
    Ref<TextMesh> retryCounter;
    bool lvlcomplete = false;
    Ref<GameObject> gpsound;
    Ref<GameObject> cutsceneSounds;
    Ref<Text> frontflipText, backflipText;
    std::vector<Ref<GameObject>> helicopters;
    Ref<GameObject> promtDialog;
    Ref<Text> hintText;
    std::vector<std::string> hints;
    std::vector<Ref<Transform>> startPoint;  // indexed by the level number itself
    float delayInjump = 2;
    bool nowJump = true;

    // ---- life cycle ----
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    // ---- controls (on-screen buttons; the back key calls the pause pair too) ----
    void AccButton(bool use);
    void BrakeingButton(bool use);
    void LeftButton(bool use);
    void RightButton(bool use);
    void JumpButton() override;
    void NosButton();
    void LevelPause();
    void LevelResume();
    void TimeScaleZero();
    void showPauseAds();
    void SetFrontFlipTextCounter(std::string count) override;
    void SetBackFlipTextCounter(std::string count);
    void ResetPlayCutscene() override;
    void EnableHeliCop();
    void EnablePlayGpMusic();

    // ---- the end of a run ----
    void LevelComplete() override;
    void AssignNullToCamera();
    void Complete();
    void LevelCompleteAds();
    void LevelFail(float delay) override;
    void Fail();
    void LevelFailedAds();
    void TryAgainPanel(float delay) override;
    void RetryPanel();
    void ShowHints();
    void startPrinting();
    void GameButtonDesign(std::string BtnNme);
    void ContinueLevelBySpendingCoins();
    void RewardedVideoComplete();
    void RewardedVideo();
    void reward();
    void rewardFail();
    void RateUS();
    void ShowAds();

    // A respawn at a checkpoint after a failure (the bike controller's C key or tap):
    // the failed run keeps its outcome and a new run begins, with the fail and retry
    // panels closed and what they had due cancelled. After a finish nothing changes.
    void StartRunFromCheckpoint();

    // ---- practice (GamePlayPractice.cpp) ----
    // The pause panel's practice buttons: "practice" (opens the checkpoint strip), "practiceFrom" +
    // K (ride from course checkpoint K), "practiceLeave" (a normal run from the start); and,
    // while practising, "restart" rides again from the same checkpoint. True when the name
    // was one of these.
    bool PracticeButton(const std::string& name);
    void StartPractice(int from);
    void LeavePractice();
    // The pause panel after a practice ride has ended (a crash, water, a mine, the finish).
    void ShowPracticePanel();
    static bool Practising() { return PracticeState::active; }

    // How the run has ended so far: one outcome per run, the first one wins.
    using Outcome = RunOutcome;
    Outcome outcome() const { return runOutcome; }

    // ---- what the ride and the props reach (RideLevel, PropLevel) ----
    GameObject* FindObject(LevelObject which) const override;
    Text* FindLabel(LevelLabel which) const override;
    void SetCountingTarget(LevelCount which, int value) override;
    std::shared_ptr<Material> GreenSignal() const override { return SignalLightGreen; }
    float Countdown() const override { return StartTimer; }
    bool PlayingCutScene() const override { return isPlayingCutScene; }
    float RunTime() const override { return GameStartTimer; }
    int SelectedLevel() const override { return selectedLevel; }

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<GamePlayDesign>& t);

  private:
    Routine ThreeTwoOne();
    Routine JumpLockOut();
    Routine HintTyping();
    Routine LoadingText();
    void AdvanceClock();
    void HoldBike(bool hold);
    void PauseWhenFocusIsLost();
    bool hadFocus = true;
    void RaiseRetryCount();
    void ChargeFailedAttempt();
};

}  // namespace sl
