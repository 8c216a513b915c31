/*
 * Reacts to the player's collider by playing a clip on the parent, where the Animation is looked
 * for, not on the trigger itself.
 */
#include "props/AnimationTriggers.h"

#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/script/Registry.h"

namespace sl {

void AnimationTriggers::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    Transform* parent = transform()->parent();
    // A missing parent and a parent without an Animation end in the same failure below.
    Animation* anim = parent ? parent->gameObject()->GetComponent<Animation>() : nullptr;
    if (!anim) FailNullRef("Animation on the parent of AnimationTriggers");
    anim->Play("RampDownAnim");
}

void AnimationTriggers::Describe(TypeBuilder<AnimationTriggers>&) {}

}  // namespace sl
