#pragma once
// A game pad made by SDL's virtual joystick driver, seen through SDL's game-controller layer
// as a real pad would be: plugging it in and pulling it out are hot-plug events. Buttons and
// axes are in SDL's game-controller order (A, B, X, Y, Back, Guide, Start, ...; left x, left
// y, right x, right y, left trigger, right trigger).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace sl::test {

class VirtualPad {
  public:
    // `known`: SDL maps it as a game controller by itself; otherwise it is a plain joystick
    // that only a mapping from a database makes a pad.
    explicit VirtualPad(bool known = true) {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = known ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        desc.name = "Stuntlane test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index_, 0) << SDL_GetError();
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
        EXPECT_TRUE(joystick_) << SDL_GetError();
        Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    }
    ~VirtualPad() {
        Unplug();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void Button(SDL_GameControllerButton b, bool down) {
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    // -1..1 for the sticks (SDL's way up: -1 is up), 0..1 for the triggers (a raw joystick
    // axis over its whole range, as the trigger's mapping reads it).
    void Axis(SDL_GameControllerAxis a, float v) {
        bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        float raw = trigger ? -32768.0f + v * 65535.0f : v * 32767.0f;
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, a, Sint16(raw));
    }
    // Its GUID as a mapping database spells it: with no name checksum (bytes 2 and 3), which
    // SDL matches whatever the checksum is.
    std::string Guid() const {
        char buf[64] = {};
        if (index_ >= 0) SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index_), buf, sizeof buf);
        std::string g = buf;
        if (g.size() == 32) g.replace(4, 4, "0000");
        return g;
    }
    void Unplug() {
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        index_ = -1;
    }

  private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace sl::test
