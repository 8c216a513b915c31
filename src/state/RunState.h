#pragma once
// The state a run shares between the ride, the level, the checkpoints and the menu. Each
// owner's class-wide fields are declared here, in a small struct the owner derives from, so
// `GamePlayDesign::timeS` or `BodyTrigger::Star` read as always where the owner is known,
// and a class on a lower floor reads them as `GamePlayDesignState::timeS` without
// including the controller above it.
//
// Lifetime. Everything here lives for the process; a scene load keeps it. What starts a
// fresh attempt is reset in one place, RunState::LevelLoaded(), which the level controller
// calls first thing when the gameplay scene loads. Kept across that load on purpose:
//   - `isCheckPointCollected`, `checkPointsPosition`, `score`, `isStar`, `Star`: a
//     continue reloads the gameplay scene and goes on from them. The menu clears the
//     attempt's part (RunState::MenuStarted) when the player is back in the menu.
//   - `timeS`: the clock writes it on its first tick of the new attempt.
//   - `CurrentBike`, `isAcceleormeter`: the menu's hand-over to the level.
//   - `lastPoint`: reads as none once its scene is gone; `moto` and `scoreAtLastPoint`
//     are written again before they are read.
//   - `NOS`: the nitro fill, kept as it is.
// The bike and the rider's trigger also reset their own flags when they start, so a bike
// spawned at a checkpoint, and a ride without a level controller, start clean as well.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace sl {

// `Motorcycle_Controller`'s ride state.
struct Motorcycle_ControllerState {
    static float NOS;
    static bool crash;           // a crash is requested (the rider lets go)
    static bool crashed;         // the crash has happened
    static bool isControllable;  // input drives the bike
    static int score;            // the stunt score
    static int bFlip;            // back flips of this bike
    static int fFlip;            // front flips of this bike
};

// `BodyTrigger`'s finish flag and star count.
struct BodyTriggerState {
    static bool finish;  // the rider reached the finish
    static int Star;     // stars picked up in this attempt
    // The part of this scene's clock already added to "TimeSpent": a run that starts at a
    // checkpoint after a failure counts only its own time, though the clock runs on.
    static float timeCounted;
};

// How the run in progress has ended so far. The level controller decides it; the rider's
// trigger asks it before paying for a finish or counting a crash, so a run that has failed
// (water, crash, mine) pays nothing when the bike rides on to the finish. One outcome per
// run: the first of complete and fail decides. The retry panel marks a run that has failed
// but may still be continued; the failure its countdown declares when it runs out is then
// the run's own. A new run begins when the gameplay scene loads and when the bike respawns
// at a checkpoint after a failure.
enum class RunOutcome {
    None,       // still riding
    Retrying,   // failed, with the retry panel offering a continue
    Completed,  // finished
    Failed,     // failed for good
};

// `GamePlayDesign`'s state shared with the ride, the star timer, the checkpoints and the menu.
struct GamePlayDesignState {
    static RunOutcome runOutcome;
    // The run can still be finished and paid for.
    static bool RunOpen() { return runOutcome == RunOutcome::None; }
    static bool isLevelComplete;         // left set by "next"; the menu reads it on start
    static bool LevelPanel;              // left set by "home"; the menu reads it on start
    static bool isCheckPointCollected;   // a course checkpoint was passed in this attempt
    static Vector3 checkPointsPosition;  // where it stood; (-1, -1, -1) after a restart
    static float timeS;                  // the clock in whole seconds
    static bool isStar[3];               // star pick-ups of this run
};

// Practice: the ride starts again at a course checkpoint already reached, as often as the
// player likes, and nothing of it is kept: no energy, coins, stars, unlocks, statistics,
// ads or progress events, and the best run stays as it was. It lasts across the reloads of
// the gameplay scene that restart it, until the player leaves it (a normal run from the
// start) or goes back to the menu.
struct PracticeState {
    static bool active;
    static int from;            // the course checkpoint it starts at, 1 for the first
    static Vector3 startPoint;  // where that checkpoint stands
};

// `MainMenu`'s hand-over to the gameplay scene.
struct MainMenuState {
    static int CurrentBike;       // the bike chosen in the garage
    static bool isAcceleormeter;  // tilt steering chosen
};

// A course checkpoint as the bike sees it: somewhere to come back to after a crash.
class RespawnPoint : public Behaviour {
  public:
    // Spawns a fresh bike here and returns it (nullptr when the bike cannot be spawned).
    virtual GameObject* Respawn() = 0;
};

// `Checkpoint`'s memory of the last point passed.
struct CheckpointState {
    static Ref<RespawnPoint> lastPoint;  // none at first, and once its scene is gone
    static std::string moto;             // the bike template a respawn spawns
    static int scoreAtLastPoint;         // `score` when the last point was passed
};

// The level controller is the component on the object tagged "scripts". A floor below it
// asks for it by the interface of its own that the controller implements (nullptr when the
// scene has none).
template <typename Interface>
Interface* LevelController() {
    GameObject* scripts = GameObject::FindWithTag("scripts");
    return scripts ? scripts->GetComponent<Interface>() : nullptr;
}

struct RunState {
    RunState() = delete;
    // A new attempt: the gameplay scene has loaded. Clears the outcome and its flags and the bike's
    // crash and flip state; keeps what a continue goes on from (see above).
    static void LevelLoaded();
    // The menu has started: the attempt's pickups and course checkpoint are forgotten, and
    // practice is over.
    static void MenuStarted();
    // A new attempt from the start (a restart, practice begun or left): the pickups and the
    // course checkpoint of the last one are forgotten.
    static void AttemptCleared();
};

}  // namespace sl
