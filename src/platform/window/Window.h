#pragma once
// The window the game is drawn in: an SDL2 window (resizable, landscape 1280x720 unless told
// otherwise, F11 for full screen) with an OpenGL 3.3 core context, made current on this
// thread. It keeps `Screen` told of its drawable size and density, and paces the frames to
// the display. Drawing happens in render/, input arrives through input/DeviceEvents.
//
//   std::string error;
//   auto window = Window::Open(WindowOptions{}, error);   // nullptr + error: no display
//   ... draw ...; window->SwapBuffers();
//   double dt = window->WaitForNextFrame();
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Math.h"

struct SDL_Window;

namespace sl {

struct WindowOptions {
    int width = 1280, height = 720;  // the environment's SL_WINDOW_SIZE=WxH wins when set
    bool fitDisplay = false;         // bring the size within the display's usable area (a remembered one)
    bool fullscreen = false;
    bool vsync = true;
    int msaa = 4;
    bool hidden = false;  // benchmarks and tools: draw without showing the window
    std::string title = "Stuntlane";
};

class Window {
  public:
    // What to tell a player when there is no display to open a window on.
    static std::string NoDisplayMessage(const std::string& why);

    // A window with a current GL context, or nullptr with a message saying how to play instead.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);

    // A window opened in the background: the window and its context are made on a thread of
    // their own (about a tenth of a second with a software renderer) while the caller gets the
    // rest of the game ready, and Finish, on the thread that draws, takes them over. Screen
    // learns the window's size in Finish. In the browser the window is made at once.
    class Opening {
      public:
        explicit Opening(const WindowOptions& options);
        ~Opening();
        Opening(const Opening&) = delete;
        Opening& operator=(const Opening&) = delete;
        // Waits for the window; Open's result.
        std::unique_ptr<Window> Finish(std::string& error);

      private:
        std::thread thread_;
        std::unique_ptr<Window> window_;
        std::string error_;
    };
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows the frame just drawn.
    void SwapBuffers();
    // Sleeps until the next frame is due when the display's vertical sync did not already
    // wait, and returns the real seconds since the last call (for Engine::Step).
    // `minPeriod` holds frames at least that far apart (0: the display's rate); `idleWait`,
    // when above 0, sleeps up to that long, waking at once on any event from the system.
    double WaitForNextFrame(double minPeriod = 0, double idleWait = 0);
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // The window's size the last time it was neither full screen nor minimised: what to
    // open at next time.
    int windowedWidth() const { return windowedW_; }
    int windowedHeight() const { return windowedH_; }
    bool minimized() const;
    // Reads the drawable size and density again (after a resize) into Screen.
    void UpdateScreenSize();
    // Window pixels (origin top left) to drawable pixels (origin bottom left).
    Vector2 ToScreen(int x, int y) const;
    // A position in 0..1 of the window (origin top left, as touches come) to drawable pixels.
    Vector2 FromUnit(float x, float y) const;
    // "WxH (video driver), OpenGL <version>, <renderer>" for the log.
    std::string Describe() const;

  private:
    Window() = default;
    // Open without telling Screen, on any thread; Adopt tells it, on the drawing thread.
    static std::unique_ptr<Window> Make(const WindowOptions& options, std::string& error);
    void Adopt();
    using Clock = std::chrono::steady_clock;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;  // SDL_GLContext
    bool vsync_ = false;
    bool fullscreen_ = false;
    int windowedW_ = 0, windowedH_ = 0;
    bool swappedWithVsync_ = false;
    double frameSeconds_ = 1.0 / 60.0;
    Clock::time_point lastTick_ = Clock::now();
};

}  // namespace sl
