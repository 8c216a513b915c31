#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/render/Screen.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"
#endif

namespace sl {

std::string Window::NoDisplayMessage(const std::string& why) {
    return "stuntlane cannot open its window: " + why +
           "\nTo play without a window, run it headless:  stuntlane --headless --script FILE"
           "\nTo use a virtual display:                   xvfb-run -s \"-screen 0 1280x720x24\" stuntlane"
           "\nWithout any X server (EGL):                 SDL_VIDEODRIVER=offscreen stuntlane --frames N "
           "--screenshot FILE";
}

namespace {

// Software renderers (Mesa's llvmpipe under Xvfb) spend most of a core on multisampling.
bool SoftwareRenderer() {
    std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

// The drawable's size in pixels. In the browser SDL only knows the size it made the canvas with;
// the page has sized it to the screen since (platform/web/page.js).
void DrawableSize(SDL_Window* window, int* w, int* h) {
#ifdef __EMSCRIPTEN__
    (void)window;
    web::CanvasSize(*w, *h);
#else
    SDL_GL_GetDrawableSize(window, w, h);
#endif
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    std::unique_ptr<Window> win = Make(options, error);
    if (win) win->Adopt();
    return win;
}

Window::Opening::Opening(const WindowOptions& options) {
#ifdef __EMSCRIPTEN__
    window_ = Make(options, error_);
#else
    // The context is let go on the opening thread, to be made current again where it draws.
    thread_ = std::thread([this, options] {
        window_ = Make(options, error_);
        if (window_) SDL_GL_MakeCurrent(window_->window_, nullptr);
    });
#endif
}

Window::Opening::~Opening() {
    if (thread_.joinable()) thread_.join();
}

std::unique_ptr<Window> Window::Opening::Finish(std::string& error) {
    if (thread_.joinable()) thread_.join();
    if (!window_) {
        error = error_;
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    if (SDL_GL_MakeCurrent(window_->window_, window_->gl_) != 0) {
        error =
            NoDisplayMessage(std::string("the OpenGL context cannot be used (SDL: ") + SDL_GetError() + ")");
        window_.reset();
        return nullptr;
    }
#endif
    window_->Adopt();
    return std::move(window_);
}

std::unique_ptr<Window> Window::Make(const WindowOptions& options, std::string& error) {
    WindowOptions o = options;
    if (const char* s = std::getenv("SL_WINDOW_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            o.width = w, o.height = h, o.fitDisplay = false, o.fullscreen = false;
    }
#ifndef __EMSCRIPTEN__
    // The game takes no typed text, so X's table of compose sequences is left empty: the input
    // method reads its thousands of lines as it opens, about 10 ms of every start. Only this
    // process's input method sees the setting; a program the game starts gets the old one.
    bool noCompose = !std::getenv("XCOMPOSEFILE") && setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
#endif
    int videoInit = SDL_InitSubSystem(SDL_INIT_VIDEO);
#ifndef __EMSCRIPTEN__
    if (noCompose) unsetenv("XCOMPOSEFILE");
#endif
    if (videoInit != 0) {
        error = NoDisplayMessage(std::string("no display is available (SDL: ") + SDL_GetError() + ")");
        return nullptr;
    }
    // A size remembered from a larger display fits this one.
    SDL_Rect usable;
    if (o.fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        o.width = std::min(o.width, usable.w), o.height = std::min(o.height, usable.h);
    std::unique_ptr<Window> win(new Window());
    win->windowedW_ = o.width;
    win->windowedH_ = o.height;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
    flags &= ~Uint32(SDL_WINDOW_RESIZABLE);  // the page sizes the canvas (platform/web/page.js)
#endif
    // Edges are smoothed by multisampling, except on software renderers, where it is used
    // only when SL_MSAA asks for it.
    int msaa = o.msaa;
    bool msaaAsked = false;
    if (const char* m = std::getenv("SL_MSAA")) msaa = std::max(0, std::atoi(m)), msaaAsked = true;
    auto make = [&](int samples, Uint32 extraFlags) {
#ifdef __EMSCRIPTEN__
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
        win->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        o.width, o.height, flags | extraFlags);
        if (win->window_) win->gl_ = SDL_GL_CreateContext(win->window_);
        if (win->gl_) return true;
        if (win->window_) SDL_DestroyWindow(win->window_);
        win->window_ = nullptr;
        return false;
    };
    auto unmake = [&] {
        SDL_GL_DeleteContext(win->gl_);
        SDL_DestroyWindow(win->window_);
        win->gl_ = nullptr;
        win->window_ = nullptr;
    };
    // Whether multisampling is wanted depends on the renderer, known once a context exists. A
    // context costs a software renderer about a tenth of a second, so the first one is made
    // plain and hidden and kept there; a hardware renderer gets a multisampled one after it.
    bool done = false;
#ifndef __EMSCRIPTEN__
    if (msaa > 0 && !msaaAsked && make(0, SDL_WINDOW_HIDDEN)) {
        if (SoftwareRenderer()) {
            if (!o.hidden) SDL_ShowWindow(win->window_);
            done = true;
        } else {
            unmake();
        }
    }
#endif
    if (!done)
        for (int samples : {msaa, 0}) {
            if (!make(samples, 0)) continue;
            if (samples == 0 || msaaAsked || !SoftwareRenderer()) break;
            unmake();
        }
    if (!win->window_ || !win->gl_) {
        error =
            NoDisplayMessage(std::string("no OpenGL 3.3 window could be made (SDL: ") + SDL_GetError() + ")");
        return nullptr;  // the destructor gives the video subsystem back
    }
    win->fullscreen_ = o.fullscreen;
    win->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 30)
        win->frameSeconds_ = 1.0 / mode.refresh_rate;
    return win;
}

void Window::Adopt() {
    Screen::SetFullScreenState(fullscreen_);
    UpdateScreenSize();
}

Window::~Window() {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
    swappedWithVsync_ = vsync_;
}

double Window::WaitForNextFrame(double minPeriod, double idleWait) {
    // After a swap under vertical sync the display has already paced the frame, and a sleep
    // to the full period could miss the next refresh; some drivers (virtual displays) accept
    // vertical sync without waiting, so the loop is still held to most of the period.
#ifndef __EMSCRIPTEN__  // the browser's animation frames pace the page
    double period = frameSeconds_ * (swappedWithVsync_ ? 0.75 : 1.0);
    if (minPeriod > frameSeconds_) period = minPeriod * (swappedWithVsync_ ? 0.95 : 1.0);
    auto due = lastTick_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    if (idleWait > 0) {
        // Nothing to draw: sleep until input (or any window event) or the time is up; the
        // event stays queued for the frame that follows.
        auto until =
            lastTick_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(idleWait));
        for (auto now = Clock::now(); now < until; now = Clock::now()) {
            int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
            if (SDL_WaitEventTimeout(nullptr, ms) == 1) break;
        }
    }
    if (Clock::now() < due) std::this_thread::sleep_until(due);
#else
    web::PaceFrames(minPeriod, idleWait);
#endif
    swappedWithVsync_ = false;
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - lastTick_).count();
    lastTick_ = now;
    return std::clamp(dt, 0.0, 0.25);
}

void Window::SetFullscreen(bool on) {
    if (on && !fullscreen_ && !minimized()) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    Screen::SetFullScreenState(fullscreen_);
    UpdateScreenSize();
}

bool Window::minimized() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::UpdateScreenSize() {
    if (!fullscreen_ && !minimized()) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    int dw = 0, dh = 0;
    DrawableSize(window_, &dw, &dh);
    Screen::SetSize(dw, dh);
    int ww = 1;
    SDL_GetWindowSize(window_, &ww, nullptr);
    int display = SDL_GetWindowDisplayIndex(window_);
    float ddpi = 0;
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::SetDpi(ddpi * float(dw) / float(std::max(1, ww)));
}

Vector2 Window::ToScreen(int x, int y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    DrawableSize(window_, &dw, &dh);
    float sx = float(dw) / float(std::max(1, ww)), sy = float(dh) / float(std::max(1, wh));
    return {float(x) * sx, float(dh) - float(y) * sy};
}

Vector2 Window::FromUnit(float x, float y) const {
    int dw = 1, dh = 1;
    DrawableSize(window_, &dw, &dh);
    return {x * float(dw), (1 - y) * float(dh)};
}

std::string Window::Describe() const {
    return std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " (" +
           SDL_GetCurrentVideoDriver() + "), OpenGL " +
           reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
           reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

}  // namespace sl
