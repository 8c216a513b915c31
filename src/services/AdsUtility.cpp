/*
 * Static entry points that pass each request on to one of two ad services or to the system.
 * Interstitials, the standard banner and rewarded videos go to sdk::Mediation(), the big banner
 * goes to the BigBannerAd instance, and the store page and feedback mail leave through
 * Application::OpenURL. The calls that show or hide ads or open links first go through ClassInit,
 * so the configured helper class name is in place before a toast can need it. Apart from that name
 * no state is kept here.
 */
#include "services/AdsUtility.h"

#include <exception>

#include "platform/core/LogFormat.h"
#include "platform/device/Application.h"
#include "platform/render/Screen.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/NativeUtility.h"
#include "services/BigBannerAd.h"
#include "services/ServicesConfig.h"

namespace sl {

namespace {

constexpr int kExitPlacement = 0;
constexpr int kBannerPlacement = 0;
constexpr int kRewardedPlacement = 4;

// The class name is a setting of the content folder; it is read on first use, the way a
// static class initialises itself, and may be changed afterwards.
void ClassInit() {
    // The assignment happens once: a name set after the first call stays, while one set before it
    // is replaced by the configured name.
    static bool done = false;
    if (done) return;
    done = true;
    AdsUtility::fullClassName = ServicesConfig::Get().nativeUtilityClass;
}

}  // namespace

std::string AdsUtility::fullClassName = sdk::kNativeUtilityClass;

void AdsUtility::showAd(int index) {
    ClassInit();
    sdk::Mediation().ShowInterstitial(index);
}

void AdsUtility::showExitAd() {
    showAd(kExitPlacement);
}

void AdsUtility::showBanner() {
    ClassInit();
    sdk::Mediation().ShowBanner(kBannerPlacement);
}

void AdsUtility::hideBanner() {
    ClassInit();
    Debug::Log("Hiding Banner in Utils.");
    sdk::Mediation().HideBanner();
}

// Converts pixels to units, then takes a third of the width and half of the height, centred
// vertically with a side margin of a twentieth. For 1920 x 1080 at 320 dpi the density is 2, so W
// = 960 and H = 540; the banner is 320 x 270 at y = 135, with x = 48 on the left or 960 - 48 - 320
// = 592 on the right.
BigBannerRect AdsUtility::BigBannerGeometry(int width, int height, float dpi, BigBannerPosition position) {
    // Float arithmetic throughout, cut toward zero, as the device reports its metrics.
    float density = (dpi >= 1.0f ? dpi : 160.0f) / 160.0f;
    int W = int(float(width) / density);
    int H = int(float(height) / density);
    BigBannerRect r;
    r.width = int(float(W) / 3.0f);
    r.height = int(float(H) * 0.5f);
    if (position == BigBannerPosition::Left) {
        r.x = W / 20;
        r.y = H / 2 - r.height / 2;
    } else if (position == BigBannerPosition::Right) {
        r.x = W - W / 20 - r.width;
        r.y = H / 2 - r.height / 2;
    }
    return r;
}

void AdsUtility::showBigBanner(BigBannerPosition position) {
    ClassInit();
    BigBannerRect r = BigBannerGeometry(Screen::width(), Screen::height(), Screen::dpi(), position);
    BigBannerAd::Instance()->ShowLargeBanner(r.width, r.height, r.x, r.y);
}

void AdsUtility::hideBigBanner() {
    ClassInit();
    Debug::Log("Hiding Banner in Utils.");
    BigBannerAd::Instance()->hideBigBanner();
}

// Shows a video only if one is ready, and asks for the next load in both cases, so that a later
// press can find one. The caller gets no result and cannot tell which branch ran.
void AdsUtility::showRewardedVideo() {
    ClassInit();
    Debug::Log("Rewarded Button Clicked... showRewardedVideo");
    sdk::AdMediation& mediation = sdk::Mediation();
    if (mediation.IsRewardedVideoAvailable(kRewardedPlacement)) {
        mediation.ShowRewardedVideo(kRewardedPlacement);
        mediation.LoadRewarded(kRewardedPlacement);
        Debug::Log("Rewarded Button Clicked... IsRewardedVideoAvailable 4");
    } else {
        mediation.LoadRewarded(kRewardedPlacement);
        Debug::Log("Rewarded Button Clicked... NotRewardedVideoAvailable 4");
        // The toast is only a courtesy, so a standard exception from the native call is logged
        // here and does not reach the code behind the button.
        try {
            sdk::CallNativeStatic(fullClassName, "showToast", "No Video is Availble, Please Try Later.");
        } catch (const std::exception& e) {
            Log::Errorf("AdsUtility: the toast failed: {}", e.what());
        }
    }
}

void AdsUtility::openRateApp() {
    ClassInit();
    Application::OpenURL(ServicesConfig::Get().StorePage());
}

void AdsUtility::sendFeedbackEmail(const std::string& supportEmail) {
    ClassInit();
    // The subject and body contain spaces and are escaped below; the address goes in as given, so
    // it must already fit a mailto link.
    std::string subject =
        "Issues With: " + Application::productName() + " Platform: " + Application::platform();
    std::string body = "Please Type Your Feedback Below";
    Application::OpenURL("mailto:" + supportEmail + "?subject=" + MyEscapeURL(subject) +
                         "&body=" + MyEscapeURL(body));
}

std::string AdsUtility::MyEscapeURL(const std::string& url) {
    // Form encoding (a space becomes "+"), then "+" as "%20": a "+" of the text itself is
    // already "%2B" by then, so only spaces turn into "%20".
    static const char* hex = "0123456789ABCDEF";
    std::string form;
    // Bytes are read as unsigned so that c >> 4 and c & 15 stay within 0 to 15 for text beyond
    // ASCII too: the two UTF-8 bytes C3 A9 become "%C3%A9". Punctuation is escaped as well, so "-"
    // becomes "%2D".
    for (unsigned char c : url) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            form += char(c);
        } else if (c == ' ') {
            form += '+';
        } else {
            form += '%';
            form += hex[c >> 4];
            form += hex[c & 15];
        }
    }
    std::string out;
    for (char c : form) {
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

void AdsUtility::log(const std::string& msg) {
    Debug::Log(msg);
}

}  // namespace sl
