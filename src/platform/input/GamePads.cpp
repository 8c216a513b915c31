/*
 * Opens game controllers through SDL, follows them as they come and go, and forwards their buttons
 * and axes to Input as one merged pad. Construction starts the subsystem, adds extra mappings and
 * opens the pads already present. After that, events reach Handle either from an outside event
 * loop or from Pump. If the subsystem does not start, the object stays inert: it claims no events
 * and its destructor has nothing to undo.
 */
#include "platform/input/GamePads.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"
#include "platform/input/Input.h"

namespace sl {

namespace {

// Pairs SDL's buttons with Input's. A button without a row here is still claimed by Handle, but
// injects nothing.
constexpr std::pair<SDL_GameControllerButton, PadButton> kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::Guide},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::LeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::RightStick},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
};

constexpr std::pair<SDL_GameControllerAxis, PadAxis> kAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::LeftX},
    {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::LeftY},
    {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::RightX},
    {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::RightY},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::LeftTrigger},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::RightTrigger},
};

// Returns an empty string when the file is absent, which makes the constructor skip the loading
// step.
std::string DefaultMappings() {
    auto path = Resources::ContentPath("gamecontrollerdb.txt");
    // The error_code overload reports a file system failure as "not a file" and does not throw.
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec) ? *path : std::string();
}

}  // namespace

GamePads::GamePads() : GamePads(DefaultMappings()) {}

GamePads::GamePads(const std::string& mappings) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warningf("game pads are not read: {}", SDL_GetError());
        return;
    }
    // Set only once the subsystem runs, because the destructor uses it to decide whether there is
    // a start to balance.
    ready_ = true;
    if (!mappings.empty()) {
        int n = SDL_GameControllerAddMappingsFromFile(mappings.c_str());
        if (n < 0)
            Log::Warningf("{}: pad mappings not read: {}", mappings, SDL_GetError());
        else
            Log::Infof("{}: {} pad mappings", mappings, n);
    }
    // Pads already plugged in: those SDL knew at once also come as "added" events, but one that
    // only the file above maps would not come at all.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) Open(i);
}

GamePads::~GamePads() {
    if (!ready_) return;
    // Pads are closed before the subsystem that owns them is shut down.
    for (auto* p : pads_) SDL_GameControllerClose(p);
    if (!pads_.empty()) Input::InjectPadLost();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A device index shifts as pads come and go, so duplicates are found by instance id, which stays
// with a pad while it is connected. This matters at startup, when the constructor opens a pad
// whose "added" event is still waiting.
void GamePads::Open(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (auto* p : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) return;  // already open
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Warningf("a pad could not be opened: {}", SDL_GetError());
        return;
    }
    pads_.push_back(pad);
    const char* name = SDL_GameControllerName(pad);
    Log::Infof("pad plugged in: {}", name ? name : "(no name)");
}

// Expects an instance id, not a device index. An id that was never opened, such as a pad that
// failed to open, is ignored.
void GamePads::Close(int instanceId) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* p) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == instanceId;
    });
    if (it == pads_.end()) return;
    // The name must be read and logged before the close, which ends the life of the handle.
    const char* name = SDL_GameControllerName(*it);
    Log::Infof("pad pulled out: {}", name ? name : "(no name)");
    SDL_GameControllerClose(*it);
    pads_.erase(it);
    // What it held must not stay held: a throttle stuck open, a lean that never ends.
    Input::InjectPadLost();
}

bool GamePads::Handle(const SDL_Event& e) {
    if (!ready_) return false;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // In an "added" event SDL puts a device index in which; in a "removed" event the same
            // field is an instance id. Open and Close take them accordingly.
            Open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            for (auto& [sdl, b] : kButtons)
                if (sdl == e.cbutton.button) Input::InjectPadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            for (auto& [sdl, a] : kAxes)
                if (sdl == e.caxis.axis) {
                    // SDL's range is -32768 to 32767, so the far negative end comes to slightly
                    // less than -1; the clamp below trims it.
                    float v = float(e.caxis.value) / 32767.0f;
                    // SDL's sticks point down for +y; ours point up, like the screen's y.
                    if (a == PadAxis::LeftY || a == PadAxis::RightY) v = -v;
                    Input::InjectPadAxis(a, std::clamp(v, -1.0f, 1.0f));
                }
            return true;
        case SDL_CONTROLLERDEVICEREMAPPED:
            // Claimed without any action, so the caller's own switch does not see it.
            return true;
        default:
            return false;
    }
}

// Empties the whole SDL queue and discards what is not a pad's, so it must not share the queue
// with another reader.
void GamePads::Pump() {
    if (!ready_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

}  // namespace sl
