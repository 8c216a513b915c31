/*
 * Converts between a button's on-screen position and a stored place, given as fractions of the
 * safe area plus a scale. PlaceOf reads a place from a button; Put clamps one and writes it as
 * anchors, position and scale. RideButtonLayout applies stored places to its children at start and
 * again when the screen revision changes.
 */
#include "ride/RideButtons.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"
#include "platform/render/Screen.h"

namespace sl {

namespace ridebuttons {

namespace {

RectTransform* ParentFrame(const RectTransform& button) {
    Transform* parent = button.transform()->parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

Rect SafeAreaIn(const RectTransform& frame) {
    int x = 0, y = 0, w = 0, h = 0;
    Screen::SafeArea(x, y, w, h);
    Vector2 lo, hi;
    if (!frame.ScreenToLocal({float(x), float(y)}, lo) ||
        !frame.ScreenToLocal({float(x + w), float(y + h)}, hi))
        return frame.rect();
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(1e-3f, std::fabs(hi.x - lo.x)),
            std::max(1e-3f, std::fabs(hi.y - lo.y))};
}

access::touch::Place PlaceOf(const RectTransform& button) {
    access::touch::Place p;
    p.size = button.transform()->localScale().x;
    const RectTransform* frame = ParentFrame(button);
    if (!frame) return p;
    Rect safe = SafeAreaIn(*frame);
    Vector2 c;
    if (!frame->ScreenToLocal(button.screenCenter(), c)) return p;
    p.x = (c.x - safe.x) / safe.width;
    p.y = (c.y - safe.y) / safe.height;
    return p;
}

// The size is clamped first because the margins depend on it: a 200-wide button at scale 1.5 in a
// safe width of 1000 needs 0.15 on each side.
access::touch::Place Clamped(const RectTransform& button, access::touch::Place p) {
    const RectTransform* frame = ParentFrame(button);
    if (!frame) return access::touch::Clamp(p, 0, 0);
    Rect safe = SafeAreaIn(*frame);
    Vector2 size = button.rect().size();
    float s = access::touch::Clamp(p, 0, 0).size;
    return access::touch::Clamp(p, size.x * s * 0.5f / safe.width, size.y * s * 0.5f / safe.height);
}

access::touch::Place Put(RectTransform& button, access::touch::Place p) {
    p = Clamped(button, p);
    const RectTransform* frame = ParentFrame(button);
    if (!frame) return p;
    Rect safe = SafeAreaIn(*frame);
    Rect own = frame->rect();
    button.set_anchorMin({0, 0});
    button.set_anchorMax({0, 0});
    button.set_pivot({0.5f, 0.5f});
    // Anchored positions count from the parent's lower left corner, local ones from its pivot, so
    // the rect's origin is subtracted: -450 + 0.5 * 900 + 500 gives 500.
    button.set_anchoredPosition({safe.x + p.x * safe.width - own.x, safe.y + p.y * safe.height - own.y});
    button.transform()->set_localScale({p.size, p.size, 1});
    return p;
}

}  // namespace ridebuttons

void RideButtonLayout::Start() {
    Apply();
}

void RideButtonLayout::Update() {
    if (Screen::revision() != screenRevision_) Apply();
}

void RideButtonLayout::Apply() {
    // Stored before placing, so Update stays idle until the revision moves again.
    screenRevision_ = Screen::revision();
    placed = 0;
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        access::touch::Place p;
        if (!access::touch::IsRideButton(child->name()) || !access::touch::Read(child->name(), p)) continue;
        if (auto* rt = child->GetComponent<RectTransform>()) {
            ridebuttons::Put(*rt, p);
            ++placed;
        }
    }
}

void RideButtonLayout::DumpState(Value& out) const {
    out["placed"] = placed;
}

}  // namespace sl
