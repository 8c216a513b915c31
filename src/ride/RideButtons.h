#pragma once
// Where the on-screen ride buttons sit: the places the player stored on the touch layout screen
// (state/Accessibility.h), kept inside the screen's safe area on every aspect ratio. The same
// geometry serves the HUD (RideButtonLayout) and the layout screen that edits it.
#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"
#include "state/Accessibility.h"

namespace sl {

namespace ridebuttons {

// The screen's safe area in the local units of `frame` (the buttons' parent), as the rectangle
// a button's centre and size are fractions of.
Rect SafeAreaIn(const RectTransform& frame);
// Where `button` is now: its centre as fractions of its parent's safe area, its size its scale.
access::touch::Place PlaceOf(const RectTransform& button);
// `p` held so that `button`, scaled to p.size, lies inside the safe area.
access::touch::Place Clamped(const RectTransform& button, access::touch::Place p);
// Puts `button` at `p` (clamped first) and returns where it went.
access::touch::Place Put(RectTransform& button, access::touch::Place p);

}  // namespace ridebuttons

// On the HUD's container of ride buttons: each child named as a ride button that has a stored
// place goes there when the scene starts, and again whenever the screen's size or safe area
// changes. Buttons without a stored place keep the scene's layout.
class RideButtonLayout : public Behaviour {
  public:
    int placed = 0;  // buttons put at a stored place

    void Start() override;
    void Update() override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<RideButtonLayout>&) {}

  private:
    void Apply();
    uint64_t screenRevision_ = 0;
};

}  // namespace sl
