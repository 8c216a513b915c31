/*
 * Drains SDL's event queue and translates it into Input's injection calls. The object registers
 * its Pump as Input's event pump for as long as it lives, so Input pulls the events when it starts
 * a frame. Pads see each event first; what they don't claim is sorted here into quit, window, key,
 * mouse, finger and sensor handling. Window events may also change focus and sound, and then
 * trigger the redraw callback if there is one.
 */
#include "platform/input/DeviceEvents.h"

#include <SDL2/SDL.h>

#include <utility>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/window/Window.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"
#endif

namespace sl {

namespace {

// Letters and digits are mapped by offset, which needs KeyCode to keep each group consecutive:
// SDLK_c is 2 past SDLK_a, so it gives KeyCode::A + 2. A key with no counterpart gives None, which
// Pump does not pass on.
KeyCode MapKey(SDL_Keycode k, SDL_Scancode sc) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_F11:
            return KeyCode::F11;
        default:
            break;
    }
    // Some back buttons are recognisable by scancode alone, so that is tried after the keycode.
    return sc == SDL_SCANCODE_AC_BACK ? KeyCode::Escape : KeyCode::None;
}

}  // namespace

DeviceEvents::DeviceEvents(Window& window, std::function<void()> exposed)
    : window_(window), exposed_(std::move(exposed)) {
    // SDL counts subsystem starts, so this one is paired with the quit in the destructor.
    SDL_InitSubSystem(SDL_INIT_SENSOR);
    // Device sensors: the first accelerometer, if the machine has one.
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accel_ = SDL_SensorOpen(i);
            break;
        }
    // The lambda holds this, so the object must stay at its address until the destructor removes
    // the pump.
    Input::SetEventPump([this] { Pump(); });
}

DeviceEvents::~DeviceEvents() {
    // Comes first so that Input cannot call into a half-destroyed object.
    Input::SetEventPump(nullptr);
    Application::SetFocused(true);  // as a window-less engine sees it
    // The sensor has to be closed while its subsystem is still running.
    if (accel_) SDL_SensorClose(accel_);
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void DeviceEvents::WindowEvent(int what) {
    switch (what) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            window_.UpdateScreenSize();
            break;
        // The game pauses its ride when the focus goes elsewhere (gameplay reads this).
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Application::SetFocused(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Application::SetFocused(true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // Sound is optional: with no audio system there is nothing to silence.
            if (AudioSystem* audio = AudioSystem::Current()) audio->SetSilenced(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (AudioSystem* audio = AudioSystem::Current()) audio->SetSilenced(false);
            break;
        default:
            break;
    }
}

// Maps SDL's 64-bit finger ids to small ones by taking the lowest free number from 1. With 1 and 3
// in use, a new finger gets 2. An unknown finger with create false gives -1.
int DeviceEvents::FingerFor(int64_t sdlId, bool create) {
    if (auto it = fingers_.find(sdlId); it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [k, v] : fingers_)
            if (v == id) taken = true;
        // Leaves before the loop's ++id runs, so id is still the free number.
        if (!taken) break;
    }
    return fingers_[sdlId] = id;
}

void DeviceEvents::Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // An event that the pads claim skips the switch entirely.
        if (pads_.Handle(e)) continue;
        switch (e.type) {
            case SDL_QUIT:
                if (Engine* eng = Engine::Current()) eng->Quit();
                break;
            case SDL_WINDOWEVENT:
                WindowEvent(e.window.event);
                if (exposed_) exposed_();  // exposed, resized, moved: draw again
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is dropped because a held key is already state in Input, not a
                // series of presses.
                if (e.key.repeat) break;
                KeyCode k = MapKey(e.key.keysym.sym, e.key.keysym.scancode);
                // F11 and Alt+Enter toggle full screen; Alt+Enter is not also an Enter for the game.
                bool altEnter = k == KeyCode::Return && (e.key.keysym.mod & KMOD_ALT) != 0;
                // Toggles on the press alone; reacting to the release too would switch straight
                // back.
                if ((k == KeyCode::F11 || altEnter) && e.type == SDL_KEYDOWN) {
                    window_.SetFullscreen(!window_.fullscreen());
                    if (exposed_) exposed_();
                }
                if (k != KeyCode::None && !altEnter) Input::InjectKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as fingers
                // Left is 0 and right is 1; the middle and any extra buttons share 2.
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Input::InjectMouse(window_.ToScreen(e.button.x, e.button.y), b,
                                   e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::InjectMouseMove(window_.ToScreen(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Vector2 p = window_.FromUnit(e.tfinger.x, e.tfinger.y);
                // A lift never creates an entry, so the end of an unknown finger yields -1 and is
                // ignored.
                int id = FingerFor(int64_t(e.tfinger.fingerId), e.type != SDL_FINGERUP);
                if (id < 0) break;
                // Motion goes in as another "down", which Input treats as a move when the finger
                // is already down.
                Input::InjectTouch(id, p, e.type != SDL_FINGERUP);
                // Frees the small id after its last use. A new finger may take it within the same
                // pump; Input then delays that press to the next frame.
                if (e.type == SDL_FINGERUP) fingers_.erase(int64_t(e.tfinger.fingerId));
                break;
            }
            case SDL_SENSORUPDATE:
                if (accel_ && e.sensor.which == SDL_SensorGetInstanceID(accel_)) {
                    // SDL reports m/s^2 against gravity; the game reads g along gravity.
                    const float g = SDL_STANDARD_GRAVITY;
                    // The sign flips along with the unit: a reading of 9.80665 on an axis becomes
                    // -1 there.
                    Input::InjectSensorAcceleration(
                        {-e.sensor.data[0] / g, -e.sensor.data[1] / g, -e.sensor.data[2] / g});
                }
                break;
            default:
                break;
        }
    }
#ifdef __EMSCRIPTEN__
    // the page's own: the back gesture, the motion sensor, the canvas's size
    if (web::PumpPage() && exposed_) exposed_();
#endif
}

}  // namespace sl
