/*
 * Works out how a UI tree maps to the screen and what a subtree takes from the groups above it.
 * Canvases join a shared list in OnEnable and leave it in OnDisable, and RootCanvases() filters
 * and sorts that list at each call. Scale and root size are computed from the current Screen size
 * on demand, while stamp() condenses their inputs into one number to compare. The CanvasGroup
 * queries walk from an object up to its root.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"

namespace sl {

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> v;
    return v;
}
uint64_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}
}  // namespace

// Blends the two ratios as logarithms: a 2560x720 screen with a 1280x720 reference gives lw = 1
// and lh = 0, so m = 0.5 yields 2^0.5, about 1.41. Reference sides that are not positive count as
// 1, which keeps the divisions defined.
float Canvas::scaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScale > 0 ? constantScale : 1;
    float rw = referenceResolution.x > 0 ? referenceResolution.x : 1;
    float rh = referenceResolution.y > 0 ? referenceResolution.y : 1;
    float lw = std::log2(float(Screen::width()) / rw);
    float lh = std::log2(float(Screen::height()) / rh);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

Rect Canvas::rootRect() const {
    float s = scaleFactor();
    return Rect(0, 0, float(Screen::width()) / s, float(Screen::height()) / s);
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

// Mixes the screen revision with the fields that scaleFactor() reads; a new field used there must
// be added here too. sortingOrder is left out, since it does not affect size.
uint64_t Canvas::stamp() const {
    uint64_t h = Screen::revision() * 0x100000001b3ull;
    for (uint64_t v : {Bits(referenceResolution.x), Bits(referenceResolution.y), Bits(matchWidthOrHeight),
                       Bits(constantScale), uint64_t(scaleMode)})
        h = (h ^ v) * 0x100000001b3ull;
    return h;
}

void Canvas::OnEnable() {
    Enabled().push_back(this);
}
void Canvas::OnDisable() {
    std::erase(Enabled(), this);
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Enabled())
        if (c->IsAlive() && c->isRootCanvas()) out.push_back(c);
    // The stable sort keeps canvases of equal order as they were enabled, so one that is disabled
    // and enabled again moves behind its equals.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("constantScale", &Canvas::constantScale)
        .field("sortingOrder", &Canvas::sortingOrder);
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// Group alphas multiply: 0.5 on the object and 0.5 on a parent give 0.25. Disabled groups count as
// absent.
float CanvasGroup::AlphaOf(const GameObject* go) {
    float a = 1;
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

bool CanvasGroup::InteractableAt(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return false;
    return true;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts)
            return false;
    return true;
}

}  // namespace sl
