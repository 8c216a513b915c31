#pragma once
// A keyframed clip: curves that move, turn, scale, switch on and off and colour an object
// and its children, and events that call a named method at a time. Clips are written in
// scene files (inline) or in clip files under content/ that several objects share:
//
//   {"name": "pop", "wrapMode": "Once",          // Once | Loop | PingPong | ClampForever
//    "curves": [{"path": "Star", "property": "scale", "keys": [[0, 1, 1, 1], [0.2, 1.4, 1.4, 1]]},
//               {"property": "position.y", "keys": [[0, 0], [1, 40]], "interpolation": "smooth"},
//               {"path": "Glow", "property": "active", "keys": [[0, false], [0.5, true]]}],
//    "events": [{"time": 0.5, "method": "SetName", "arg": "go"}]}
//
// Properties: "position", "rotation" (Euler degrees, so spins may pass 360), "scale",
// "color" (a UI graphic, a 3D label or a renderer's material), "alpha", "fill" (an image's
// fill amount), "active"; one component with ".x" ".y" ".z" or ".r" ".g" ".b" ".a".
// Key times are seconds; "length" defaults to the last key or event.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/script/FieldCodec.h"
#include "platform/ui/EnumCodec.h"

namespace sl {

enum class WrapMode { Once, Loop, PingPong, ClampForever };
inline constexpr std::pair<WrapMode, const char*> kWrapModeNames[] = {
    {WrapMode::Once, "Once"},
    {WrapMode::Loop, "Loop"},
    {WrapMode::PingPong, "PingPong"},
    {WrapMode::ClampForever, "ClampForever"}};
template <>
struct FieldCodec<WrapMode> : NamedEnumCodec<WrapMode, kWrapModeNames, std::size(kWrapModeNames)> {};

// One animated number of an object.
enum class Channel {
    PosX,
    PosY,
    PosZ,
    RotX,
    RotY,
    RotZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    ColR,
    ColG,
    ColB,
    ColA,
    Fill,
    Active,
    Count
};

struct AnimationCurve {
    enum class Interp { Linear, Smooth, Step };
    std::string path;               // "" is the animated object itself
    std::vector<Channel> channels;  // one per value of a key
    Interp interp = Interp::Linear;
    std::vector<float> times;
    std::vector<float> values;  // times.size() * channels.size()
    // Values at time t into out[0..channels.size()).
    void Evaluate(float t, float* out) const;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
    Value arg;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;
    std::string file;  // the clip file it came from, if any
    Value source;      // as written, for copies

    // Parses a clip; false with a message naming the curve or event that is wrong.
    static bool Parse(const Value& v, AnimationClip& out, std::string& error);
    // A clip file's clip, parsed once and shared ("anim/pop.json").
    static std::shared_ptr<const AnimationClip> LoadFile(const std::string& path, std::string& error);
};

// The clips a component holds, written inline or as clip file paths.
struct ClipList {
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    const AnimationClip* Find(const std::string& name) const;
};

template <>
struct FieldCodec<ClipList> {
    static bool Read(const Value& v, ClipList& out, LoadContext& ctx, std::string& err);
    static Value Write(const ClipList& c, const SaveContext& ctx);
};

}  // namespace sl
