#pragma once
// The energy meter in the menu scene. Each frame it credits the wall-clock time since the
// last stored update (one unit per 200 s, so one cell of 10 per 2000 s, up to 100), stores
// the time, and drives the menu's energy bar (fill, countdown to the next cell, the button
// that opens the energy panel) and the panel (its countdown, the countdown card and the
// video button). A watched video adds a cell. Failed attempts spend energy in the level
// scene (the gameplay controller), through the same stored values.
//
// The clock is the device's local wall clock (LocalClock): a clock moved forward credits
// the jump, a clock moved back credits nothing and takes nothing.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace sl {

template <typename C>
class TypeBuilder;

class EnergyManager : public Behaviour {
  public:
    static Ref<EnergyManager> _energyManager;

    Ref<Image> energyBarFiller;
    int energyBarValue = 0;  // kept for the scenes; nothing reads it
    Ref<GameObject> energyBarStoreButton;
    float currentEnergy = 100;
    Ref<Text> remainingTime;
    Ref<Text> StoreRemainingTime;
    float TimeInterval = 2000;
    float time = 0;  // kept for the scenes; nothing reads it
    int64_t LastLoginTime = 0;
    Ref<Button> timeReaminingCard;
    Ref<Button> watchVideoToGetEngergy;
    Ref<GameObject> energyStorePanel;
    Ref<GameObject> mainMenuPanel;
    Ref<GameObject> energyAdditionAnimation;
    Ref<GameObject> energySubtrationAnimation;  // kept for the scenes; nothing plays it

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Calculate_Time();
    int64_t getServerTime() const;
    void SetBarValueOnTimePassed(int64_t timeDifference);
    double GetNextCellRemainingTIme() const;
    void ShowEnergyStorePanel();
    void ShowRewardAd();
    void RewardedVideoComplete();

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<EnergyManager>& t);

  private:
    void UpdateDisplay();
    // The meter was at 0 or below when "EnergyDroppedTo_0" was last sent, and has not
    // risen above 0 since: the event goes out once per drop, not every frame.
    bool dropReported_ = false;
};

// Components of the level scene's energy bar that carry fields only.
class SetEnergyBarOnFail : public Behaviour {
  public:
    Ref<Image> energyBarFiller;
    Ref<GameObject> energyAdditionAnimation;
    Ref<GameObject> energySubtrationAnimation;
    static void Describe(TypeBuilder<SetEnergyBarOnFail>& t);

  private:
    float currentEnergy = 0;
};

class EnergyTime : public Behaviour {
  public:
    static void Describe(TypeBuilder<EnergyTime>&) {}
};

}  // namespace sl
