#pragma once
// Text on a canvas (`Text`) and in the 3D world (`TextMesh`, a label that faces along its
// object's forward axis). Fonts are the DejaVu family, drawn by SDL2_ttf at the screen's
// pixel size, so text stays sharp at any window size. Rich text understands <b>, </b>,
// <color=#rrggbb[aa]> and </color>.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace sl {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
inline constexpr std::pair<TextAnchor, const char*> kTextAnchorNames[] = {
    {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
    {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
    {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
    {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
    {TextAnchor::LowerRight, "LowerRight"}};
template <>
struct FieldCodec<TextAnchor> : NamedEnumCodec<TextAnchor, kTextAnchorNames, std::size(kTextAnchorNames)> {};

enum class FontStyle { Normal, Bold };
inline constexpr std::pair<FontStyle, const char*> kFontStyleNames[] = {{FontStyle::Normal, "Normal"},
                                                                        {FontStyle::Bold, "Bold"}};
template <>
struct FieldCodec<FontStyle> : NamedEnumCodec<FontStyle, kFontStyleNames, std::size(kFontStyleNames)> {};

// 0 left / bottom, 0.5 centre, 1 right / top.
inline float AnchorX(TextAnchor a) {
    return float(int(a) % 3) * 0.5f;
}
inline float AnchorY(TextAnchor a) {
    return 1.0f - float(int(a) / 3) * 0.5f;
}

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 24;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // break lines at the rectangle's width
    float lineSpacing = 1;
    bool richText = true;
    Color outlineColor = Color::clear();  // drawn around the letters when not clear
    float outlineWidth = 1.5f;            // canvas units

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<Text>& t);

    // Every canvas label is drawn this much larger (a player's larger-text setting), each as far
    // as its box allows; 1 draws them as authored. Held in 1..2.
    static float sizeScale();
    static void set_sizeScale(float scale);
};

class TextMesh : public Component {
  public:
    std::string text;
    float characterSize = 1;  // world height of a line
    int fontSize = 128;       // the largest pixel size letters are drawn at (they follow the screen size)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    Color color = Color::white();

    void OnEnable() override;
    void OnDisable() override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<TextMesh>& t);
    static const std::vector<TextMesh*>& All();  // enabled labels
};

}  // namespace sl
