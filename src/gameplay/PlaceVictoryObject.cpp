/*
 * Each time it is enabled, a coroutine waits briefly in real time, so even at time scale 0, then
 * copies the target's position; rotation stays unchanged.
 */
#include "gameplay/PlaceVictoryObject.h"

#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/script/Registry.h"

namespace sl {

void PlaceVictoryObject::OnEnable() {
    StartCoroutine(Place());
}

Routine PlaceVictoryObject::Place() {
    co_await WaitRealtime(kDelay);
    // Logs the height before the move.
    Log::Infof("Placed..{}", transform()->position().y);
    transform()->set_position(posForRider->position());
}

void PlaceVictoryObject::Describe(TypeBuilder<PlaceVictoryObject>& t) {
    t.field("posForRider", &PlaceVictoryObject::posForRider);
}

}  // namespace sl
