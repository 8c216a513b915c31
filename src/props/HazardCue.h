#pragma once
// A hazard's cue that does not rest on colour: a warning sign over a mine, hatching along the
// lip above water, cracks on crumbling ground. Drawn only with the player's "HazardCues" switch
// on; off, its renderers (its own and its children's) stay dark. Visual only: no collider.
#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"

namespace sl {

class HazardCue : public Behaviour {
  public:
    bool shown = false;

    void OnEnable() override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<HazardCue>&) {}
};

}  // namespace sl
