#ifdef __EMSCRIPTEN__
// The browser's frame loop: the page calls a frame on each animation frame (the display's rate);
// the program's own loop is a coroutine resumed once per call (see core/FrameLoop.h). No
// ASYNCIFY: nothing waits inside a frame.
#include <emscripten.h>

#include <exception>
#include <memory>

#include "platform/core/FrameLoop.h"
#include "platform/core/LogFormat.h"

namespace sl {

namespace {

std::unique_ptr<FrameLoop> g_loop;

// clang-format off
EM_JS(void, JsFrameDone, (int first), {
    var sl = Module.stuntlane;
    sl.frames = (sl.frames || 0) + 1;
    if (first) { sl.started = true; sl.firstFrameMs = performance.now(); }
});
EM_JS(void, JsLoopEnded, (int code), {
    Module.stuntlane.exitCode = code;
    Module.stuntlane.started = false;
    Module.stuntlane.saveNow();
});
// clang-format on

void End(int code) {
    emscripten_cancel_main_loop();
    JsLoopEnded(code);
    g_loop.reset();
}

bool Step() {
    try {
        if (g_loop->Resume()) return true;
        int code = g_loop->exitCode();
        Log::Infof("the game's loop ended with exit code {}", code);
        End(code);
    } catch (const std::exception& e) {
        Log::Errorf("the game stopped: {}", e.what());
        End(1);
    }
    return false;
}

void Frame() {
    if (g_loop && Step()) JsFrameDone(0);
}

}  // namespace

int RunFrameLoop(FrameLoop loop) {
    g_loop = std::make_unique<FrameLoop>(std::move(loop));
    // Set-up and the first frame now, so the menu shows without waiting for an animation frame.
    if (!Step()) return 0;
    JsFrameDone(1);
    // 0: the browser's animation frames pace it; 0: main returns and the page lives on.
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}

}  // namespace sl
#endif
