#pragma once
// The large custom-size banner of the mobile-ads service. One lives for the whole run: the
// first one created registers itself and survives scene loads; later ones destroy their
// object. Its banner view exists from ShowLargeBanner until the next one or hideBigBanner.
#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"
#include "platform/sdk/MobileAds.h"
#include "services/AdsUtility.h"

namespace sl {

class BigBannerAd : public Behaviour {
  public:
    BigBannerAd();

    static Ref<BigBannerAd> _instance;
    std::shared_ptr<sdk::BannerView> bannerView;
    sdk::AdRequest bigBannerView_request;
    bool m_consent = true;  // false: every request asks for non-personalised ads
    // The ad unit, from the services settings. Not a scene value, so a run started from the
    // menu and one started straight into a level ask for the same unit.
    std::string BigBannerId;

    // The registered instance; without one, the one in the loaded scenes, or a new one on
    // an object of its own when no scene carries it.
    static BigBannerAd* Instance();

    void Awake() override;
    void OnDestroy() override;
    void DumpState(Value& out) const override;

    // Width, height and position in density-independent units from the top-left corner.
    void ShowLargeBanner(int width, int height, int posX, int posY);
    void hideBigBanner();
    // Takes the banner off the screen for a moment and puts it back, loaded as it is (no new
    // request): the instant replay needs the whole view.
    void SetOnScreen(bool shown);
    void showBigBanner(BigBannerPosition position);
    void showBigBannerForLOading();

    void HandleBigBannerAdLoaded();
    void HandleBannerFailedToReceiveAd(const std::string& message);

    // The geometry of this component's own variants (a shorter banner, 15 units lower, and
    // the loading-screen one), for a screen of `width` x `height` pixels at `dpi`.
    static BigBannerRect OwnGeometry(int width, int height, float dpi, BigBannerPosition position);
    static BigBannerRect LoadingGeometry(int width, int height, float dpi);

    static void Describe(TypeBuilder<BigBannerAd>& t) {
        t.field("m_consent", &BigBannerAd::m_consent);
        t.method("hideBigBanner", &BigBannerAd::hideBigBanner)
            .method("showBigBannerForLOading", &BigBannerAd::showBigBannerForLOading);
    }

  private:
    void DropView();
};

}  // namespace sl
