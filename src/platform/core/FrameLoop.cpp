#include "platform/core/FrameLoop.h"

// The browser's variant is in platform/web/WebFrameLoop.cpp.
#ifndef __EMSCRIPTEN__
namespace sl {

int RunFrameLoop(FrameLoop loop) {
    while (loop.Resume()) {
    }
    return loop.exitCode();
}

}  // namespace sl
#endif
