/*
 * Owns the single big banner view and replaces it on each request. The two show variants work out
 * a rectangle and hand it to ShowLargeBanner, which drops the old view, creates and subscribes to
 * a new one and loads an ad. Hiding, replacing and destruction all end in DropView, so a null
 * bannerView means that there is no banner. Instance and Awake can both register the shared
 * object, whichever runs first.
 */
#include "services/BigBannerAd.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Screen.h"
#include "services/ServicesConfig.h"

namespace sl {

Ref<BigBannerAd> BigBannerAd::_instance;

namespace {

struct Units {
    int W, H;
};

// Turns pixels into density-independent units, cut toward zero; a dpi below 1 counts as 160, which
// leaves the pixel numbers as they are. At 320 dpi, 1920 x 1080 becomes 960 x 540.
Units ScreenUnits(int width, int height, float dpi) {
    float density = (dpi >= 1.0f ? dpi : 160.0f) / 160.0f;
    return {int(float(width) / density), int(float(height) / density)};
}

}  // namespace

BigBannerAd::BigBannerAd() : BigBannerId(ServicesConfig::Get().bigBannerAdUnit) {}

BigBannerAd* BigBannerAd::Instance() {
    if (!_instance) {
        // Searching first avoids a needless second banner, which would find _instance taken in
        // Awake and destroy its own object.
        BigBannerAd* found = FindObjectOfType<BigBannerAd>();
        if (!found) found = GameObject::Create("BigBannerAd")->AddComponent<BigBannerAd>();
        _instance = found;
        SceneManager::DontDestroyOnLoad(found->gameObject());
    }
    return _instance.get();
}

void BigBannerAd::Awake() {
    Debug::Log("Awake called !" + gameObject()->name());
    if (!_instance) {
        _instance = this;
        SceneManager::DontDestroyOnLoad(gameObject());
    } else if (_instance.get() != this) {
        Object::Destroy(gameObject());
    }
}

// A duplicate is destroyed while another banner is registered, so _instance is cleared only by its
// owner.
void BigBannerAd::OnDestroy() {
    DropView();
    if (_instance.get() == this) _instance = nullptr;
}

// The handlers capture this component, so they are removed before the view is destroyed. The names
// must match those given to Add in ShowLargeBanner.
void BigBannerAd::DropView() {
    if (!bannerView) return;
    bannerView->adLoaded.Remove(this, "HandleBigBannerAdLoaded");
    bannerView->adFailedToLoad.Remove(this, "HandleBannerFailedToReceiveAd");
    bannerView->Destroy();
    bannerView.reset();
}

void BigBannerAd::ShowLargeBanner(int width, int height, int posX, int posY) {
    DropView();
    bannerView = sdk::BannerView::Create(BigBannerId, width, height, posX, posY);
    bannerView->adLoaded.Add(this, "HandleBigBannerAdLoaded", [this] { HandleBigBannerAdLoaded(); });
    bannerView->adFailedToLoad.Add(this, "HandleBannerFailedToReceiveAd",
                                   [this](const std::string& m) { HandleBannerFailedToReceiveAd(m); });
    // Starting from an empty request keeps an "npa" extra of an earlier one from carrying over.
    // Consent is read at this point, so a change of m_consent takes effect with the next banner,
    // not the current one.
    bigBannerView_request = sdk::AdRequest{};
    if (!m_consent) bigBannerView_request.AddExtra("npa", "1");
    bannerView->LoadAd(bigBannerView_request);
}

void BigBannerAd::hideBigBanner() {
    if (!bannerView) return;
    bannerView->Hide();
    DropView();
}

// Unlike hideBigBanner this keeps the view and its handlers, so the same ad can come back; without
// a view it does nothing.
void BigBannerAd::SetOnScreen(bool shown) {
    if (!bannerView) return;
    if (shown)
        bannerView->Show();
    else
        bannerView->Hide();
}

// For 1920 x 1080 at 320 dpi the units are 960 x 540, the width is 320 and the height 540 / 2.2,
// cut to 245. Then y = 270 - 122 + 15 = 163, with x = 48 on the left or 592 on the right.
BigBannerRect BigBannerAd::OwnGeometry(int width, int height, float dpi, BigBannerPosition position) {
    Units u = ScreenUnits(width, height, dpi);
    BigBannerRect r;
    r.width = int(float(u.W) / 3.0f);
    r.height = int(float(u.H) / 2.2f);
    if (position == BigBannerPosition::Left) {
        r.x = u.W / 20;
        r.y = u.H / 2 - r.height / 2 + 15;
    } else if (position == BigBannerPosition::Right) {
        r.x = u.W - u.W / 20 - r.width;
        r.y = u.H / 2 - r.height / 2 + 15;
    }
    return r;
}

// Takes no position: the loading banner sits at the left margin, 50 units below centre. With 960 x
// 540 units, y = 270 - 122 + 50 = 198.
BigBannerRect BigBannerAd::LoadingGeometry(int width, int height, float dpi) {
    Units u = ScreenUnits(width, height, dpi);
    BigBannerRect r;
    r.width = int(float(u.W) / 3.0f);
    r.height = int(float(u.H) / 2.2f);
    r.x = u.W / 20;
    r.y = u.H / 2 - r.height / 2 + 50;
    return r;
}

void BigBannerAd::showBigBanner(BigBannerPosition position) {
    BigBannerRect r = OwnGeometry(Screen::width(), Screen::height(), Screen::dpi(), position);
    ShowLargeBanner(r.width, r.height, r.x, r.y);
}

void BigBannerAd::showBigBannerForLOading() {
    BigBannerRect r = LoadingGeometry(Screen::width(), Screen::height(), Screen::dpi());
    ShowLargeBanner(r.width, r.height, r.x, r.y);
}

void BigBannerAd::HandleBigBannerAdLoaded() {
    Debug::Log("HandleBigBannerAdLoaded event received");
}

void BigBannerAd::HandleBannerFailedToReceiveAd(const std::string& message) {
    Debug::Log("HandleBannerFailedToReceiveAd event received with message: " + message);
}

void BigBannerAd::DumpState(Value& out) const {
    out["registered"] = _instance.get() == this;
    out["m_consent"] = m_consent;
    out["BigBannerId"] = BigBannerId;
    if (bannerView) {
        Value b = Value::MakeObject();
        b["width"] = bannerView->width();
        b["height"] = bannerView->height();
        b["x"] = bannerView->x();
        b["y"] = bannerView->y();
        b["visible"] = bannerView->visible();
        b["extras"] = bigBannerView_request.ToValue();
        out["bannerView"] = std::move(b);
    } else {
        out["bannerView"] = nullptr;
    }
}

}  // namespace sl
