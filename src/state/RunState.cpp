/*
 * Defines the shared run fields with their values at process start, and the three resets that
 * clear different parts of them. LevelLoaded clears how a run ended, while MenuStarted and
 * AttemptCleared clear what it had collected, so neither kind replaces the other.
 */
#include "state/RunState.h"

namespace sl {

float Motorcycle_ControllerState::NOS = 0;
bool Motorcycle_ControllerState::crash = false;
bool Motorcycle_ControllerState::crashed = false;
bool Motorcycle_ControllerState::isControllable = true;
int Motorcycle_ControllerState::score = 0;
int Motorcycle_ControllerState::bFlip = 0;
int Motorcycle_ControllerState::fFlip = 0;

bool BodyTriggerState::finish = false;
int BodyTriggerState::Star = 0;
float BodyTriggerState::timeCounted = 0;

RunOutcome GamePlayDesignState::runOutcome = RunOutcome::None;
bool GamePlayDesignState::isLevelComplete = false;
bool GamePlayDesignState::LevelPanel = false;
bool GamePlayDesignState::isCheckPointCollected = false;
Vector3 GamePlayDesignState::checkPointsPosition{};
float GamePlayDesignState::timeS = 0;
bool GamePlayDesignState::isStar[3] = {false, false, false};

int MainMenuState::CurrentBike = 0;
bool MainMenuState::isAcceleormeter = false;

bool PracticeState::active = false;
int PracticeState::from = 0;
Vector3 PracticeState::startPoint{};

Ref<RespawnPoint> CheckpointState::lastPoint;
std::string CheckpointState::moto;
int CheckpointState::scoreAtLastPoint = 0;

void RunState::LevelLoaded() {
    // Makes RunOpen() true again for the new run.
    GamePlayDesignState::runOutcome = RunOutcome::None;
    GamePlayDesignState::isLevelComplete = false;
    GamePlayDesignState::LevelPanel = false;
    BodyTriggerState::finish = false;
    BodyTriggerState::timeCounted = 0;
    Motorcycle_ControllerState::crash = false;
    Motorcycle_ControllerState::crashed = false;
    Motorcycle_ControllerState::isControllable = true;
    Motorcycle_ControllerState::bFlip = 0;
    Motorcycle_ControllerState::fFlip = 0;
}

void RunState::MenuStarted() {
    // LevelPanel and isLevelComplete are left alone here, since the menu still reads them when it
    // starts.
    for (bool& s : GamePlayDesignState::isStar) s = false;
    BodyTriggerState::Star = 0;
    GamePlayDesignState::isCheckPointCollected = false;
    // Only the flag is dropped; `from` and `startPoint` keep their old values, so test `active`
    // before using them.
    PracticeState::active = false;
}

void RunState::AttemptCleared() {
    for (bool& s : GamePlayDesignState::isStar) s = false;
    BodyTriggerState::Star = 0;
    GamePlayDesignState::isCheckPointCollected = false;
    // MenuStarted leaves this position as it was, so isCheckPointCollected is what tells whether
    // it counts.
    GamePlayDesignState::checkPointsPosition = {-1, -1, -1};
}

}  // namespace sl
