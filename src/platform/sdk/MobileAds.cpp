/*
 * Keeps track of banner views and plays out their loading on a timer. The callers own the views;
 * view and service hold only weak references to each other, so neither keeps the other alive and
 * each call locks its reference first. LoadAd starts a countdown, and Tick ends it with the loaded
 * or the failed event. A view made without a running system has no service: its calls change only
 * its own fields.
 */
#include "platform/sdk/MobileAds.h"

#include <algorithm>

#include "platform/sdk/SdkSystem.h"

namespace sl::sdk {

namespace {
constexpr const char* kSdk = "mobileAds";

void Describe(Value& e, const BannerView& v) {
    e["view"] = int64_t(v.id());
    e["adUnit"] = v.adUnitId();
    e["width"] = v.width();
    e["height"] = v.height();
    e["x"] = v.x();
    e["y"] = v.y();
}
}  // namespace

// Keeps keys unique: adding "npa" twice leaves one entry, in its first place, with the second
// value. Returns the request so calls can be chained.
AdRequest& AdRequest::AddExtra(const std::string& key, const std::string& value) {
    for (auto& [k, v] : extras)
        if (k == key) {
            v = value;
            return *this;
        }
    extras.emplace_back(key, value);
    return *this;
}

// Null when the key is absent. The pointer leads into extras, so it is good only until the list
// changes.
const std::string* AdRequest::Extra(const std::string& key) const {
    for (auto& [k, v] : extras)
        if (k == key) return &v;
    return nullptr;
}

Value AdRequest::ToValue() const {
    Value v = Value::MakeObject();
    for (auto& [k, x] : extras) v[k] = x;
    return v;
}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, int width, int height, int x, int y) {
    if (SdkSystem* sys = SdkSystem::Current())
        return sys->mobileAds().NewView(std::move(adUnitId), width, height, x, y);
    // The constructor is private, which rules out make_shared. The id stays 0, a value NewView
    // never starts from.
    std::shared_ptr<BannerView> v(new BannerView());
    v->adUnitId_ = std::move(adUnitId);
    v->width_ = width;
    v->height_ = height;
    v->x_ = x;
    v->y_ = y;
    return v;
}

BannerView::~BannerView() {
    if (auto s = service_.lock()) s->Forget(this);
}

void BannerView::LoadAd(const AdRequest& request) {
    if (state_ == State::Destroyed) return;
    // Kept even without a service, though the state then does not move to Loading.
    request_ = request;
    if (auto s = service_.lock()) s->Load(*this, request);
}

void BannerView::Show() {
    if (state_ == State::Destroyed) return;
    // Independent of loading: a view hidden while it loads stays invisible once loaded, until
    // Show.
    hidden_ = false;
    if (auto s = service_.lock()) s->Shown(*this, true);
}

void BannerView::Hide() {
    if (state_ == State::Destroyed) return;
    hidden_ = true;
    if (auto s = service_.lock()) s->Shown(*this, false);
}

void BannerView::Destroy() {
    if (state_ == State::Destroyed) return;
    // Set before the rest, so a second Destroy returns early and is not logged again.
    state_ = State::Destroyed;
    adLoaded.Clear();
    adFailedToLoad.Clear();
    if (auto s = service_.lock()) s->Destroyed(*this);
}

MobileAdsStandIn::MobileAdsStandIn(const StandInSettings& settings, AdLog& log, FillRoll& roll)
    : settings_(settings), log_(log), roll_(roll) {}

std::shared_ptr<BannerView> MobileAdsStandIn::NewView(std::string adUnitId, int width, int height, int x,
                                                      int y) {
    std::shared_ptr<BannerView> v(new BannerView());
    // Needs the service to be held by a shared_ptr; otherwise this is empty and the view's calls
    // would not reach it.
    v->service_ = weak_from_this();
    v->id_ = nextId_++;
    v->adUnitId_ = std::move(adUnitId);
    v->width_ = width;
    v->height_ = height;
    v->x_ = x;
    v->y_ = y;
    views_.push_back(v);
    Value& e = log_.Record(kSdk, "createBannerView");
    Describe(e, *v);
    return v;
}

void MobileAdsStandIn::Load(BannerView& v, const AdRequest& r) {
    Value& e = log_.Record(kSdk, "loadAd");
    Describe(e, v);
    e["extras"] = r.ToValue();
    // Also restarts a view that is loading or loaded: the countdown begins again, and a shown
    // banner is not visible until it ends.
    v.state_ = BannerView::State::Loading;
    v.loadLeft_ = settings_.bannerLoadSeconds;
}

void MobileAdsStandIn::Shown(BannerView& v, bool show) {
    Value& e = log_.Record(kSdk, show ? "showBannerView" : "hideBannerView");
    e["view"] = int64_t(v.id());
}

void MobileAdsStandIn::Destroyed(BannerView& v) {
    Value& e = log_.Record(kSdk, "destroyBannerView");
    e["view"] = int64_t(v.id());
    Forget(&v);
}

void MobileAdsStandIn::Forget(BannerView* v) {
    std::erase_if(views_, [v](const std::weak_ptr<BannerView>& w) {
        auto p = w.lock();
        // A view in its destructor can no longer be locked, so it is removed as an expired entry;
        // the pointer comparison serves Destroy, where the view still lives.
        return !p || p.get() == v;
    });
}

std::vector<std::shared_ptr<BannerView>> MobileAdsStandIn::Views() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& w : views_)
        if (auto p = w.lock())
            if (p->state() != BannerView::State::Destroyed) out.push_back(p);
    return out;
}

void MobileAdsStandIn::Tick(double dt) {
    // Held while their handlers run, which may destroy them or make new ones.
    for (auto& v : Views()) {
        // Also passes over views that an earlier handler destroyed during this same pass.
        if (v->state_ != BannerView::State::Loading) continue;
        v->loadLeft_ -= dt;
        if (v->loadLeft_ > 0) continue;
        std::string failure;
        // An empty unit id fails without using up a roll.
        if (v->adUnitId_.empty())
            failure = "Invalid ad unit id.";
        else if (!roll_.Roll(settings_.fillRate))
            failure = "No fill.";
        if (failure.empty()) {
            // Set before the event, so a handler that calls LoadAd again keeps its new Loading
            // state.
            v->state_ = BannerView::State::Loaded;
            Value& e = log_.RecordEvent(kSdk, "adLoaded");
            e["view"] = int64_t(v->id());
            v->adLoaded.Invoke();
        } else {
            v->state_ = BannerView::State::Failed;
            Value& e = log_.RecordEvent(kSdk, "adFailedToLoad");
            e["view"] = int64_t(v->id());
            e["message"] = failure;
            v->adFailedToLoad.Invoke(failure);
        }
    }
}

}  // namespace sl::sdk
