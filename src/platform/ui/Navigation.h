#pragma once
// Menus with the keyboard and a pad: one widget holds the focus, drawn with an outline by the
// UI pass. The arrow keys, the d-pad and the left stick move it to the nearest widget in the
// direction pressed (held, they repeat); Return or pad A press it; a pad's B is the back key
// while there is anything to focus. A finger or the mouse hides the focus, the next key or pad
// press shows it again (that first press only shows it).
//
// What can hold the focus is what a tap at its centre would reach: an active, interactable,
// `navigable` widget on screen, not covered by anything, and not one of the on-screen ride
// controls (ui/TouchControls). With nothing focused the widget nearest the screen's centre
// takes it, so a new panel has its focus at once.
namespace sl {

class Selectable;

class Navigation {
  public:
    // Once a frame, after the pointers are routed and before the scripts run.
    static void Process();
    // The widget with the focus while the focus shows, or nullptr.
    static Selectable* Focused();
    // Whether a widget can take the focus now.
    static bool CanFocus(const Selectable& s);
    static void Reset();
};

}  // namespace sl
