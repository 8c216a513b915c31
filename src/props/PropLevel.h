#pragma once
// What the level's props ask of the level controller (`GamePlayDesign`, which implements
// this): the mines end the attempt, the intro cut-scene hands the camera back, and the
// lighting follows the chosen level. Props sit below the level controller, so they reach it
// through this interface rather than its header.
#include "state/RunState.h"

namespace sl {

class PropLevel {
  public:
    // The level controller on the object tagged "scripts"; nullptr when there is none.
    static PropLevel* Current() { return LevelController<PropLevel>(); }

    virtual void LevelFail(float delay) = 0;
    virtual void ResetPlayCutscene() = 0;
    // The level number chosen in the menu (`selectedLevel`).
    virtual int SelectedLevel() const = 0;

  protected:
    ~PropLevel() = default;
};

}  // namespace sl
