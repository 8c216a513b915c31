/*
 * Finds the component whose colour or fill a clip drives. Reads and writes probe in the same
 * order, so a blended value returns to the component it came from; with none found, reads return
 * false and writes do nothing.
 */
#include "platform/anim/ColorTargets.h"

#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace sl {

bool ReadAnimatedColor(GameObject* go, Color& out) {
    if (auto* g = go->GetComponent<Graphic>()) return out = g->color, true;
    if (auto* t = go->GetComponent<TextMesh>()) return out = t->color, true;
    // Reads sharedMaterial, so looking alone does not ask for the object's own copy.
    if (auto* r = go->GetComponent<MeshRenderer>())
        return out = r->sharedMaterial ? r->sharedMaterial->color : Color{}, true;
    return false;
}

void WriteAnimatedColor(GameObject* go, Color c) {
    if (auto* g = go->GetComponent<Graphic>()) {
        g->color = c;
        return;
    }
    if (auto* t = go->GetComponent<TextMesh>()) {
        t->color = c;
        return;
    }
    if (auto* r = go->GetComponent<MeshRenderer>()) r->material()->color = c;
}

bool ReadAnimatedFill(GameObject* go, float& out) {
    if (auto* i = go->GetComponent<Image>()) return out = i->fillAmount(), true;
    return false;
}

void WriteAnimatedFill(GameObject* go, float f) {
    if (auto* i = go->GetComponent<Image>()) i->set_fillAmount(f);
}

}  // namespace sl
