#pragma once
// Where real input arrives: the window's event queue (keys, mouse, fingers, game pads and
// the accelerometer) read once a frame and handed to Input through the same Inject* calls
// that scripted input uses. While it lives it is Input's event pump. Closing the window asks
// the engine to quit; F11 and Alt+Enter toggle full screen; losing the focus tells Application
// (the game pauses its ride), and a minimised window silences the sound until it is restored.
//
//   DeviceEvents events(window, [&] { renderer.ForceRedraw(); });
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/input/GamePads.h"

struct _SDL_Sensor;

namespace sl {

class Window;

class DeviceEvents {
  public:
    // `exposed` is told when the window was uncovered, resized or moved (draw it again).
    DeviceEvents(Window& window, std::function<void()> exposed);
    ~DeviceEvents();
    DeviceEvents(const DeviceEvents&) = delete;
    DeviceEvents& operator=(const DeviceEvents&) = delete;

    // Reads every waiting event into Input.
    void Pump();

  private:
    void WindowEvent(int what);  // an SDL_WINDOWEVENT_* code
    int FingerFor(int64_t sdlId, bool create);

    Window& window_;
    std::function<void()> exposed_;
    std::unordered_map<int64_t, int> fingers_;  // SDL finger -> our finger id
    GamePads pads_;
    _SDL_Sensor* accel_ = nullptr;
};

}  // namespace sl
