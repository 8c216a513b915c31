#pragma once
// The 3D pass of a frame, one per active camera: the sky's gradient, the visible mesh
// renderers in instanced batches (solid ones grouped by mesh, texture and shader; see-through
// ones far to near), then particles and 3D labels as textured quads, far to near.
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/render/FrameData.h"

namespace sl {

class Camera;

// Per transform, the correction that moves what it carries from its stepped pose to the pose
// drawn this frame (between the last two physics steps).
using PoseCorrections = std::unordered_map<const void*, Matrix4x4>;

void BuildWorldPass(const Camera& cam, const PoseCorrections& corrections, FrameData& f);

}  // namespace sl
