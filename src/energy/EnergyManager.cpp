/*
 * Keeps the energy meter in step with elapsed clock time and shows it. Awake loads the stored
 * meter and OnEnable the last stored time; each Update then credits the gap, stores the new time
 * and refreshes the bar, countdown and buttons. The arithmetic comes from EnergyRules and the time
 * from LocalClock, while this class holds the current value and writes it to PlayerPrefs. The
 * stored time has to be loaded before the first Update, because the credit is measured from it.
 */
#include "energy/EnergyManager.h"

#include "energy/EnergyRules.h"
#include "energy/LocalClock.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "services/CustomAnalytics.h"
#include "services/MenuRewards.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

Ref<EnergyManager> EnergyManager::_energyManager;

namespace {
// The meter as stored, in its range: a stored value past it (a hand edit, a damaged file)
// would otherwise carry into the countdown's arithmetic.
float StoredEnergy() {
    return stored::ReadFloat(GameConstants::currentEnergy, energy::kMaxEnergy);
}
}  // namespace

void EnergyManager::Awake() {
    currentEnergy = StoredEnergy();
    // Set only when empty, so a later manager does not displace the one already referenced.
    if (!_energyManager) _energyManager = this;
}

void EnergyManager::OnEnable() {
    // Replaces any value the scene gave this field, so the refill rate comes from the rules each
    // time the object is enabled.
    TimeInterval = energy::kTimeInterval;
    // A negative stored meter (an old clock set back) hides the way to the panel; the
    // meter itself reads it as empty.
    if (PlayerPrefs::GetFloat(GameConstants::currentEnergy, 0) >= 0) {
        energyBarFiller->set_fillAmount(energy::RoundedFill(currentEnergy));
        energyBarStoreButton->SetActive(true);
    } else {
        energyBarStoreButton->SetActive(false);
    }
    int64_t stored = 0;
    // Text that does not parse leaves LastLoginTime as it was. A missing entry reads as 0, which
    // makes the first gap enormous, but the credit still stops at a full meter.
    if (energy::ParseStoredTime(PlayerPrefs::GetString(GameConstants::lastPlayedTime, "0"), stored))
        LastLoginTime = stored;
}

// Crediting comes first so that the bar and countdown show this frame's meter.
void EnergyManager::Update() {
    Calculate_Time();
    UpdateDisplay();
}

// Reads the device's clock, or the fixed one if set; no server is asked.
int64_t EnergyManager::getServerTime() const {
    return LocalClock::NowSeconds();
}

// The gap must be taken before LastLoginTime is replaced. With a stored time of 1000 and a present
// time of 1400, the gap is 400 s and adds 400 / 200 = 2 units.
void EnergyManager::Calculate_Time() {
    int64_t now = getServerTime();
    // Whole seconds in integer arithmetic; a clock moved back counts as no time at all.
    SetBarValueOnTimePassed(energy::CreditedSeconds(stored::SaturatingSub(now, LastLoginTime)));
    // Moves on even when nothing was credited: time spent at full is not saved up for later, and
    // after the clock goes back, counting restarts from the new time.
    LastLoginTime = now;
    PlayerPrefs::SetString(GameConstants::lastPlayedTime, energy::FormatStoredTime(now));
    // Comes after both writes, so meter and time are saved together. A new meter saved with the
    // old time would have the same gap credited again on the next start.
    PlayerPrefs::Save();
}

void EnergyManager::SetBarValueOnTimePassed(int64_t timeDifference) {
    // A full meter, or one a video has lifted past 100, is neither changed nor written. The
    // negated comparison makes a NaN return here too.
    if (!(currentEnergy < energy::kMaxEnergy)) return;
    currentEnergy = energy::Credit(currentEnergy, timeDifference, TimeInterval);
    PlayerPrefs::SetFloat(GameConstants::currentEnergy, currentEnergy);
}

double EnergyManager::GetNextCellRemainingTIme() const {
    return energy::NextCellRemaining(currentEnergy, TimeInterval);
}

void EnergyManager::UpdateDisplay() {
    float target = energy::FillInTenths(currentEnergy);
    if (currentEnergy < energy::kMaxEnergy) {
        std::string text = energy::CountdownText(GetNextCellRemainingTIme());
        remainingTime->text = text;
        StoreRemainingTime->text = text;
        // The fill and the animation react only when the displayed tenth differs. At 59.9 the
        // target is 0.5, and on reaching 60 it becomes 0.6 and the animation is switched on.
        if (target != energyBarFiller->fillAmount()) {
            energyBarFiller->set_fillAmount(target);
            energyAdditionAnimation->SetActive(true);
        }
        remainingTime->gameObject()->SetActive(true);
        StoreRemainingTime->gameObject()->SetActive(true);
        timeReaminingCard->interactable = true;
        watchVideoToGetEngergy->interactable = true;
    } else {
        if (target != energyBarFiller->fillAmount()) energyBarFiller->set_fillAmount(target);
        remainingTime->gameObject()->SetActive(false);
        StoreRemainingTime->gameObject()->SetActive(false);
        timeReaminingCard->interactable = false;
        watchVideoToGetEngergy->interactable = false;
    }
    if (currentEnergy <= 0) {
        // The flag is cleared as soon as the meter is above 0, and a single credited second, 0.005
        // units, is enough for that.
        if (!dropReported_) CustomAnalytics::logDesignEvent("EnergyDroppedTo_0");
        dropReported_ = true;
    } else {
        dropReported_ = false;
    }
}

void EnergyManager::ShowEnergyStorePanel() {
    CustomAnalytics::logDesignEvent("EnergyStore_Opened");
    energyStorePanel->SetActive(true);
    mainMenuPanel->SetActive(false);
}

// The request itself adds no energy; the cell arrives when RewardedVideoComplete is called.
void EnergyManager::ShowRewardAd() {
    CustomAnalytics::logDesignEvent("video_watchedForEnergy");
    MenuRewards::Request(MenuReward::Energy);
}

// Builds on the stored meter rather than the field, so a change made through the store is kept.
void EnergyManager::RewardedVideoComplete() {
    // A video may lift the meter past 100; the refill then waits until it is below again.
    currentEnergy = StoredEnergy() + energy::kCell;
    // The Save in the next Calculate_Time covers this write as well.
    PlayerPrefs::SetFloat(GameConstants::currentEnergy, currentEnergy);
    energyBarFiller->set_fillAmount(energy::RoundedFill(currentEnergy));
    energyAdditionAnimation->SetActive(true);
}

void EnergyManager::DumpState(Value& out) const {
    out["currentEnergy"] = double(currentEnergy);
    // Seconds since year 1 are around 6.4e10 today, far below 2^53, so the double holds them
    // exactly.
    out["LastLoginTime"] = double(LastLoginTime);
}

void EnergyManager::Describe(TypeBuilder<EnergyManager>& t) {
    t.field("energyBarFiller", &EnergyManager::energyBarFiller)
        .field("energyBarValue", &EnergyManager::energyBarValue)
        .field("energyBarStoreButton", &EnergyManager::energyBarStoreButton)
        .field("currentEnergy", &EnergyManager::currentEnergy)
        .field("remainingTime", &EnergyManager::remainingTime)
        .field("StoreRemainingTime", &EnergyManager::StoreRemainingTime)
        .field("TimeInterval", &EnergyManager::TimeInterval)
        .field("time", &EnergyManager::time)
        .field("LastLoginTime", &EnergyManager::LastLoginTime)
        .field("timeReaminingCard", &EnergyManager::timeReaminingCard)
        .field("watchVideoToGetEngergy", &EnergyManager::watchVideoToGetEngergy)
        .field("energyStorePanel", &EnergyManager::energyStorePanel)
        .field("mainMenuPanel", &EnergyManager::mainMenuPanel)
        .field("energyAdditionAnimation", &EnergyManager::energyAdditionAnimation)
        .field("energySubtrationAnimation", &EnergyManager::energySubtrationAnimation);
    t.method("Calculate_Time", &EnergyManager::Calculate_Time)
        .method("ShowEnergyStorePanel", &EnergyManager::ShowEnergyStorePanel)
        .method("ShowRewardAd", &EnergyManager::ShowRewardAd)
        .method("RewardedVideoComplete", &EnergyManager::RewardedVideoComplete);
}

// Being a member, this can bind the private currentEnergy field along with the public ones.
void SetEnergyBarOnFail::Describe(TypeBuilder<SetEnergyBarOnFail>& t) {
    t.field("energyBarFiller", &SetEnergyBarOnFail::energyBarFiller)
        .field("currentEnergy", &SetEnergyBarOnFail::currentEnergy)
        .field("energyAdditionAnimation", &SetEnergyBarOnFail::energyAdditionAnimation)
        .field("energySubtrationAnimation", &SetEnergyBarOnFail::energySubtrationAnimation);
}

}  // namespace sl
