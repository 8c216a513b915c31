#include "platform/sdk/SdkSystem.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace sl::sdk {

namespace {

// Keeps three decimals: 1.23456 becomes 1.235.
double Rounded(double t) {
    return std::round(t * 1000.0) / 1000.0;
}

// Services of a program without the stand-in system: they show and raise nothing.
class OfflineMediation : public AdMediation {
  public:
    void Init(bool) override {}
    void ShowInterstitial(int) override {}
    void ShowBanner(int) override {}
    void HideBanner() override {}
    bool IsRewardedVideoAvailable(int) override { return false; }
    void ShowRewardedVideo(int) override {}
    void LoadRewarded(int) override {}
};

class OfflineAnalytics : public AnalyticsService {
  public:
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const std::string&, int64_t) override {}
    void LogEvent(const std::string&, const std::string&, const std::string&) override {}
};

// Density-independent units to pixels; a density the device does not report counts as 1.
float Density() {
    // At 320 dpi the factor is 2, so a height of 50 units takes 100 pixels.
    return Screen::dpi() >= 1.0f ? Screen::dpi() / 160.0f : 1.0f;
}

}  // namespace

// Records every event for the state dump, then hands it to the backend. A backend that
// fails has its failure noted on the entry and passed on to the caller.
class SdkSystem::Recorder : public AnalyticsService {
  public:
    static constexpr size_t kCap = 10000;
    std::unique_ptr<AnalyticsService> backend;
    // Points into backend without owning it, so it has to be reset whenever backend is replaced.
    AnalyticsStandIn* builtIn = nullptr;
    std::deque<Value> events;

    void LogEvent(const std::string& name) override {
        // The lambda captures by reference, which holds because Send runs it before returning and
        // does not store it.
        Send(Entry(name), [&] { backend->LogEvent(name); });
    }
    void LogEvent(const std::string& name, const std::string& parameter, int64_t value) override {
        Value e = Entry(name);
        e["parameter"] = parameter;
        e["value"] = value;
        Send(std::move(e), [&] { backend->LogEvent(name, parameter, value); });
    }
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override {
        Value e = Entry(name);
        e["parameter"] = parameter;
        e["value"] = value;
        Send(std::move(e), [&] { backend->LogEvent(name, parameter, value); });
    }

  private:
    static Value Entry(const std::string& name) {
        Value e = Value::MakeObject();
        e["frame"] = Time::frameCount;
        e["time"] = Rounded(Time::realtimeSinceStartupAsDouble);
        e["name"] = name;
        return e;
    }
    template <typename F>
    void Send(Value e, F&& send) {
        // Room is made before the append, so the deque stays within kCap entries.
        if (events.size() >= kCap) events.pop_front();
        // Stored before the backend is called, so a call that throws still leaves its entry.
        events.push_back(std::move(e));
        // The note is written for exceptions derived from std::exception; anything else goes to
        // the caller without one.
        try {
            send();
        } catch (const std::exception& ex) {
            // The entry may have gone if the backend itself sent events past the cap.
            if (!events.empty()) events.back()["error"] = ex.what();
            // A bare throw passes on the same exception object with its original type.
            throw;
        }
    }
};

// FillRoll has no default constructor, so roll_ starts from a placeholder seed and gets its real
// one in the body, before the two ad services are given it.
SdkSystem::SdkSystem(StandInOverrides overrides) : roll_(0) {
    Engine* engine = Engine::Current();
    std::vector<std::string> warnings;
    settings_ = StandInSettings::Load(Resources::ContentDir(), &warnings);
    for (auto& w : warnings) Log::Warning("services.json: " + w);
    // Applied after the file is read, so a command-line value wins, and before the services are
    // built with the settings.
    overrides.ApplyTo(settings_);
    // The constant sets this generator apart from one seeded with the engine's seed alone, while
    // equal seeds still give equal rolls. Without an engine the seed is 1 before mixing.
    roll_ = FillRoll((engine ? engine->options().seed : 1) ^ 0x5d1ce5ad5ull);
    mediation_ = std::make_unique<MediationStandIn>(settings_, adLog_, roll_);
    mobileAds_ = std::make_shared<MobileAdsStandIn>(settings_, adLog_, roll_);
    recorder_ = std::make_unique<Recorder>();
    auto builtIn = std::make_unique<AnalyticsStandIn>(engine ? engine->options().dataDir : std::string());
    // The raw pointer is taken before the move, which leaves the local unique_ptr empty.
    recorder_->builtIn = builtIn.get();
    recorder_->backend = std::move(builtIn);
    view_ = std::make_unique<AdOverlayView>(*mediation_);
}

// Defined here because deleting recorder_ needs the complete Recorder type. Members are destroyed
// in reverse order of declaration, so view_ goes before the mediation_ it was built with.
SdkSystem::~SdkSystem() = default;

SdkSystem* SdkSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<SdkSystem>() : nullptr;
}

AnalyticsService& SdkSystem::analytics() {
    return *recorder_;
}

void SdkSystem::SetAnalyticsBackend(std::unique_ptr<AnalyticsService> backend) {
    // Refused before anything changes, so the old backend stays in use after the throw.
    if (!backend) throw std::invalid_argument("SetAnalyticsBackend: no service");
    // Cleared first because the assignment below destroys the service it points to. Events
    // recorded so far stay in the list.
    recorder_->builtIn = nullptr;
    recorder_->backend = std::move(backend);
}

AnalyticsStandIn* SdkSystem::analyticsStandIn() {
    return recorder_->builtIn;
}

bool SdkSystem::HoldsGame() const {
    return mediation_->interstitial().showing || mediation_->playback().playing;
}

void SdkSystem::BeginFrame() {
    // Comes before Overlays(), so the list is built from the state after the close. A playing
    // rewarded video does not react to the key here.
    if (mediation_->interstitial().showing && Input::GetKeyDown(KeyCode::Escape))
        mediation_->CloseInterstitial("back key");
    bool held = Engine::Current() && Engine::Current()->held();
    float sh = float(Screen::height());
    std::vector<AdOverlay> shown = Overlays();
    for (const Touch& t : Input::uiTouches()) {
        // Only the start of a touch is judged: a finger that came down on the game and slides onto
        // a banner is not withheld here.
        if (t.phase != TouchPhase::Began) continue;
        bool onAd = std::any_of(shown.begin(), shown.end(), [&](const AdOverlay& o) {
            // Overlay rectangles count y from the top, so the touch is flipped: on a 1000-pixel
            // screen, y 30 is tested as 970.
            return o.rect.Contains(t.position.x, sh - t.position.y);
        });
        if (held || onAd) Input::Withhold(t.fingerId);
    }
}

void SdkSystem::AfterLateUpdate() {
    double now = Time::realtimeSinceStartupAsDouble;
    // Never negative, so a clock that steps back cannot run the timers backwards.
    double dt = std::max(0.0, now - lastTick_);
    lastTick_ = now;
    mediation_->Tick(dt);
    mobileAds_->Tick(dt);
    // Follows both ticks so the widgets get the state the timers have just produced.
    view_->Sync(Overlays());
}

void SdkSystem::EndFrame() {
    // Only the built-in service is flushed here; a replacement gets no call at the end of the
    // frame.
    if (recorder_->builtIn) recorder_->builtIn->Flush();
}

// The order of the push_back calls is the drawing order: banner, big banners, interstitial,
// rewarded video.
std::vector<AdOverlay> SdkSystem::Overlays() const {
    std::vector<AdOverlay> out;
    float density = Density();
    float sw = float(Screen::width()), sh = float(Screen::height());

    if (mediation_->bannerShown()) {
        // The standard 320 x 50 strip, centred at the bottom edge.
        AdOverlay o;
        o.kind = AdOverlay::Kind::Banner;
        // At density 3 on a 720-pixel screen the width of 960 is cut to 720 and x becomes 0; the
        // height stays 150.
        float w = std::min(sw, 320.0f * density), h = 50.0f * density;
        o.rect = {(sw - w) / 2, sh - h, w, h};
        o.label = fmt::format("Ad banner (placement {})", mediation_->bannerPlacement());
        out.push_back(o);
    }
    for (auto& v : mobileAds_->Views()) {
        if (!v->visible()) continue;
        AdOverlay o;
        o.kind = AdOverlay::Kind::BigBanner;
        o.rect = {float(v->x()) * density, float(v->y()) * density, float(v->width()) * density,
                  float(v->height()) * density};
        // The pointer is tested before it is read, and only the exact text "1" adds the suffix.
        const std::string* npa = v->request().Extra("npa");
        o.label = fmt::format("Ad {} x {}{}", v->width(), v->height(),
                              npa && *npa == "1" ? " (non-personalised)" : "");
        out.push_back(o);
    }
    // Full-screen cards put their button in the top-right corner, 48 units square.
    float bs = 48.0f * density, margin = 12.0f * density;
    // At density 2 on a screen 1080 wide, the side is 96 and the margin 24, so x is 960.
    PixelRect corner{sw - bs - margin, margin, bs, bs};
    if (const auto& i = mediation_->interstitial(); i.showing) {
        AdOverlay o;
        o.kind = AdOverlay::Kind::Interstitial;
        o.rect = {0, 0, sw, sh};
        o.timeLeft = float(i.timeLeft);
        // The countdown rounds up: with 4.2 s left it reads 5, and it reaches 0 only when no time
        // is left.
        o.label = fmt::format("Advertisement (placement {})\nCloses in {} s", i.placement,
                              int(std::ceil(i.timeLeft)));
        o.hasButton = true;
        o.button = corner;
        o.buttonLabel = "X";
        out.push_back(o);
    }
    if (const auto& p = mediation_->playback(); p.playing) {
        AdOverlay o;
        o.kind = AdOverlay::Kind::RewardedVideo;
        o.rect = {0, 0, sw, sh};
        // Held at 0 because AdOverlay uses a negative timeLeft for an overlay that stays, and the
        // dump then leaves the field out.
        o.timeLeft = float(std::max(0.0, p.length - p.elapsed));
        o.label = fmt::format("Rewarded video\nReward in {} s", int(std::ceil(o.timeLeft)));
        o.hasButton = true;
        o.button = {sw - 3 * bs - margin, margin, 3 * bs, bs};
        o.buttonLabel = "Skip";
        out.push_back(o);
    }
    return out;
}

std::vector<Value> SdkSystem::AdsList() const {
    return {adLog_.entries().begin(), adLog_.entries().end()};
}

std::vector<Value> SdkSystem::AnalyticsList() const {
    return {recorder_->events.begin(), recorder_->events.end()};
}

std::vector<Value> AdsDumpList() {
    SdkSystem* s = SdkSystem::Current();
    return s ? s->AdsList() : std::vector<Value>{};
}

std::vector<Value> AnalyticsDumpList() {
    SdkSystem* s = SdkSystem::Current();
    return s ? s->AnalyticsList() : std::vector<Value>{};
}

std::vector<Value> AdOverlaysDumpList() {
    std::vector<Value> out;
    if (SdkSystem* s = SdkSystem::Current())
        for (auto& o : s->Overlays()) out.push_back(o.ToValue());
    return out;
}

// The fallback is a function static, so its reference lasts until the program ends; one into a
// running system lasts only as long as that system.
AdMediation& Mediation() {
    if (SdkSystem* s = SdkSystem::Current()) return s->mediation();
    static OfflineMediation offline;
    return offline;
}

// Returns the recorder rather than the backend, so a reference already held stays good when
// SetAnalyticsBackend swaps the service behind it.
AnalyticsService& Analytics() {
    if (SdkSystem* s = SdkSystem::Current()) return s->analytics();
    static OfflineAnalytics offline;
    return offline;
}

}  // namespace sl::sdk
