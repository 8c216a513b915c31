// Practice from a course checkpoint: the pause panel's practice buttons, and the pause panel
// that comes back after a practice ride ends. A practice ride is a reload of the gameplay
// scene with PracticeState set, so the bike, the level and its props are as fresh as at any
// start; the ride itself (the splits) is PracticeRun, and what practice leaves out (energy,
// coins, stars, unlocks, statistics, adverts, progress events, the best run) is left out
// where each is written.
#include <string>

#include "gameplay/GamePlayDesign.h"
#include "gameplay/PracticeRun.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "ride/CameraRigs.h"
#include "state/RunState.h"

namespace sl {

namespace {

void ReloadLevel() {
    SceneManager::LoadScene(SceneManager::GetActiveScene().path);
}

}  // namespace

bool GamePlayDesign::PracticeButton(const std::string& name) {
    PracticeRun* practice = PracticeRun::Find();
    static const std::string from = "practiceFrom";
    if (name == "practice") {
        // Opens the strip (again): a press that arrives twice must not close it.
        if (practice) practice->ShowStrip(true);
    } else if (name.rfind(from, 0) == 0 && name.size() > from.size()) {
        int k = std::atoi(name.c_str() + from.size());
        if (!practice || k < 1 || k > practice->reached()) {
            Log::Infof("Practice: checkpoint {} has not been reached yet", k);
            return true;
        }
        PracticeState::startPoint = practice->checkpoints()[size_t(k - 1)];
        StartPractice(k);
    } else if (name == "practiceLeave") {
        LeavePractice();
    } else if (Practising() && name == "restart") {
        StartPractice(PracticeState::from);
    } else if (Practising() && name == "home") {
        PracticeState::active = false;
        RunState::AttemptCleared();
        LevelPanel = true;
        Time::timeScale = 1;
        SceneManager::LoadScene(0);
    } else {
        return false;
    }
    return true;
}

void GamePlayDesign::StartPractice(int from) {
    // The run it leaves is given up, as "home" would: nothing is charged or counted.
    PracticeState::active = true;
    PracticeState::from = from;
    RunState::AttemptCleared();
    Time::timeScale = 1;
    ReloadLevel();
}

void GamePlayDesign::LeavePractice() {
    // A normal run from the start, with the countdown, as from the level card.
    PracticeState::active = false;
    RunState::AttemptCleared();
    Time::timeScale = 1;
    ReloadLevel();
}

void GamePlayDesign::ShowPracticePanel() {
    if (!Practising()) return;
    HUD->SetActive(false);
    LevelPausePanel->SetActive(true);
    if (PracticeRun* practice = PracticeRun::Find()) practice->DressPausePanel(true);
}

}  // namespace sl
