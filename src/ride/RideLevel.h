#pragma once
// What the ride asks of the level around it, through the compiler: the level controller
// (`GamePlayDesign`, on the object tagged "scripts") implements RideLevel, a prop the rider's
// body switches on (`ProbEnabler`) implements RideProp. The ride sits below both, so it
// knows them only by these interfaces; its tests put a small double in their place.
//
// A level without a level controller is a bare ride (the test level, the benchmarks): the
// ride then leaves out its calls into the controller (labels, panels, effects, camera
// distance). With a controller present, an object or label it lacks is a fault of the scene
// and fails like any missing reference.
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "state/RunState.h"

namespace sl {

struct Material;
class Text;

// The level controller's objects, labels and count-ups that the ride reaches, named as the
// controller's fields.
enum class LevelObject {
    HUD,
    map,
    mainCamera,
    _fireWorksParticles,
    backflipParticle,
    frontflipParticle,
    LevelFailPanel,
    LevelRetryPanel,
};
enum class LevelLabel {
    backflipText,
    frontflipText,
    BFCount,
    FFCount,
    coinsScore,
    LevelCompletedNumber,
    timeScore,
    TimerText,
};
enum class LevelCount { FFScore, BFScore, LevelCompleteScore, timeBonus, totalScore };
// The field's name, for messages.
const char* FieldName(LevelObject which);
const char* FieldName(LevelLabel which);
const char* FieldName(LevelCount which);

class RideLevel {
  public:
    // The level controller on the object tagged "scripts"; nullptr in a bare ride.
    static RideLevel* Current() { return LevelController<RideLevel>(); }

    // ---- the end of a run ----
    virtual void LevelComplete() = 0;
    virtual void LevelFail(float delay) = 0;
    virtual void TryAgainPanel(float delay) = 0;

    // ---- the controls ----
    // The jump button's press, with the level's lock-out between jumps.
    virtual void JumpButton() = 0;

    // ---- the HUD and the result panel ----
    virtual void SetFrontFlipTextCounter(std::string count) = 0;
    // The object or label the field names; nullptr when the field is empty.
    virtual GameObject* FindObject(LevelObject which) const = 0;
    virtual Text* FindLabel(LevelLabel which) const = 0;
    // The same, failing like a missing reference when the field is empty.
    GameObject& ObjectOf(LevelObject which) const;
    Text& LabelOf(LevelLabel which) const;
    // The count-up of that result label ends on `value`.
    virtual void SetCountingTarget(LevelCount which, int value) = 0;
    // The material the signal light takes when the rider passes it (`SignalLightGreen`).
    virtual std::shared_ptr<Material> GreenSignal() const = 0;

    // ---- the countdown and the clock ----
    // Countdown seconds left (`StartTimer`); below 0 once the level runs.
    virtual float Countdown() const = 0;
    virtual bool PlayingCutScene() const = 0;
    // Seconds ridden in this attempt (`GameStartTimer`).
    virtual float RunTime() const = 0;
    // The countdown or the intro cut-scene still holds the bike.
    bool HoldsTheBike() const { return Countdown() >= 0 || PlayingCutScene(); }

  protected:
    ~RideLevel() = default;
};

class RideProp {
  public:
    virtual void EnableProb() = 0;

  protected:
    ~RideProp() = default;
};

}  // namespace sl
