#pragma once
// Where a transform is seen this frame. Physics moves bodies in fixed steps, and drawing shows
// each body between its last two poses, Time::fixedAlpha of the way (render/Interpolation.h);
// whatever hangs below a body is seen moved with it. Cameras that follow a body follow this
// pose, so the view and the body it watches move together at any frame rate. Only drawing and
// cameras read it: physics and the game's scripts go on with the stepped poses.
#include "platform/core/Math.h"

namespace sl {

class Transform;

// The world position of `t` as drawn: moved with the nearest body at or above it.
Vector3 DrawnPosition(const Transform& t);

}  // namespace sl
