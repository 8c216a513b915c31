#pragma once
// Gathers what a frame draws, on the CPU, without touching OpenGL: per camera the visible
// renderers grouped into instanced batches (same mesh, texture and shader: one draw), the
// see-through ones sorted far to near, particles and 3D labels as textured quads, and every
// canvas as one vertex list cut into batches by texture. The renderer uploads and draws it;
// the benchmark times it apart from the drawing. FrameData is what it fills.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/render/FrameData.h"
#include "platform/render/UiPass.h"

namespace sl {

// One frame's gathering: the light, fog and drawn poses of the frame, then the world pass
// of each active camera (WorldPass.h) and the UI pass over them (UiPass.h).
class FrameBuilder {
  public:
    // The pixel size of a texture (for images that keep their aspect); {0, 0} when unknown.
    std::function<Vector2(const std::string&)> textureSize;
    // Whether every pixel of a texture is opaque (a full-screen one hides the world).
    std::function<bool(const std::string&)> textureOpaque;
    void Build(FrameData& out);
    // Forgets cached text layouts of widgets that no longer exist.
    void Trim();

  private:
    void BeginFrame(FrameData& f);
    void TakeDrawnPoses();
    uint64_t frame_ = 0;
    std::unordered_map<const void*, Matrix4x4> corrections_;
    UiPass ui_;
};

}  // namespace sl
