/*
 * Lays a UI rectangle out against its parent and converts between its own units and screen pixels.
 * Queries such as rect and screenCenter go through layout, which compares a stamp of what the
 * result depends on with the one it was cached under. When they differ, Place runs on the parent's
 * frame, climbing to a root canvas or to the screen. Anchor, pivot and size setters change the
 * stamp through the revision, moves through the Transform's version.
 */
#include "platform/ui/RectTransform.h"

#include <bit>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

namespace sl {

namespace {

// Folds one more value into a running stamp. The order counts, so the same versions met at
// different levels give different stamps.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

struct Frame {
    Affine2 toScreen;
    Rect rect;
    Canvas* canvas = nullptr;
};

// A canvas that is not a root gives nullptr, so its object is laid out like any other.
Canvas* RootCanvasOn(const GameObject* go) {
    Canvas* c = go->GetComponent<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

Affine2 ScaleAffine(float s) {
    return {s, 0, 0, s, 0, 0};
}

// Lays a rectangle out in its parent's frame.
Frame Place(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta, const Transform* t,
            const Frame& parent) {
    Vector2 pmin = parent.rect.min();
    Vector2 psize = parent.rect.size();
    Vector2 amin{pmin.x + psize.x * anchorMin.x, pmin.y + psize.y * anchorMin.y};
    Vector2 amax{pmin.x + psize.x * anchorMax.x, pmin.y + psize.y * anchorMax.y};
    // Across a parent spanning 0 to 1920, anchors 0.25 and 0.75 give 480 and 1440; a size delta of
    // -20 makes the width 960 - 20 = 940, and pivot 0.5 puts the reference point at 960.
    Vector2 size = amax - amin + sizeDelta;
    Vector2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
    Vector3 lp = t->localPosition();
    Vector3 s = t->localScale();
    Quaternion q = t->localRotation();
    // The scaled axes after rotation become the matrix columns. Only their x and y are kept, so a
    // 60 degree turn about the y axis draws the rectangle at half its width.
    Vector3 ex = q * Vector3(s.x, 0, 0);
    Vector3 ey = q * Vector3(0, s.y, 0);
    Affine2 local{ex.x, ex.y, ey.x, ey.y, ref.x + lp.x, ref.y + lp.y};
    Frame f;
    f.toScreen = parent.toScreen * local;
    // The pivot lies at the local origin, which makes the rotation and scale above act about it.
    f.rect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    f.canvas = parent.canvas;
    return f;
}

// The frame the children of `go` are laid out in.
Frame FrameOf(const GameObject* go);

Frame ParentFrame(const Transform* t) {
    if (const Transform* p = t->parent()) return FrameOf(p->gameObject());
    // With no parent the units are screen pixels and there is no canvas.
    return {Affine2{}, Rect(0, 0, float(Screen::width()), float(Screen::height())), nullptr};
}

Frame FrameOf(const GameObject* go) {
    // The canvas is asked first: on a root canvas's object its root rectangle is used even if a
    // RectTransform sits there too.
    if (Canvas* c = RootCanvasOn(go)) return {ScaleAffine(c->scaleFactor()), c->rootRect(), c};
    if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
        return {rt->localToScreen(), rt->rect(), rt->canvas()};
    }
    // A plain object inside a UI tree acts as a rectangle stretched over its parent.
    return Place({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, go->transform(), ParentFrame(go->transform()));
}

// Climbs the same way as FrameOf and must stay in step with it, or a cached layout would outlive a
// change above. It can stop at the first root canvas or RectTransform because that one's stamp
// stands for the rest; plain objects on the way add their own version.
uint64_t StampAbove(const Transform* t) {
    uint64_t h = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) {
        const GameObject* go = p->gameObject();
        if (Canvas* c = RootCanvasOn(go)) return Mix(h, c->stamp());
        if (const RectTransform* rt = go->GetComponent<RectTransform>()) return Mix(h, rt->stamp());
        h = Mix(h, p->version());
    }
    return Mix(h, Screen::revision());
}

}  // namespace

bool Affine2::Invert(Affine2& out) const {
    float det = a * d - b * c;
    // A zero scale on either axis makes the determinant 0, and there is no way back from the
    // screen. `out` is then left as it was. It must not be this same matrix, as the fields are
    // read while `out` is being filled.
    if (std::fabs(det) < 1e-12f) return false;
    float id = 1.0f / det;
    out.a = d * id;
    out.b = -b * id;
    out.c = -c * id;
    out.d = a * id;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

Vector2 RectTransform::anchoredPosition() const {
    Vector3 p = transform()->localPosition();
    return {p.x, p.y};
}

void RectTransform::set_anchorMin(Vector2 v) {
    anchorMin_ = v;
    Touch();
}
void RectTransform::set_anchorMax(Vector2 v) {
    anchorMax_ = v;
    Touch();
}
void RectTransform::set_pivot(Vector2 v) {
    pivot_ = v;
    Touch();
}
void RectTransform::set_sizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Touch();
}
void RectTransform::set_anchoredPosition(Vector2 v) {
    Vector3 p = transform()->localPosition();
    // The depth is kept, and no Touch is needed because the stamp includes the Transform's
    // version.
    transform()->set_localPosition({v.x, v.y, p.z});
}

void RectTransform::SetInsets(Vector2 offsetMin, Vector2 offsetMax) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    // Size grows by what the insets leave; the pivot point moves with them.
    sizeDelta_ = Vector2(-offsetMin.x - offsetMax.x, -offsetMin.y - offsetMax.y);
    // With insets 10 left and 30 right and pivot 0.5, the size delta is -40 and the position 5 -
    // 15 = -10. In a parent 200 wide that is a width of 160 centred on 90, so it spans 10 to 170.
    set_anchoredPosition({offsetMin.x * (1 - pivot_.x) - offsetMax.x * pivot_.x,
                          offsetMin.y * (1 - pivot_.y) - offsetMax.y * pivot_.y});
    Touch();
}

uint64_t RectTransform::stamp() const {
    uint64_t h = Mix(revision_, transform()->version());
    return Mix(h, StampAbove(transform()));
}

const RectTransform::Layout& RectTransform::layout() const {
    uint64_t s = stamp();
    // The climb for the stamp is made on every query; a match saves only the placing. The
    // reference returned points into this object, and the next recompute overwrites what it shows.
    if (s == cachedStamp_) return layout_;
    Frame f = Place(anchorMin_, anchorMax_, pivot_, sizeDelta_, transform(), ParentFrame(transform()));
    layout_ = {f.toScreen, f.rect, f.canvas};
    cachedStamp_ = s;
    return layout_;
}

Rect RectTransform::rect() const {
    return layout().rect;
}
const Affine2& RectTransform::localToScreen() const {
    return layout().toScreen;
}
Canvas* RectTransform::canvas() const {
    return layout().canvas;
}

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
    const Layout& l = layout();
    Vector2 mn = l.rect.min(), mx = l.rect.max();
    out[0] = l.toScreen * mn;
    out[1] = l.toScreen * Vector2(mn.x, mx.y);
    out[2] = l.toScreen * mx;
    out[3] = l.toScreen * Vector2(mx.x, mn.y);
}

Rect RectTransform::screenRect() const {
    Vector2 c[4];
    GetScreenCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // All four corners count because a turned rectangle's extremes can be any of them: a 100 by
    // 100 square turned 45 degrees has a box about 141 wide.
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vector2 RectTransform::screenCenter() const {
    const Layout& l = layout();
    // This is the middle of the rectangle, which differs from the pivot's position unless the
    // pivot is 0.5, 0.5.
    return l.toScreen * l.rect.center();
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
    Affine2 inv;
    if (!layout().toScreen.Invert(inv)) return false;
    local = inv * screen;
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
    Vector2 local;
    // Testing in local units follows the true outline of a turned rectangle, not its bounding box.
    // Edges count as inside, and a flattened rectangle contains nothing.
    return ScreenToLocal(p, local) && layout().rect.Contains(local);
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    using R = RectTransform;
    // These go through the setters so that a value written here also outdates the cached layout.
    t.property<Vector2>(
        "anchorMin", [](const R& r) { return r.anchorMin(); }, [](R& r, Vector2 v) { r.set_anchorMin(v); });
    t.property<Vector2>(
        "anchorMax", [](const R& r) { return r.anchorMax(); }, [](R& r, Vector2 v) { r.set_anchorMax(v); });
    t.property<Vector2>(
        "pivot", [](const R& r) { return r.pivot(); }, [](R& r, Vector2 v) { r.set_pivot(v); });
    t.property<Vector2>(
        "sizeDelta", [](const R& r) { return r.sizeDelta(); }, [](R& r, Vector2 v) { r.set_sizeDelta(v); });
}

RectTransform* FindRectTransform(const GameObject* go) {
    return go ? go->GetComponent<RectTransform>() : nullptr;
}

}  // namespace sl
