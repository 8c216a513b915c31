#pragma once
// How a surface looks: a colour, an optional texture (a picture under content/), see-through
// or not, lit by the sun or flat; or, with the "Sky" shader, the sky's gradient. Written
// inline in a scene or in a material file that many objects share:
//
//   "material": {"color": "#c8a064", "texture": "sprites/dirt.png", "tiling": [0.5, 0.5]}
//   "material": "materials/signal_green.json"
//   sky: {"shader": "Sky", "skyTop": "#3a6fb0", "skyHorizon": "#cfe3f0", "skyBottom": "#8a9aa0"}
//
// A renderer's `material()` is its own copy (made on first use), so recolouring one object
// leaves the others alone; `sharedMaterial` is the shared one, swapped by assignment.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/script/FieldCodec.h"
#include "platform/ui/EnumCodec.h"

namespace sl {

enum class ShaderKind { Lit, Unlit, Sky };
inline constexpr std::pair<ShaderKind, const char*> kShaderKindNames[] = {
    {ShaderKind::Lit, "Lit"}, {ShaderKind::Unlit, "Unlit"}, {ShaderKind::Sky, "Sky"}};
template <>
struct FieldCodec<ShaderKind> : NamedEnumCodec<ShaderKind, kShaderKindNames, std::size(kShaderKindNames)> {};

struct Material {
    std::string name;
    ShaderKind shader = ShaderKind::Lit;
    Color color = Color::white();
    std::string texture;  // path under content/ ("#checker": a built-in test pattern); empty: plain colour
    Vector2 tiling{1, 1};
    bool transparent = false;  // blended by the colour's alpha, drawn after the solid ones
    Color skyTop{0.23f, 0.45f, 0.75f, 1}, skyHorizon{0.82f, 0.89f, 0.94f, 1},
        skyBottom{0.55f, 0.6f, 0.62f, 1};
    std::string file;  // the material file it came from

    // Reads the keys of a material object over the current values.
    static bool Parse(const Value& v, Material& out, std::string& error);
    Value ToValue() const;
    // A material file's material, loaded once and shared.
    static std::shared_ptr<Material> LoadFile(const std::string& path, std::string& error);
};

template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static bool Read(const Value& v, std::shared_ptr<Material>& out, LoadContext& ctx, std::string& err);
    static Value Write(const std::shared_ptr<Material>& m, const SaveContext&);
};

}  // namespace sl
