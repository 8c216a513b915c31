#pragma once
// Things a canvas draws: `Image` (a colour or a sprite, optionally filled part-way) and,
// in Text.h, `Text`. A graphic with `raycastTarget` takes taps at its rectangle and hides
// what lies under it from the event system.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/script/Registry.h"
#include "platform/ui/EnumCodec.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"

namespace sl {

class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    // The colour drawn: `color`, times the tint of a button that targets this graphic,
    // times the alpha of the canvas groups above.
    Color drawColor() const;
    void set_tint(Color c) { tint_ = c; }
    Color tint() const { return tint_; }
    // The screen point lies inside this graphic's rectangle (whatever `raycastTarget` says).
    bool HitTest(Vector2 screenPoint) const;
    // The event system's test: active, enabled, a raycast target and hit.
    virtual bool Raycast(Vector2 screenPoint) const;

    template <typename T>
    static void DescribeGraphic(TypeBuilder<T>& t) {
        t.template field<Color>("color", &T::color).template field<bool>("raycastTarget", &T::raycastTarget);
    }

  private:
    Color tint_ = Color::white();
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
inline constexpr std::pair<ImageType, const char*> kImageTypeNames[] = {
    {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
inline constexpr std::pair<FillMethod, const char*> kFillMethodNames[] = {
    {FillMethod::Horizontal, "Horizontal"},
    {FillMethod::Vertical, "Vertical"},
    {FillMethod::Radial90, "Radial90"},
    {FillMethod::Radial180, "Radial180"},
    {FillMethod::Radial360, "Radial360"}};
template <>
struct FieldCodec<ImageType> : NamedEnumCodec<ImageType, kImageTypeNames, std::size(kImageTypeNames)> {};
template <>
struct FieldCodec<FillMethod> : NamedEnumCodec<FillMethod, kFillMethodNames, std::size(kFillMethodNames)> {};

class Image : public Graphic {
  public:
    Sprite sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    // 2 top, 3 left (Radial90: the corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float cornerRadius = 0;  // rounded corners, in canvas units (drawn, not hit-tested)

    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float f);  // clamped to 0..1

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<Image>& t);

  private:
    float fillAmount_ = 1;
};

}  // namespace sl
