#pragma once
// What the world pass and the UI pass share when they fill a frame: colours packed for the
// vertex lists, and the quad batches cut wherever the texture changes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/FrameData.h"

namespace sl {

inline uint32_t Pack(Color c) {
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// Adds `count` indices from `firstIndex` to the last batch when it draws the same way and
// ends where they start (and is not before `minFirst`), else starts a new batch.
inline void AddToBatches(std::vector<QuadBatch>& batches, const std::string& tex, bool additive,
                         uint32_t firstIndex, uint32_t count, uint32_t minFirst) {
    if (!batches.empty() && batches.size() > minFirst && batches.back().texture == tex &&
        batches.back().additive == additive && batches.back().first + batches.back().count == firstIndex) {
        batches.back().count += count;
        return;
    }
    batches.push_back({tex, additive, firstIndex, count});
}

}  // namespace sl
