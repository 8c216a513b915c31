/*
 * Fills one FrameData per Build call: screen size, sun and fog first, then the drawn poses of
 * moving bodies, a world pass per active camera, and the canvases. The poses come before the
 * cameras because the world passes are handed corrections_, and the canvases come last because
 * their result can empty the world lists again. Hash and WorldHash fold a finished frame into one
 * number, so two frames can be compared without keeping both.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Interpolation.h"
#include "platform/render/Lighting.h"
#include "platform/render/Screen.h"
#include "platform/render/WorldPass.h"

namespace sl {

namespace {

// Takes eight bytes at a time, then the rest singly: 20 bytes are two words and four bytes. memcpy
// reads a word from an address that may not be aligned for uint64_t. The shift folds high bits
// down, since a multiplication carries changes only upward. With n 0 the hash comes back
// unchanged.
uint64_t HashBytes(uint64_t h, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Hashes the elements' raw bytes, so T must have no padding, whose bytes could differ between
// equal values.
template <typename T>
uint64_t HashVec(uint64_t h, const std::vector<T>& v) {
    h = HashBytes(h, v.data(), v.size() * sizeof(T));
    return h ^ v.size();
}

}  // namespace

uint64_t FrameData::WorldHash() const {
    uint64_t h = 0x12345;
    h = HashBytes(h, &width, sizeof width);
    h = HashBytes(h, &height, sizeof height);
    for (auto& p : passes) {
        h = HashBytes(h, p.viewProj.m, sizeof p.viewProj.m);
        // One read covers background, skyTop, skyHorizon and skyBottom, which must stay next to
        // each other in CameraPass.
        h = HashBytes(h, &p.background, sizeof(Color) * 4);
        h = HashBytes(h, &p.clear, sizeof p.clear);
        h = HashBytes(h, p.sky, sizeof p.sky);
    }
    h = HashBytes(h, &lightDir, sizeof lightDir);
    h = HashBytes(h, &lightColor, sizeof lightColor);
    h = HashBytes(h, &fogColor, sizeof fogColor);
    h = HashBytes(h, &ambient, sizeof ambient);
    h = HashBytes(h, &fogStart, sizeof fogStart);
    h = HashBytes(h, &fogEnd, sizeof fogEnd);
    h ^= fog;
    h = HashVec(h, instances);
    for (auto& b : batches) {
        const Mesh* m = b.mesh.get();
        h = HashBytes(h, &m, sizeof m);
        h = HashBytes(h, b.texture.data(), b.texture.size());
        // Reads first and count together, as they lie side by side.
        h = HashBytes(h, &b.first, sizeof b.first * 2);
    }
    h = HashVec(h, quadVertices);
    for (auto& b : quadBatches) {
        h = HashBytes(h, b.texture.data(), b.texture.size());
        h = HashBytes(h, &b.first, sizeof b.first * 2);
    }
    return h;
}

uint64_t FrameData::Hash() const {
    uint64_t h = WorldHash();
    h = HashVec(h, uiVertices);
    h = HashVec(h, uiIndices);
    for (auto& b : uiBatches) {
        h = HashBytes(h, b.texture.data(), b.texture.size());
        h = HashBytes(h, &b.first, sizeof b.first * 2);
    }
    return h;
}

size_t FrameData::drawCalls() const {
    size_t n = batches.size() + quadBatches.size() + uiBatches.size();
    for (auto& p : passes)
        if (p.clear == int(CameraClearFlags::Skybox)) ++n;
    return n;
}

// Empties the lists and takes the screen size, the sun and the fog of this frame.
void FrameBuilder::BeginFrame(FrameData& f) {
    f.width = Screen::width();
    f.height = Screen::height();
    f.passes.clear();
    f.instances.clear();
    f.batches.clear();
    f.quadVertices.clear();
    f.quadIndices.clear();
    f.quadBatches.clear();
    f.uiVertices.clear();
    f.uiIndices.clear();
    f.uiBatches.clear();
    if (Light* sun = Light::sun()) {
        f.lightDir = sun->direction().normalized();
        f.lightColor = sun->color;
        f.lightColor.r *= sun->intensity;
        f.lightColor.g *= sun->intensity;
        f.lightColor.b *= sun->intensity;
    } else {
        f.lightDir = Vector3(0.35f, -1, 0.45f).normalized();
        f.lightColor = {0.9f, 0.88f, 0.82f, 1};
    }
    f.ambient = RenderSettings::ambientLight;
    f.fog = RenderSettings::fog;
    f.fogColor = RenderSettings::fogColor;
    f.fogStart = RenderSettings::fogStartDistance;
    // Keeps the end past the start, as fog is worked out by dividing by the distance between them:
    // start 40 and end 30 give 40.01.
    f.fogEnd = std::max(RenderSettings::fogEndDistance, RenderSettings::fogStartDistance + 0.01f);
}

// Bodies are drawn between their last two physics steps: per moved transform, the matrix
// that takes what it carries from its stepped pose to the drawn one.
void FrameBuilder::TakeDrawnPoses() {
    // Emptied before the early return, so without a source no old corrections remain.
    corrections_.clear();
    auto& src = RenderInterpolation::source();
    if (!src) return;
    static std::vector<InterpolatedPose> poses;
    poses.clear();
    src(Time::fixedAlpha, poses);
    for (auto& p : poses) {
        const Transform* t = p.transform;
        Matrix4x4 now = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
        Matrix4x4 then = Matrix4x4::TRS(p.position, p.rotation, Vector3::one());
        // Undoes the stepped pose, then applies the drawn one: a body stepped to x 2 and drawn at
        // 1.5, unturned, shifts what it carries by -0.5. Scale is left at one because it would
        // cancel out.
        corrections_[t] = then * now.Inverse();
    }
}

void FrameBuilder::Build(FrameData& f) {
    ++frame_;
    BeginFrame(f);
    TakeDrawnPoses();
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) BuildWorldPass(*c, corrections_, f);
    if (ui_.Build(f, textureSize, textureOpaque)) {
        // Under a picture that fills the screen: no world to draw (nor to tell frames apart by).
        f.passes.clear();
        f.instances.clear();
        f.batches.clear();
        f.quadVertices.clear();
        f.quadIndices.clear();
        f.quadBatches.clear();
    }
    if (frame_ % 600 == 0) Trim();
}

void FrameBuilder::Trim() {
    ui_.Trim();
}

}  // namespace sl
