#include "platform/input/InputSystem.h"

#include "platform/input/Input.h"

namespace sl {

// Input is process-wide; each engine starts and leaves it clean.
InputSystem::InputSystem() {
    Input::Reset();
}
InputSystem::~InputSystem() {
    Input::Reset();
}

void InputSystem::BeginFrame() {
    Input::BeginFrame();
}

}  // namespace sl
