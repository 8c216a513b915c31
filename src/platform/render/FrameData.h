#pragma once
// What a frame draws, gathered on the CPU (FrameBuilder) and handed to the renderer: per
// camera pass its batches of mesh instances and world-space quads, and the canvases' vertices.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace sl {

struct MeshInstance {
    float model[16];
    float normal[9];  // inverse transpose of the model's 3x3, for lighting
    float color[4];
};

struct MeshBatch {
    std::shared_ptr<const Mesh> mesh;
    std::string texture;  // "" none
    bool unlit = false;
    bool transparent = false;
    Vector2 tiling{1, 1};
    uint32_t first = 0, count = 0;  // instances
};

// Particles and 3D text: world-space quads.
struct SpriteVertex {
    float x, y, z, u, v;
    uint32_t rgba;
};

struct QuadBatch {
    std::string texture;  // "#atlas", "#particle" or a content path
    bool additive = false;
    uint32_t first = 0, count = 0;  // indices
};

struct UiVertex {
    float x, y, u, v;
    uint32_t rgba;
    float lx, ly, hx, hy, radius;  // rounded corners: position from the centre, half size, radius (pixels)
};

// The sky as a grid of coloured points over the screen (x, y in clip space, r, g, b): its
// gradient is worked out per point here, not per pixel, which software renderers thank us for.
constexpr int kSkyColumns = 3, kSkyRows = 25;
struct SkyPoint {
    float x, y, r, g, b;
};

struct CameraPass {
    Matrix4x4 viewProj;
    Vector3 position;
    int clear = 0;  // CameraClearFlags
    Color background;
    Color skyTop, skyHorizon, skyBottom;
    Matrix4x4 invViewProj;
    SkyPoint sky[kSkyColumns * kSkyRows];
    uint32_t firstBatch = 0, batchCount = 0;  // opaque then transparent
    uint32_t firstQuadBatch = 0, quadBatchCount = 0;
};

struct FrameData {
    int width = 0, height = 0;
    Vector3 lightDir{0.3f, -1, 0.4f};
    Color lightColor{1, 1, 1, 1};
    Color ambient;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 1;
    std::vector<CameraPass> passes;
    std::vector<MeshInstance> instances;
    std::vector<MeshBatch> batches;
    std::vector<SpriteVertex> quadVertices;
    std::vector<uint32_t> quadIndices;
    std::vector<QuadBatch> quadBatches;
    std::vector<UiVertex> uiVertices;
    std::vector<uint32_t> uiIndices;
    std::vector<QuadBatch> uiBatches;
    // What the frame would show, to skip drawing a frame equal to the last one.
    uint64_t Hash() const;
    // The same for what the camera passes draw (all but the canvases).
    uint64_t WorldHash() const;
    size_t drawCalls() const;
};

}  // namespace sl
