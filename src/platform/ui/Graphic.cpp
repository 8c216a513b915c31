/*
 * Works out the colour a graphic is drawn in, decides whether a screen point hits it, and keeps an
 * image's fill within range. Raycast narrows the plain rectangle test down to graphics that may
 * take a pointer, with the canvas groups above able to refuse it.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace sl {

Color Graphic::drawColor() const {
    // The tint stays a separate factor, so a widget can change it or set it back to white without
    // losing `color`.
    Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    c.a *= CanvasGroup::AlphaOf(gameObject());
    return c;
}

bool Graphic::HitTest(Vector2 screenPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    // The flags are tested first, so a graphic that takes no pointers needs no layout here.
    return raycastTarget && isActiveAndEnabled() && HitTest(screenPoint) &&
           CanvasGroup::BlocksRaycastsAt(gameObject());
}

void Image::set_fillAmount(float f) {
    // NaN (a division by a zero time left, say) reads as empty.
    fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

void Image::DumpState(Value& out) const {
    if (type == ImageType::Filled || fillAmount_ != 1) out["fill"] = double(fillAmount_);
}

void Image::Describe(TypeBuilder<Image>& t) {
    DescribeGraphic(t);
    t.field("sprite", &Image::sprite)
        .field("imageType", &Image::type)  // "type" names the component in scene files
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect)
        .field("cornerRadius", &Image::cornerRadius)
        .property<float>(
            "fillAmount", [](const Image& i) { return i.fillAmount(); },
            [](Image& i, float f) { i.set_fillAmount(f); });
}

}  // namespace sl
