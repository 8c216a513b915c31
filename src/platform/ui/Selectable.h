#pragma once
// Widgets a pointer presses: `Button` and `Slider`. Not interactable, a widget still takes
// the taps that land on it (nothing under it gets them) but does nothing with them, and is
// drawn in its disabled colour. The keyboard and pads reach them too (ui/Navigation), unless
// `navigable` is off (a ride's on-screen controls and its pause button: a pad has its own).
#include "platform/core/Component.h"
#include "platform/script/Registry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiEvent.h"

namespace sl {

struct PointerEvent {
    int fingerId = 0;
    Vector2 position;  // screen pixels
    Vector2 delta;
};

class Selectable : public Component {
  public:
    bool interactable = true;
    bool navigable = true;
    Ref<Graphic> targetGraphic;  // tinted by state; default: the graphic on this object
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, and no canvas group above switches it off.
    bool IsInteractable() const;
    bool pressed() const { return pressedBy_ >= 0; }

    // The event system's calls. Down and up come in pairs per finger while enabled.
    virtual void OnPointerDown(const PointerEvent& e);
    virtual void OnPointerUp(const PointerEvent& e);
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    int pressedBy() const { return pressedBy_; }
    // Applies the state colour to the target graphic.
    void ApplyTint();

    void OnEnable() override;
    void OnDisable() override;
    void DumpState(Value& out) const override;

    template <typename T>
    static void DescribeSelectable(TypeBuilder<T>& t) {
        t.template field<bool>("interactable", &T::interactable)
            .template field<bool>("navigable", &T::navigable)
            .template field<Ref<Graphic>>("targetGraphic", &T::targetGraphic)
            .template field<Color>("normalColor", &T::normalColor)
            .template field<Color>("pressedColor", &T::pressedColor)
            .template field<Color>("disabledColor", &T::disabledColor);
    }
    // Every enabled widget, for the UI system's per-frame tint.
    static const std::vector<Selectable*>& All();

  protected:
    Graphic* target() const;
    int pressedBy_ = -1;  // the finger holding it down
};

class Button : public Selectable {
  public:
    UiEvent onClick;    // a press and a release on the button, while interactable
    UiEvent onPress;    // pointer down on it (hold buttons: true)
    UiEvent onRelease;  // that pointer lifted, wherever it is (hold buttons: false)

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    static void Describe(TypeBuilder<Button>& t);
};

class Slider : public Selectable {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;    // stretched from the left to the value
    Ref<RectTransform> handleRect;  // placed at the value
    UiEvent onValueChanged;         // float methods bound without an argument get the value

    float value() const { return value_; }
    void set_value(float v);  // clamped (and rounded with wholeNumbers); notifies
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;

    void OnLoaded() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<Slider>& t);

  private:
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(Vector2 screen);
    float value_ = 0;
};

}  // namespace sl
