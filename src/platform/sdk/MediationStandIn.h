#pragma once
// Our stand-in of the advertising-mediation service: initialisation that succeeds after a
// moment, interstitials as a full-screen card that closes itself after a few seconds or on
// its close button, the standard banner as a strip, and rewarded videos that load for a
// while, play for a few seconds and can be skipped (no reward) or watched to the end (the
// completion event, once). Timers run in real time, so a paused game still sees its ads
// close. Every request and event goes to the ad log.
#include <map>

#include "platform/sdk/AdMediation.h"
#include "platform/sdk/StandIn.h"

namespace sl::sdk {

class MediationStandIn : public AdMediation {
  public:
    MediationStandIn(const StandInSettings& settings, AdLog& log, FillRoll& roll);

    void Init(bool consent) override;
    void ShowInterstitial(int placement) override;
    void ShowBanner(int placement) override;
    void HideBanner() override;
    bool IsRewardedVideoAvailable(int placement) override;
    void ShowRewardedVideo(int placement) override;
    void LoadRewarded(int placement) override;

    // Advances the timers by `dt` real seconds and raises what became due (main thread).
    void Tick(double dt);

    // The player's buttons on the overlays.
    void CloseInterstitial(const char* by = "close button");
    void SkipRewardedVideo();
    // For testers: the video runs to its end; the completion comes with the next Tick.
    void FinishRewardedVideo();

    enum class SlotState { Empty, Loading, Ready };
    struct Interstitial {
        bool showing = false;
        int placement = 0;
        double timeLeft = 0;
    };
    struct Playback {
        bool playing = false;
        int placement = 0;
        double elapsed = 0;
        double length = 0;
    };
    bool initialized() const { return initialized_; }
    bool initializing() const { return initializing_; }
    bool consent() const { return consent_; }
    const Interstitial& interstitial() const { return interstitial_; }
    const Playback& playback() const { return playback_; }
    bool bannerShown() const { return bannerShown_; }
    int bannerPlacement() const { return bannerPlacement_; }
    SlotState rewardedState(int placement) const;
    double rewardedLoadLeft(int placement) const;
    int completions() const { return completions_; }

  private:
    struct Slot {
        SlotState state = SlotState::Empty;
        double loadLeft = 0;
    };
    void ServeBanner();
    bool Busy() const { return interstitial_.showing || playback_.playing; }
    const StandInSettings& settings_;
    AdLog& log_;
    FillRoll& roll_;
    bool initializing_ = false;
    bool initialized_ = false;
    bool consent_ = false;
    double initLeft_ = 0;
    Interstitial interstitial_;
    Playback playback_;
    bool bannerWanted_ = false;
    bool bannerShown_ = false;
    int bannerPlacement_ = 0;
    std::map<int, Slot> slots_;
    int completions_ = 0;
};

}  // namespace sl::sdk
