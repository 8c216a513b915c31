/*
 * Queues the delayed destruction of its own object each time the component is enabled.
 */
#include "gameplay/DeadTime.h"

#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

void DeadTime::OnEnable() {
    Object::Destroy(gameObject(), deadTime);
}

void DeadTime::Describe(TypeBuilder<DeadTime>& t) {
    t.field("deadTime", &DeadTime::deadTime);
}

}  // namespace sl
