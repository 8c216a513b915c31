/*
 * Compares each frame's canvas data with a stored copy of the previous frame's to bound what has
 * to be redrawn. Changed first looks for differences that rule out a partial redraw, then gathers
 * the corners of altered triangles into a rectangle. Either way it stores the new frame, so each
 * call is measured against the one before.
 */
#include "platform/render/RedrawTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sl {

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, which costs only an extra redraw.
bool SameVertex(const UiVertex& a, const UiVertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBatches(const std::vector<QuadBatch>& a, const std::vector<QuadBatch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].texture != b[i].texture || a[i].additive != b[i].additive || a[i].first != b[i].first ||
            a[i].count != b[i].count)
            return false;
    return true;
}

}  // namespace

std::optional<PixelRect> RedrawTracker::Changed(const FrameData& f, uint64_t worldHash,
                                                const std::vector<uint32_t>& textures) {
    // Equal vertex counts and identical indices let the loop below use one index into both the old
    // and new vertices.
    bool whole = !valid_ || f.width != width_ || f.height != height_ || worldHash != world_ ||
                 f.uiVertices.size() != vertices_.size() || f.uiIndices != indices_ ||
                 !SameBatches(f.uiBatches, batches_) || textures != textures_;
    // Starts inverted, so an unchanged frame returns an empty rectangle, not nullopt.
    PixelRect r{f.width, f.height, 0, 0};
    if (!whole) {
        // A triangle with any corner changed is redrawn where it was and where it is now.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        auto cover = [&](const UiVertex& v) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        };
        for (size_t i = 0; i + 2 < f.uiIndices.size(); i += 3) {
            const uint32_t* t = &f.uiIndices[i];
            if (SameVertex(f.uiVertices[t[0]], vertices_[t[0]]) &&
                SameVertex(f.uiVertices[t[1]], vertices_[t[1]]) &&
                SameVertex(f.uiVertices[t[2]], vertices_[t[2]]))
                continue;
            for (int k = 0; k < 3; ++k) {
                cover(f.uiVertices[t[k]]);
                cover(vertices_[t[k]]);
            }
        }
        if (x1 >= x0) {
            // Whole pixels round it, one more each side for the edges' partly covered pixels.
            r.x0 = std::max(0, int(std::floor(x0)) - 1);
            r.y0 = std::max(0, int(std::floor(y0)) - 1);
            // The upper bounds are exclusive: x1 = 20.2 gives 22, so column 21 is the last
            // redrawn.
            r.x1 = std::min(f.width, int(std::ceil(x1)) + 1);
            r.y1 = std::min(f.height, int(std::ceil(y1)) + 1);
        }
    }
    valid_ = true;
    width_ = f.width;
    height_ = f.height;
    world_ = worldHash;
    vertices_ = f.uiVertices;
    indices_ = f.uiIndices;
    batches_ = f.uiBatches;
    textures_ = textures;
    if (whole) return std::nullopt;
    return r;
}

}  // namespace sl
