/*
 * Gives the listed props physics bodies when the player's collider enters, then retires the
 * trigger's box.
 */
#include "props/AddRigidBody.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/script/Registry.h"

namespace sl {

void AddRigidBody::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    // Empty references and props that already have a body are skipped, so entering again before
    // the box is gone adds nothing twice.
    for (auto& prob : probs)
        if (prob && !prob->GetComponent<Rigidbody>()) prob->AddComponent<Rigidbody>();
    if (BoxCollider* box = GetComponent<BoxCollider>()) Object::Destroy(box, kColliderLinger);
}

void AddRigidBody::Describe(TypeBuilder<AddRigidBody>& t) {
    t.field("probs", &AddRigidBody::probs);
}

}  // namespace sl
