#include "platform/physics/DrawnPose.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace sl {

Vector3 DrawnPosition(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent()) {
        const Rigidbody* rb = p->gameObject()->GetComponent<Rigidbody>();
        if (!rb || !rb->isActiveAndEnabled()) continue;
        Pose now = rb->currentPose();
        // Moved by a script since the last step: it is where it was put.
        if (p->position() != now.position || p->rotation() != now.rotation) return t.position();
        Pose drawn = rb->InterpolatedPose(Time::fixedAlpha);
        Vector3 local = now.rotation.Inverse() * (t.position() - now.position);
        return drawn.position + drawn.rotation * local;
    }
    return t.position();
}

}  // namespace sl
