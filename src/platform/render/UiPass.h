#pragma once
// The UI pass of a frame: every root canvas, depth first, its images (whole, cut by a linear
// fill or swept by a radial one, with rounded corners) and texts (outlined when asked) as one
// vertex list, cut into batches where the texture changes. Text layouts are kept from frame
// to frame while the text and its look stay the same.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/FrameData.h"

namespace sl {

class GameObject;
class Image;
class Text;
class RectTransform;
struct UiSink;

class UiPass {
  public:
    // The pixel size of a texture (for images that keep their aspect); {0, 0} when unknown.
    using TextureSize = std::function<Vector2(const std::string&)>;
    // Whether every pixel of a texture is opaque; unset: none is taken to be.
    using TextureOpaque = std::function<bool(const std::string&)>;
    // True when an opaque picture over the whole screen hides the world (and what was
    // before it, which is left out).
    bool Build(FrameData& f, const TextureSize& textureSize, const TextureOpaque& opaque = {});
    // Forgets cached text layouts of widgets that were not drawn lately.
    void Trim();

  private:
    void Visit(const GameObject& go, float canvasScale, UiSink& sink, const TextureSize& textureSize);
    void AddText(const Text& text, const RectTransform& rt, Color col, float canvasScale, UiSink& sink);
    struct CachedText {
        uint64_t key = 0;
        uint64_t frame = 0;
        std::vector<TextQuad> quads, outlines;
    };
    // The layout of a text, cached; one drawn above `fitDownTo` pixels that overflows its box
    // is set smaller, down to that size at most.
    const CachedText* TextFor(uint64_t id, uint64_t key, const TextLayoutParams& p, int fitDownTo);
    std::unordered_map<uint64_t, CachedText> texts_;
    uint64_t frame_ = 0;
};

}  // namespace sl
