/*
 * Shows the child numbered randomId at the placement point, turned to a fixed heading, and
 * detaches it; the index is used as set, with no random draw here.
 */
#include "props/EnableRandomChild.h"

#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

void EnableRandomChild::EnableRandomRider() {
    Transform* t = transform();
    // With three children, 0 to 2 pass, while -1 and 3 fail here before the list is indexed.
    if (randomId < 0 || randomId >= t->childCount()) FailNullRef("EnableRandomChild: no child randomId");
    GameObject& rider = *t->children()[size_t(randomId)]->gameObject();
    rider.SetActive(true);
    rider.transform()->set_position(posForRider->position());
    rider.transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    rider.transform()->SetParent(nullptr, true);
}

void EnableRandomChild::Describe(TypeBuilder<EnableRandomChild>& t) {
    t.field("randomId", &EnableRandomChild::randomId).field("posForRider", &EnableRandomChild::posForRider);
    t.method("EnableRandomRider", &EnableRandomChild::EnableRandomRider);
}

}  // namespace sl
