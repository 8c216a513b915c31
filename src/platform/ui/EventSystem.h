#pragma once
// Routes pointers (touches, the mouse's touch, scripted presses) to the UI: a finger that
// goes down is tested against every raycast target, topmost first (later canvases over
// earlier ones, later siblings and children over their parents); the first one hit takes
// it, and the nearest widget at or above that graphic gets the press. The release goes to
// the same widget wherever the finger is; it is a click when the finger is still over it.
// A scene may carry an `EventSystem` object (as a marker); the routing runs without one.
#include <string>

#include "platform/core/Component.h"
#include "platform/script/Registry.h"

namespace sl {

class Graphic;
class Selectable;

class EventSystem : public Component {
  public:
    static void Describe(TypeBuilder<EventSystem>&) {}

    // The topmost raycast target under a screen point, or nullptr.
    static Graphic* RaycastTopmost(Vector2 screen);
    // The widget a tap on this graphic reaches (itself or an ancestor), or nullptr.
    static Selectable* HandlerFor(const Graphic* g);
    // A finger (or any, with -1) is down over a raycast target.
    static bool IsPointerOverUi(int fingerId = -1);
    // Once a frame, right after input.
    static void Process();
    static void Reset();
    // Input::InjectPointerOnObject: a finger down or up at the centre of the named object.
    static bool PointerOnObject(const std::string& name, bool down);
};

}  // namespace sl
