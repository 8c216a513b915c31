#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the 3D view. Its units are those
// of `referenceResolution`, scaled to the screen: with `ScaleWithScreenSize` by the width
// ratio, the height ratio or a blend of the two (`matchWidthOrHeight`, 0 = width, 1 = height,
// blended in log space); with `ConstantPixelSize` by `constantScale`. Higher `sortingOrder`
// draws later and takes taps first.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/EnumCodec.h"
#include "platform/ui/RectTransform.h"

namespace sl {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
inline constexpr std::pair<CanvasScaleMode, const char*> kCanvasScaleModeNames[] = {
    {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
    {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
template <>
struct FieldCodec<CanvasScaleMode>
    : NamedEnumCodec<CanvasScaleMode, kCanvasScaleModeNames, std::size(kCanvasScaleModeNames)> {};

class Canvas : public Component {
  public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    float constantScale = 1;
    int sortingOrder = 0;

    float scaleFactor() const;  // screen pixels per canvas unit
    Rect rootRect() const;      // (0, 0, screen size in canvas units)
    bool isRootCanvas() const;  // no canvas above it
    uint64_t stamp() const;

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Canvas>& t);

    // Enabled root canvases in drawing order (sorting order, then the order they came in).
    static std::vector<Canvas*> RootCanvases();
};

// Fades a UI subtree and switches its taps off.
class CanvasGroup final : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Describe(TypeBuilder<CanvasGroup>& t);
    // The product of the groups above and on `go` (1 with none); false flags win.
    static float AlphaOf(const GameObject* go);
    static bool InteractableAt(const GameObject* go);
    static bool BlocksRaycastsAt(const GameObject* go);
};

}  // namespace sl
