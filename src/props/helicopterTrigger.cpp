/*
 * Answers the entry of a tagged collider by enabling the helicopter's animation, which is
 * required, and its sound, which is optional. It keeps no record of having fired.
 */
#include "props/helicopterTrigger.h"

#include "platform/anim/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/script/Registry.h"

namespace sl {

void helicopterTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("BikeBody")) return;
    Animation* anim = heliCopter->GetComponent<Animation>();
    if (!anim) FailNullRef("Animation on helicopterTrigger.heliCopter");
    anim->set_enabled(true);
    if (AudioSource* sound = heliCopter->GetComponent<AudioSource>()) sound->set_enabled(true);
    // Activated last, so the components are already enabled when the object becomes active.
    if (!heliCopter->activeSelf()) heliCopter->SetActive(true);
}

void helicopterTrigger::Describe(TypeBuilder<helicopterTrigger>& t) {
    t.field("heliCopter", &helicopterTrigger::heliCopter);
}

}  // namespace sl
