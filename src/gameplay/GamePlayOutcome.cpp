// The end of a run: complete, fail, the retry panel, the panel buttons, the continues,
// the doubled reward and the loading text of a rewarded video.
//
// One outcome per run (state/RunState.h): the first of LevelComplete and LevelFail
// decides it, and a later call of either (water after the finish, a second collider of the
// bike in the same mine) charges nothing and opens nothing. The retry panel marks the run
// failed for the finish, which then pays nothing, but its countdown's failure is still the
// run's own: that is when the attempt is charged.
#include <string>

#include "audio/GameSoundsHandler.h"
#include "audio/PlaySound.h"
#include "energy/EnergyRules.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/GameplayUtil.h"
#include "gameplay/InstantReplay.h"
#include "gameplay/LetterTyping.h"
#include "gameplay/StarTimerBarHandler.h"
#include "gameplay/starFxController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "ride/BodyTrigger.h"
#include "ride/CameraRigs.h"
#include "ride/Motorcycle_Controller.h"
#include "services/AdsUtility.h"
#include "services/CustomAnalytics.h"
#include "services/ServicesConfig.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

using gameplay::ChildAt;

namespace {

void ReloadLevel() {
    SceneManager::LoadScene(SceneManager::GetActiveScene().path);
}
void GoToMenu() {
    SceneManager::LoadScene(0);
}

// The stars a level can hold.
constexpr int kMaxStars = 3;

// The energy meter as stored, in its range (default full).
float StoredEnergy() {
    return stored::ReadFloat(GameConstants::currentEnergy, energy::kMaxEnergy);
}

SmoothFollow& FollowCamera(GameObject& camera) {
    SmoothFollow* f = camera.GetComponent<SmoothFollow>();
    if (!f) FailNullRef("SmoothFollow on GamePlayDesign.mainCamera");
    return *f;
}

}  // namespace

void GamePlayDesign::RaiseRetryCount() {
    if (PlayerPrefs::GetInt(GameConstants::Key(GameConstants::levelPlayed, selectedLevel), 0) != 1) return;
    stored::AddToCounter(GameConstants::RetryKey(selectedLevel), 1, 1, 1);
}

// ---- complete ----

void GamePlayDesign::LevelComplete() {
    if (!RunOpen()) {
        Log::Info("LevelComplete ignored: this run has already ended");
        return;
    }
    runOutcome = RunOutcome::Completed;
    lvlcomplete = true;
    HUD->SetActive(false);
    if (Practising()) {
        // The clock stops and the last split shows; no stars, no panel of results.
        if (PlaySound* ps = PlaySound::instance.get(); ps && PlaySound::audioEffect)
            PlaySound::PlayEffect(PlaySound::audioEffect, ps->crowSound, 1.0f);
        Invoke("ShowPracticePanel", 2.0f);
        return;
    }

    // The cheer; a scene without the sound player still finishes the level.
    if (PlaySound* ps = PlaySound::instance.get(); ps && PlaySound::audioEffect) {
        PlaySound::StopEffect();
        PlaySound::PlayEffect(PlaySound::audioEffect, ps->crowSound, 1.0f);
    }

    gameplay::Item(endingParticles, selectedLevel - 1,
                   "GamePlayDesign.endingParticles: no entry for the level")
        .SetActive(true);
    if (Motorcycle_Controller* bike =
            _playerBike ? _playerBike->GetComponent<Motorcycle_Controller>() : nullptr)
        bike->isLeftBtn = true;
    _starTimerBarHandler->CheckStarGained();
    Invoke("AssignNullToCamera", 1.0f);
    Invoke("Complete", 2.0f);

    bool rateUsDue = selectedLevel % 3 == 0 && PlayerPrefs::GetInt(GameConstants::rateUsClicked, 0) == 0;
    PlayerPrefs::SetInt(GameConstants::showRateUs, rateUsDue ? 0 : 1);
}

void GamePlayDesign::AssignNullToCamera() {
    FollowCamera(*mainCamera).target = nullptr;
}

void GamePlayDesign::Complete() {
    int stars = stored::ReadInt(GameConstants::Key(GameConstants::star, selectedLevel - 1), BodyTrigger::Star,
                                0, kMaxStars);
    int total = 0;
    for (int i = 0; i < selectedLevel; ++i)
        total += stored::ReadInt(GameConstants::Key(GameConstants::star, i), 0);
    PlayerPrefs::SetInt(GameConstants::_totalStarsEarned, total);

    starFxController* reveal = lvlCompleteStars->GetComponent<starFxController>();
    if (!reveal) FailNullRef("starFxController on GamePlayDesign.lvlCompleteStars");
    reveal->ea = stars;
    LevelCompletePanel->SetActive(true);
    CustomAnalytics::logDesignEvent("User_Completed_" + std::to_string(selectedLevel));
}

void GamePlayDesign::LevelCompleteAds() {
    ShowAds();
    AdsUtility::showBigBanner(BigBannerPosition::Right);
}

void GamePlayDesign::ShowAds() {
    AdsUtility::showAd(2);
}

// ---- fail ----

void GamePlayDesign::LevelFail(float delay) {
    if (runOutcome != RunOutcome::None && runOutcome != RunOutcome::Retrying) {
        Log::Info("LevelFail ignored: this run has already ended");
        return;
    }
    runOutcome = RunOutcome::Failed;
    if (Practising()) {
        // Practice costs nothing and shows no adverts: the pause panel offers the next go.
        HUD->SetActive(false);
        FollowCamera(*mainCamera).set_enabled(false);
        Invoke("ShowPracticePanel", delay);
        return;
    }
    AdsUtility::showBigBanner(BigBannerPosition::Left);
    Invoke("Fail", delay);
    HUD->SetActive(false);
    FollowCamera(*mainCamera).set_enabled(false);
    ChargeFailedAttempt();
}

void GamePlayDesign::ChargeFailedAttempt() {
    float energy = StoredEnergy() - kFailEnergy;
    if (energy >= 0) {
        PlayerPrefs::SetFloat(GameConstants::currentEnergy, energy);
        PlayerPrefs::SetInt(GameConstants::energyDetected, 1);
    }
}

void GamePlayDesign::Fail() {
    LevelFailPanel->SetActive(true);
    StartCoroutine(HintTyping());
    CustomAnalytics::logDesignEvent("User_Failed_" + std::to_string(selectedLevel));
    Invoke("LevelFailedAds", 1.5f);
}

void GamePlayDesign::LevelFailedAds() {
    ShowAds();
}

void GamePlayDesign::TryAgainPanel(float delay) {
    if (Practising()) {
        LevelFail(delay);  // nothing to continue: practice rides again from its checkpoint
        return;
    }
    if (!RunOpen()) {
        Log::Info("TryAgainPanel ignored: this run has already ended");
        return;
    }
    runOutcome = RunOutcome::Retrying;  // failed from now on, for the finish too
    Invoke("RetryPanel", delay);
}

void GamePlayDesign::RetryPanel() {
    if (runOutcome != RunOutcome::Retrying) return;  // failed for good while it was due
    LevelRetryPanel->SetActive(true);
    CustomAnalytics::logDesignEvent("User_Failed_" + std::to_string(selectedLevel));
}

void GamePlayDesign::StartRunFromCheckpoint() {
    if (runOutcome == RunOutcome::None || runOutcome == RunOutcome::Completed) return;
    if (Practising()) {
        ReloadLevel();  // a respawn in practice rides again from the practice checkpoint
        return;
    }
    // Leaving the retry panel by a respawn gives up its continue: the attempt has failed.
    if (runOutcome == RunOutcome::Retrying) ChargeFailedAttempt();
    runOutcome = RunOutcome::None;
    for (const char* due : {"Fail", "LevelFailedAds", "RetryPanel"}) CancelInvoke(due);
    LevelFailPanel->SetActive(false);
    LevelRetryPanel->SetActive(false);
    AdsUtility::hideBigBanner();
    HUD->SetActive(true);
    FollowCamera(*mainCamera).set_enabled(true);
}

void GamePlayDesign::ShowHints() {
    StartCoroutine(HintTyping());
}
void GamePlayDesign::startPrinting() {
    StartCoroutine(HintTyping());
}

Routine GamePlayDesign::HintTyping() {
    co_await Wait(0.1f);
    if (hints.empty()) {
        hintText->text = "Hint: ";
        co_return;
    }
    int r = Random::Range(0, int(hints.size()));
    hintText->text = "Hint: ";
    std::vector<std::string> letters = gameplay::Utf8Characters(hints[size_t(r)]);
    for (size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) co_await Wait(0.1f);
        hintText->text += letters[i];
    }
    co_await Wait(0.1f);
}

// ---- panel buttons ----

void GamePlayDesign::GameButtonDesign(std::string BtnNme) {
    if (GameSoundsHandler* sounds = GameSoundsHandler::instance.get()) sounds->ClickFXSound();
    if (PracticeButton(BtnNme)) return;

    if (BtnNme == "home") {
        AdsUtility::hideBigBanner();
        LevelPanel = true;
        Time::timeScale = 1;
        GoToMenu();
    } else if (BtnNme == "restart") {
        AdsUtility::hideBigBanner();
        if (StoredEnergy() < kFailEnergy) {
            PlayerPrefs::SetInt(GameConstants::showEnergyStorePanel, 1);
            ReloadLevel();
            return;
        }
        if (PlayerPrefs::GetInt(GameConstants::Key(GameConstants::levelPlayed, selectedLevel), 0) == 1) {
            RaiseRetryCount();
            int count = stored::ReadInt(GameConstants::RetryKey(selectedLevel), 1);
            CustomAnalytics::logDesignEvent("User_Restart" + std::to_string(selectedLevel) +
                                            std::to_string(count));
        }
        BodyTrigger::Star = 0;
        isCheckPointCollected = false;
        ReloadLevel();
        // The load happens at the end of the frame, so the flag is stored before the
        // new controller starts.
        PlayerPrefs::SetInt(GameConstants::restart, 1);
    } else if (BtnNme == "next") {
        AdsUtility::hideBigBanner();
        PlayerPrefs::SetInt(GameConstants::levelFrothCleared, selectedLevel == 4 ? 1 : 0);
        isLevelComplete = true;
        isCheckPointCollected = false;
        isStar[0] = isStar[1] = isStar[2] = false;
        GoToMenu();
    } else if (BtnNme == "double") {
        rewardTypeDoubleCoins = true;
        if (LetterTyping* count = totalScore->GetComponent<LetterTyping>()) count->set_enabled(false);
        totalScore->gameObject()->SetActive(false);
        AdsUtility::showRewardedVideo();
    } else if (BtnNme == "continue") {
        AdsUtility::hideBigBanner();
        AdsUtility::showRewardedVideo();
    } else if (BtnNme == "continueBySpendingCoins") {
        AdsUtility::hideBigBanner();
        ContinueLevelBySpendingCoins();
    } else if (BtnNme == "replay") {
        if (InstantReplay* replay = GetComponent<InstantReplay>()) replay->Play();
    } else if (BtnNme == "close") {
        ChildAt(*LevelFailPanel, 7, "GamePlayDesign.LevelFailPanel: no child 7").SetActive(false);
    }
}

void GamePlayDesign::ContinueLevelBySpendingCoins() {
    int coins = stored::ReadInt(GameConstants::coins, 0);
    if (coins < kContinueCost) {
        promtDialog->SetActive(true);
        return;
    }
    PlayerPrefs::SetInt(GameConstants::coins, coins - kContinueCost);
    RaiseRetryCount();
    ReloadLevel();
}

void GamePlayDesign::RewardedVideoComplete() {
    if (rewardTypeDoubleCoins) {
        rewardTypeDoubleCoins = false;
        // The finish already paid the reward once; the video pays it once more, so the
        // run brings twice its reward in all, and the total shows that.
        int reward = stored::ReadInt(GameConstants::totalRewardInLevel, 0);
        int doubled = stored::SaturatingAdd(reward, reward);
        totalScore->text = std::to_string(doubled);
        stored::AddToCounter(GameConstants::coins, reward);
        doublecoinsButton->SetActive(false);
        LetterTyping* count = totalScore->GetComponent<LetterTyping>();
        if (!count) FailNullRef("LetterTyping on GamePlayDesign.totalScore");
        count->orginalValue = std::to_string(doubled);
        count->set_enabled(true);
        totalScore->gameObject()->SetActive(true);
        return;
    }
    RaiseRetryCount();
    ReloadLevel();
    threeTwoOneCalled = false;
    rewardTypeDoubleCoins = false;
}

// ---- the loading text of a rewarded video ----

void GamePlayDesign::RewardedVideo() {
    StartCoroutine(LoadingText());
}

Routine GamePlayDesign::LoadingText() {
    // One step every 0.1 s, the first at once; each step is due at its own time from the
    // start, so frame boundaries do not add up over the 51 steps.
    const double start = Time::timeAsDouble;
    auto until = [start](int step) { return float(start + 0.1 * (step - 1) - Time::timeAsDouble); };
    for (int j = 1; j <= 51; ++j) {
        if (j > 1) co_await Wait(until(j));
        const char* label = nullptr;
        switch (j) {
            case 1:
            case 13:
            case 25:
                label = "Loading";
                break;
            case 4:
            case 16:
            case 28:
                label = "Loading.";
                break;
            case 7:
            case 19:
            case 31:
                label = "Loading..";
                break;
            case 10:
            case 22:
            case 34:
                label = "Loading...";
                break;
            case 37:
                label = "Video Not Found!";
                break;
            case 50:
                label = "";
                break;
            default:
                break;
        }
        if (label && loading_text && loading_text->gameObject()->activeInHierarchy())
            loading_text->text = label;
    }
    // Ends itself only: the jump lock-out and the other sequences of the controller go on.
    co_await Wait(until(52));
}

// ---- other panel operations ----

void GamePlayDesign::reward() {
    gameplay::Item(ContAndrewardVideoButton, 0, "GamePlayDesign.ContAndrewardVideoButton[0]").SetActive(true);
    gameplay::Item(ContAndrewardVideoButton, 1, "GamePlayDesign.ContAndrewardVideoButton[1]")
        .SetActive(false);
}

void GamePlayDesign::rewardFail() {
    ChildAt(*LevelFailPanel, 7, "GamePlayDesign.LevelFailPanel: no child 7").SetActive(true);
}

void GamePlayDesign::RateUS() {
    Application::OpenURL(ServicesConfig::Get().StorePage());
}

}  // namespace sl
