#pragma once
// What the game uses of the advertising-mediation service: one shared instance, placements
// as small integer indexes configured in the service. Every call is made from the main
// thread and both events are raised on it.
#include "platform/sdk/AdEvent.h"

namespace sl::sdk {

class AdMediation {
  public:
    virtual ~AdMediation() = default;

    // Once per start, as soon as the player's consent is known. Requests made before the
    // service is ready are harmless: they are answered as "nothing to show".
    virtual void Init(bool consent) = 0;
    // A full-screen ad, if the service has one; the game neither checks nor waits.
    virtual void ShowInterstitial(int placement) = 0;
    virtual void ShowBanner(int placement) = 0;
    virtual void HideBanner() = 0;
    // True when a rewarded video can be shown at once.
    virtual bool IsRewardedVideoAvailable(int placement) = 0;
    virtual void ShowRewardedVideo(int placement) = 0;
    // Starts loading the next rewarded video.
    virtual void LoadRewarded(int placement) = 0;

    // Raised once initialisation has succeeded.
    AdEvent<> initializationSucceeded{"initializationSucceeded"};
    // Raised once per rewarded video watched to the end; the listeners grant the reward.
    AdEvent<> rewardedVideoCompleted{"rewardedVideoCompleted"};
};

// The running program's mediation service. Never null: without the stand-in system in the
// engine it is an offline service that shows nothing and raises nothing.
AdMediation& Mediation();

}  // namespace sl::sdk
