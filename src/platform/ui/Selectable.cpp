/*
 * Turns pointer calls into button events and slider values, and keeps each widget's pressed state
 * and tint. Enabled widgets register in one shared list, which keyboard and pad navigation
 * searches for something to focus. A slider's new value is clamped, shown by moving the anchors of
 * its fill and handle, and only then announced, if it changed.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Navigation.h"

namespace sl {

namespace {
// The list holds plain pointers in the order of enabling, so OnDisable has to take each widget out
// again. Enabling or disabling a widget while walking it invalidates the walk.
std::vector<Selectable*>& Enabled() {
    static std::vector<Selectable*> v;
    return v;
}
}  // namespace

const std::vector<Selectable*>& Selectable::All() {
    return Enabled();
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::InteractableAt(gameObject());
}

Graphic* Selectable::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
    Graphic* g = target();
    if (!g) return;
    // Disabled outranks pressed, so a widget that is held while it stops being interactable takes
    // the disabled colour.
    if (!IsInteractable())
        g->set_tint(disabledColor);
    else if (pressed())
        g->set_tint(pressedColor);
    else
        g->set_tint(normalColor);
}

void Selectable::OnPointerDown(const PointerEvent& e) {
    // Recorded whether or not the widget is interactable. Navigation presses with finger -2,
    // distinct from the -1 that means no press.
    pressedBy_ = e.fingerId;
}
void Selectable::OnPointerUp(const PointerEvent&) {
    pressedBy_ = -1;
}

void Selectable::OnEnable() {
    Enabled().push_back(this);
    ApplyTint();
}

void Selectable::OnDisable() {
    std::erase(Enabled(), this);
    pressedBy_ = -1;
    // White multiplies to no change in drawColor, so the graphic gets its own colour back.
    if (Graphic* g = target()) g->set_tint(Color::white());
}

void Selectable::DumpState(Value& out) const {
    out["interactable"] = interactable;
    if (Navigation::Focused() == this) out["focused"] = true;
}

void Button::OnPointerDown(const PointerEvent& e) {
    // The base call comes first so that handlers run with the press already recorded.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) onPress.Invoke();
}

void Button::OnPointerUp(const PointerEvent& e) {
    Selectable::OnPointerUp(e);
    if (IsInteractable()) onRelease.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::Describe(TypeBuilder<Button>& t) {
    DescribeSelectable(t);
    t.field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease);
}

float Slider::Clamp(float v) const {
    // Sorted because std::clamp needs its low bound first; a slider may run backwards, with
    // minValue above maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    // Also right for a reversed range: from 10 to 0, the value 8 gives -2 / -10 = 0.2. An empty
    // range reads as 0 instead of dividing by zero.
    return std::fabs(span) < 1e-9f ? 0.0f : (value_ - minValue) / span;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::set_value(float v) {
    float old = value_;
    SetValueWithoutNotify(v);
    // Compares values after clamping, so dragging on past an end fires nothing more.
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->set_anchorMin({0, 0});
        f->set_anchorMax({n, 1});
    }
    if (RectTransform* h = handleRect.get()) {
        // Both anchors share the same x, so the handle keeps its own width and only moves, while
        // the fill above stretches from 0 to n.
        h->set_anchorMin({n, 0});
        h->set_anchorMax({n, 1});
    }
}

void Slider::OnLoaded() {
    // The range is loaded by now, so the raw value can be clamped; no listener is told.
    SetValueWithoutNotify(value_);
}

void Slider::SetFromPointer(Vector2 screen) {
    // The track is the fill's parent when there is one, else the slider itself.
    RectTransform* track = nullptr;
    // The fill's own rectangle changes width with the value, so it cannot serve as the scale to
    // measure against.
    if (RectTransform* f = fillRect.get())
        if (Transform* p = f->transform()->parent()) track = p->gameObject()->GetComponent<RectTransform>();
    if (!track) track = GetComponent<RectTransform>();
    Vector2 local;
    if (!track || !track->ScreenToLocal(screen, local)) return;
    Rect r = track->rect();
    if (r.width <= 0) return;
    // On a track 200 wide with its pivot in the middle, r.x is -100; a local x of -50 gives 0.25,
    // which is 2.5 in a range of 0 to 10 before any rounding.
    set_value(minValue + (maxValue - minValue) * std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::DumpState(Value& out) const {
    Selectable::DumpState(out);
    out["value"] = double(value_);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
    DescribeSelectable(t);
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .property<float>(
            "value", [](const Slider& s) { return s.value(); },
            // Kept as written until OnLoaded: the range may come later in the file.
            [](Slider& s, float v) { s.value_ = v; });
}

}  // namespace sl
