#pragma once
// The game's one way to ask for ads: interstitials by placement, the standard banner, the
// big banner left or right, rewarded videos, and the two store links. Placements of the
// mediation service: 0 exit interstitial and menu banner, 2 level failed or completed,
// 3 pause, 4 every rewarded video, 5 a level chosen on the level selection.
#include <string>

namespace sl {

enum class BigBannerPosition { Left = 0, Right = 1 };

// Density-independent units, from the top-left corner of the screen.
struct BigBannerRect {
    int width = 0, height = 0, x = 0, y = 0;
    bool operator==(const BigBannerRect&) const = default;
};

class AdsUtility {
  public:
    AdsUtility() = delete;

    // The mediation plugin's native helper class (it shows the toast); a setting.
    static std::string fullClassName;

    static void showAd(int index);
    static void showExitAd();
    static void showBanner();
    static void hideBanner();
    static void showBigBanner(BigBannerPosition position);
    static void hideBigBanner();
    static void showRewardedVideo();
    static void openRateApp();
    static void sendFeedbackEmail(const std::string& supportEmail);
    static std::string MyEscapeURL(const std::string& url);
    static void log(const std::string& msg);

    // Where showBigBanner puts the banner on a screen of `width` x `height` pixels at
    // `dpi` dots per inch (a dpi the device does not report, 0, counts as 160).
    static BigBannerRect BigBannerGeometry(int width, int height, float dpi, BigBannerPosition position);
};

}  // namespace sl
