#pragma once
// The screen as the scripts read it: the drawable size in pixels, its orientation and
// density. The window system keeps it current; headless runs keep 1280x720 unless a
// test or tool sets another size.
//
// The safe area is the part of the screen that no notch, rounded corner or system bar covers
// (a phone's browser reports it, the page passes it on); on a desktop it is the whole window.
#include <cstdint>

namespace sl {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    // Landscape (left) when the screen is at least as wide as it is high, portrait otherwise;
    // a desktop window cannot be turned upside down.
    static ScreenOrientation orientation();
    // A request from the game; desktop windows ignore it.
    static void set_orientation(ScreenOrientation o);

    // Insets of the safe area from each edge, in pixels. Insets that would leave less than half
    // the screen on an axis are cut back in proportion; the area always lies inside the screen.
    struct SafeInsets {
        int left = 0, bottom = 0, right = 0, top = 0;
        bool operator==(const SafeInsets&) const = default;
    };
    static SafeInsets safeInsets();
    // The safe area's x, y (origin bottom left, like touches), width and height, in pixels.
    static void SafeArea(int& x, int& y, int& width, int& height);
    static void SetSafeInsets(SafeInsets insets);

    // The window system (or a test) reports a new size or density.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetFullScreenState(bool fullScreen);
    // Bumped whenever the size changes, so layout caches know.
    static uint64_t revision();
    static void Reset();
};

}  // namespace sl
