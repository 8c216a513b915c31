#pragma once
// The screen as the scripts read it: the drawable size in pixels, its orientation and
// density. The window system keeps it current; headless runs keep 1280x720 unless a
// test or tool sets another size.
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

    // The window system (or a test) reports a new size or density.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetFullScreenState(bool fullScreen);
    // Bumped whenever the size changes, so layout caches know.
    static uint64_t revision();
    static void Reset();
};

}  // namespace sl
