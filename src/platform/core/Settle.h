#pragma once
// A scene's decoration (a menu's turning stage, a bobbing title) comes to rest after some
// seconds without input, so an unchanged screen is not drawn again and the frame loop can
// sleep; any input sets it going again from where it stopped. Off unless a scene asks, and
// off again when another scene loads.
namespace sl {

class Settle {
  public:
    // The running scene's decoration settles after `seconds` without input (0: never).
    static void After(double seconds);
    static bool enabled();
    // True while decoration should hold still.
    static bool settled();
    // Input arrived (the input system says so each frame it applies some).
    static void NoteInput();
    static void Reset();
};

}  // namespace sl
