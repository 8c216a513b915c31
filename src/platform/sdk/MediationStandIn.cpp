/*
 * Plays the part of an ad service with flags and countdowns: each request is logged with its
 * result and changes state at once, while Tick counts the timers down and raises the events. Until
 * Tick has finished the countdown that Init starts, requests are refused, except that a wanted
 * banner is remembered. Interstitials and rewarded videos exclude each other through Busy. A
 * rewarded placement goes from Empty to Loading to Ready, and back to Empty as soon as its video
 * starts.
 */
#include "platform/sdk/MediationStandIn.h"

#include <cmath>

#include "platform/core/Log.h"

namespace sl::sdk {

namespace {
constexpr const char* kSdk = "mediation";
}

MediationStandIn::MediationStandIn(const StandInSettings& settings, AdLog& log, FillRoll& roll)
    : settings_(settings), log_(log), roll_(roll) {}

void MediationStandIn::Init(bool consent) {
    Value& e = log_.Record(kSdk, "init");
    e["consent"] = consent;
    // A repeated call logs the consent it was given but leaves consent_ at the first value.
    if (initializing_ || initialized_) {
        e["result"] = "already initialised";
        return;
    }
    e["result"] = "initialising";
    consent_ = consent;
    initializing_ = true;
    // Even with 0 seconds the service becomes ready only in the next Tick, not inside this call.
    initLeft_ = settings_.initSeconds;
}

void MediationStandIn::ShowInterstitial(int placement) {
    Value& e = log_.Record(kSdk, "showInterstitial");
    e["placement"] = placement;
    if (!initialized_) {
        e["result"] = "not initialised";
        return;
    }
    if (Busy()) {
        e["result"] = "busy";
        return;
    }
    // Rolled last, so a request refused for another reason uses up no roll.
    if (!roll_.Roll(settings_.fillRate)) {
        e["result"] = "no fill";
        return;
    }
    e["result"] = "shown";
    interstitial_ = {true, placement, settings_.interstitialSeconds};
}

void MediationStandIn::ShowBanner(int placement) {
    Value& e = log_.Record(kSdk, "showBanner");
    e["placement"] = placement;
    // Set before the checks, so that Tick can serve the banner when initialisation ends.
    bannerWanted_ = true;
    bannerPlacement_ = placement;
    if (!initialized_) {
        // Kept: the strip appears once the service is ready.
        e["result"] = "waiting for initialisation";
        return;
    }
    if (bannerShown_) {
        e["result"] = "already shown";
        return;
    }
    ServeBanner();
    e["result"] = bannerShown_ ? "shown" : "no fill";
}

// A miss also drops the wish: nothing rolls again until the next ShowBanner.
void MediationStandIn::ServeBanner() {
    bannerShown_ = roll_.Roll(settings_.fillRate);
    if (!bannerShown_) bannerWanted_ = false;
}

void MediationStandIn::HideBanner() {
    Value& e = log_.Record(kSdk, "hideBanner");
    // Chosen before the flags are cleared. Clearing bannerWanted_ also cancels a banner still
    // waiting for initialisation.
    e["result"] = bannerShown_ ? "hidden" : "none shown";
    bannerWanted_ = false;
    bannerShown_ = false;
}

bool MediationStandIn::IsRewardedVideoAvailable(int placement) {
    bool ready = initialized_ && rewardedState(placement) == SlotState::Ready;
    Value& e = log_.Record(kSdk, "isRewardedVideoAvailable");
    e["placement"] = placement;
    e["result"] = ready;
    return ready;
}

void MediationStandIn::ShowRewardedVideo(int placement) {
    Value& e = log_.Record(kSdk, "showRewardedVideo");
    e["placement"] = placement;
    if (!initialized_ || rewardedState(placement) != SlotState::Ready) {
        e["result"] = "not available";
        return;
    }
    if (Busy()) {
        e["result"] = "busy";
        return;
    }
    e["result"] = "playing";
    // The loaded video is used up at the start, so skipping it also calls for a new LoadRewarded.
    slots_[placement] = Slot{};
    playback_ = {true, placement, 0.0, settings_.rewardedWatchSeconds};
}

void MediationStandIn::LoadRewarded(int placement) {
    Value& e = log_.Record(kSdk, "loadRewarded");
    e["placement"] = placement;
    if (!initialized_) {
        e["result"] = "not initialised";
        return;
    }
    // Creates an Empty slot for a placement not seen before; the const getters use find and add
    // none.
    Slot& s = slots_[placement];
    if (s.state == SlotState::Loading) {
        e["result"] = "already loading";
        return;
    }
    if (s.state == SlotState::Ready) {
        e["result"] = "already loaded";
        return;
    }
    e["result"] = "loading";
    s.state = SlotState::Loading;
    s.loadLeft = settings_.rewardedLoadSeconds;
}

MediationStandIn::SlotState MediationStandIn::rewardedState(int placement) const {
    auto it = slots_.find(placement);
    return it == slots_.end() ? SlotState::Empty : it->second.state;
}

double MediationStandIn::rewardedLoadLeft(int placement) const {
    auto it = slots_.find(placement);
    return it == slots_.end() || it->second.state != SlotState::Loading ? 0.0 : it->second.loadLeft;
}

// Does nothing when no card is up, so a late click logs no second close. The timer's own close is
// recorded in Tick.
void MediationStandIn::CloseInterstitial(const char* by) {
    if (!interstitial_.showing) return;
    Value& e = log_.RecordEvent(kSdk, "interstitialClosed");
    e["placement"] = interstitial_.placement;
    e["by"] = by;
    interstitial_ = {};
}

void MediationStandIn::SkipRewardedVideo() {
    if (!playback_.playing) return;
    Value& e = log_.RecordEvent(kSdk, "rewardedVideoSkipped");
    e["placement"] = playback_.placement;
    // Rounded to milliseconds: 2.34567 becomes 2346 / 1000 = 2.346.
    e["watched"] = std::round(playback_.elapsed * 1000.0) / 1000.0;
    playback_ = {};
}

void MediationStandIn::FinishRewardedVideo() {
    // Only moves the clock to the end; the next Tick then completes the video through the usual
    // path, even with a dt of 0.
    if (playback_.playing) playback_.elapsed = playback_.length;
}

void MediationStandIn::Tick(double dt) {
    if (initializing_) {
        initLeft_ -= dt;
        if (initLeft_ <= 0) {
            initializing_ = false;
            initialized_ = true;
            Value& e = log_.RecordEvent(kSdk, "initializationSucceeded");
            e["consent"] = consent_;
            // Served before the success event, so handlers already see the banner's outcome.
            if (bannerWanted_ && !bannerShown_) {
                ServeBanner();
                Value& b = log_.RecordEvent(kSdk, bannerShown_ ? "bannerShown" : "bannerNoFill");
                b["placement"] = bannerPlacement_;
            }
            initializationSucceeded.Invoke();
        }
    }
    for (auto& [placement, slot] : slots_) {
        if (slot.state != SlotState::Loading) continue;
        slot.loadLeft -= dt;
        if (slot.loadLeft > 0) continue;
        slot.loadLeft = 0;
        // A failed load falls back to Empty, not to a state of its own, so LoadRewarded can be
        // called again right away.
        slot.state = settings_.rewardedAvailable ? SlotState::Ready : SlotState::Empty;
        Value& e =
            log_.RecordEvent(kSdk, settings_.rewardedAvailable ? "rewardedLoaded" : "rewardedLoadFailed");
        e["placement"] = placement;
    }
    if (interstitial_.showing) {
        interstitial_.timeLeft -= dt;
        if (interstitial_.timeLeft <= 0) {
            Value& e = log_.RecordEvent(kSdk, "interstitialClosed");
            e["placement"] = interstitial_.placement;
            e["by"] = "timer";
            interstitial_ = {};
        }
    }
    if (playback_.playing) {
        playback_.elapsed += dt;
        if (playback_.elapsed >= playback_.length) {
            int placement = playback_.placement;
            // Cleared before the event is raised, so a handler that asks for another ad is not
            // told "busy", and the completion cannot be raised twice. The placement is copied
            // first because this wipes it.
            playback_ = {};
            ++completions_;
            Value& e = log_.RecordEvent(kSdk, "rewardedVideoCompleted");
            e["placement"] = placement;
            rewardedVideoCompleted.Invoke();
        }
    }
}

}  // namespace sl::sdk
