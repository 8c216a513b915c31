#pragma once
// The rectangle of a UI object, laid out against its parent's rectangle (or its canvas):
// anchors (fractions of the parent), pivot (fraction of itself), size delta (size beyond
// the anchors' span) and the anchored position, which is the object's Transform local
// position (x, y) — so scripts and clips that move, turn or scale a UI object through its
// Transform move its rectangle. Units are canvas units (the canvas's reference
// resolution); screen positions are pixels with the origin at the bottom left, like touches.
// The layout is cached and recomputed only when something it depends on changed.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/script/Registry.h"

namespace sl {

class Canvas;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 operator*(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    bool Invert(Affine2& out) const;
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
};

class RectTransform : public Component {
  public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    void set_anchorMin(Vector2 v);
    void set_anchorMax(Vector2 v);
    void set_pivot(Vector2 v);
    void set_sizeDelta(Vector2 v);
    void set_anchoredPosition(Vector2 v);
    // Stretches over the parent with these insets (left/bottom, right/top), like anchors 0..1.
    void SetInsets(Vector2 offsetMin, Vector2 offsetMax);

    // The rectangle in its own units, origin at the pivot.
    Rect rect() const;
    // Own units to screen pixels.
    const Affine2& localToScreen() const;
    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    void GetScreenCorners(Vector2 out[4]) const;
    Rect screenRect() const;  // their bounding box
    Vector2 screenCenter() const;
    bool ContainsScreenPoint(Vector2 p) const;
    // Screen pixels to own units (false when the rectangle is squashed flat).
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;
    Canvas* canvas() const;  // the canvas it is laid out in, or nullptr

    static void Describe(TypeBuilder<RectTransform>& t);

    // The layout state this rectangle was computed from; changes when anything above it does.
    uint64_t stamp() const;

  private:
    struct Layout {
        Affine2 toScreen;
        Rect rect;
        Canvas* canvas = nullptr;
    };
    const Layout& layout() const;
    void Touch() { ++revision_; }
    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f}, sizeDelta_{100, 100};
    uint64_t revision_ = 1;
    mutable uint64_t cachedStamp_ = 0;
    mutable Layout layout_;
};

// The canvas-space frame a UI object lives in: its own rectangle if it has one, else its
// canvas's root. Used by drawing and hit tests.
RectTransform* FindRectTransform(const GameObject* go);

}  // namespace sl
