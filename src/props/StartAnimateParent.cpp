/*
 * Offers two methods by name through the registry, one enabling a spin component and one putting a
 * sprite on a name tag. SetName and OnDisable are counterparts: the first activates the object
 * that holds _animation, the second deactivates it.
 */
#include "props/StartAnimateParent.h"

#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"
#include "platform/ui/Graphic.h"
#include "props/Rotators.h"

namespace sl {

void StartAnimateParent::EnableRampRotation() {
    Behaviour* spin = _ramp->GetComponent<rotateRamp>();
    // rotate is tried only when there is no rotateRamp; with neither, the call ends in
    // FailNullRef.
    if (!spin) spin = _ramp->GetComponent<rotate>();
    if (!spin) FailNullRef("rotateRamp on StartAnimateParent._ramp");
    spin->set_enabled(true);
}

void StartAnimateParent::SetName() {
    _animation->gameObject()->SetActive(true);
    bikeNameTag->sprite = bikeName;
}

void StartAnimateParent::OnDisable() {
    if (Animation* a = _animation.get()) a->gameObject()->SetActive(false);
}

void StartAnimateParent::Describe(TypeBuilder<StartAnimateParent>& t) {
    t.field("_ramp", &StartAnimateParent::_ramp)
        .field("bikeNameTag", &StartAnimateParent::bikeNameTag)
        .field("bikeName", &StartAnimateParent::bikeName)
        .field("_animation", &StartAnimateParent::_animation);
    t.method("EnableRampRotation", &StartAnimateParent::EnableRampRotation)
        .method("SetName", &StartAnimateParent::SetName);
}

}  // namespace sl
