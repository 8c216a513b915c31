/*
 * Keeps one process-wide record of the screen's size, density, full-screen flag and safe-area
 * insets, which setters write and static getters read. Sizes and insets are clamped on the way in,
 * and a real change to either raises the revision that caches compare. Density and full-screen
 * changes leave the revision alone.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace sl {

namespace {
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
int g_width = kDefaultWidth;
int g_height = kDefaultHeight;
float g_dpi = 96;
bool g_fullScreen = false;
uint64_t g_revision = 1;
Screen::SafeInsets g_insets;
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
float Screen::dpi() {
    return g_dpi;
}
bool Screen::fullScreen() {
    return g_fullScreen;
}

ScreenOrientation Screen::orientation() {
    return g_width >= g_height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Screen::set_orientation(ScreenOrientation) {}

void Screen::SetSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // An unchanged size returns early, so repeated reports don't invalidate caches.
    if (width == g_width && height == g_height) return;
    g_width = width;
    g_height = height;
    ++g_revision;
}

Screen::SafeInsets Screen::safeInsets() {
    return g_insets;
}

void Screen::SafeArea(int& x, int& y, int& width, int& height) {
    // No real notch or bar takes half the screen: insets that would (a report from before a
    // turn, a broken page) are cut back in proportion until they leave half of it.
    auto fit = [](int lo, int hi, int size, int& start, int& extent) {
        int most = size / 2;
        // Insets of 600 and 200 on a width of 1280 exceed 640, so k is 0.8 and they become 480 and
        // 160, leaving 640. The sum is above zero here, so the division holds.
        if (lo + hi > most) {
            double k = double(most) / double(lo + hi);
            lo = int(double(lo) * k);
            hi = int(double(hi) * k);
        }
        start = lo;
        extent = size - lo - hi;
    };
    fit(g_insets.left, g_insets.right, g_width, x, width);
    fit(g_insets.bottom, g_insets.top, g_height, y, height);
}

void Screen::SetSafeInsets(SafeInsets insets) {
    insets.left = std::max(0, insets.left);
    insets.bottom = std::max(0, insets.bottom);
    insets.right = std::max(0, insets.right);
    insets.top = std::max(0, insets.top);
    if (insets == g_insets) return;
    // Stored uncut, since SafeArea fits them to whatever size is current when it is called.
    g_insets = insets;
    ++g_revision;
}

void Screen::SetDpi(float dpi) {
    g_dpi = dpi > 0 ? dpi : 96;
}
void Screen::SetFullScreenState(bool fullScreen) {
    g_fullScreen = fullScreen;
}
uint64_t Screen::revision() {
    return g_revision;
}

// The revision is not set back; it rises if the size or insets differed from the defaults.
void Screen::Reset() {
    SetSize(kDefaultWidth, kDefaultHeight);
    g_dpi = 96;
    g_fullScreen = false;
    SetSafeInsets({});
}

}  // namespace sl
