#pragma once
// The stand-ins of the outside services as one engine system: the program adds it once,
//     engine.AddSystem(std::make_unique<sdk::SdkSystem>(overrides));
// and the game reaches the services through sdk::Mediation(), sdk::Analytics() and
// sdk::BannerView::Create(). Their timers run and their events are raised after
// LateUpdate, on the main thread; the analytics file is written at the end of the frame.
// What they show (banners, cards, videos) is kept here as overlays, so it is the
// same with or without a window, and drawn with UI widgets (AdOverlayView). They run on
// the wall clock (Time::realtimeSinceStartup), which goes on while a full-screen ad holds the game.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/script/Value.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/sdk/AnalyticsStandIn.h"
#include "platform/sdk/MediationStandIn.h"
#include "platform/sdk/MobileAds.h"
#include "platform/sdk/StandIn.h"

namespace sl::sdk {

class SdkSystem : public EngineSystem {
  public:
    // Reads the tuning of the running engine's content folder, then applies `overrides`;
    // the analytics file goes to the engine's data folder.
    explicit SdkSystem(StandInOverrides overrides = {});
    ~SdkSystem() override;
    const char* Name() const override { return "sdk"; }
    // A full-screen ad (interstitial, rewarded video) holds the game as a phone does an app
    // behind another: no game time, physics, scripts or sound until it closes.
    bool HoldsGame() const override;
    // The back key closes an interstitial; a finger that comes down on an ad, or while the game
    // is held, never reaches the game's scripts.
    void BeginFrame() override;
    void AfterLateUpdate() override;
    void EndFrame() override;

    // The system of the running engine, or nullptr.
    static SdkSystem* Current();

    StandInSettings& settings() { return settings_; }
    MediationStandIn& mediation() { return *mediation_; }
    MobileAdsStandIn& mobileAds() { return *mobileAds_; }
    // The service the game talks to: it records each event, then hands it on.
    AnalyticsService& analytics();
    // Replaces the service behind the record (tests: one that fails every call).
    void SetAnalyticsBackend(std::unique_ptr<AnalyticsService> backend);
    // The built-in backend, or nullptr once replaced.
    AnalyticsStandIn* analyticsStandIn();
    AdLog& adLog() { return adLog_; }

    // What is on screen now, back to front, in pixels of the Screen.
    std::vector<AdOverlay> Overlays() const;
    // The widgets that draw them (made the first time something shows).
    const AdOverlayView& view() const { return *view_; }

    // State-dump lists.
    std::vector<Value> AdsList() const;
    std::vector<Value> AnalyticsList() const;

  private:
    class Recorder;
    StandInSettings settings_;
    AdLog adLog_;
    FillRoll roll_;
    std::unique_ptr<MediationStandIn> mediation_;
    std::shared_ptr<MobileAdsStandIn> mobileAds_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<AdOverlayView> view_;
    double lastTick_ = 0;  // Time::realtimeSinceStartupAsDouble of the last tick
};

// The state dump's "ads" and "analytics" lists of the running engine (empty without the
// system), and what the stand-ins show ("adOverlays").
std::vector<Value> AdsDumpList();
std::vector<Value> AnalyticsDumpList();
std::vector<Value> AdOverlaysDumpList();

}  // namespace sl::sdk
