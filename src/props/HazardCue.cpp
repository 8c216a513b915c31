/*
 * Reads the switch at each enable and applies it to the renderers, so a later change shows only at
 * the next enable.
 */
#include "props/HazardCue.h"

#include "platform/core/GameObject.h"
#include "platform/core/Value.h"
#include "platform/render/MeshRenderer.h"
#include "state/Accessibility.h"

namespace sl {

void HazardCue::OnEnable() {
    shown = access::On(access::kHazardCues);
    for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) r->set_enabled(shown);
}

void HazardCue::DumpState(Value& out) const {
    out["shown"] = shown;
}

}  // namespace sl
