#pragma once
// Smooth motion at any frame rate: physics moves bodies in fixed steps, and drawing shows
// each body between its last two poses, Time::fixedAlpha of the way. The physics system
// installs a source that, asked with the alpha, lists the world pose to draw for each body's
// Transform; whatever hangs below that Transform is drawn moved with it. Without a source
// (headless, or before physics exists) everything is drawn where it is.
#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace sl {

class Transform;

struct InterpolatedPose {
    const Transform* transform;
    Vector3 position;     // world
    Quaternion rotation;  // world
};

class RenderInterpolation {
  public:
    using Source = std::function<void(float alpha, std::vector<InterpolatedPose>& out)>;
    static void SetSource(Source s);
    static const Source& source();
};

}  // namespace sl
