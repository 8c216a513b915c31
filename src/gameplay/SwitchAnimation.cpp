/*
 * Cross-fades the Animation on its own object to one fixed clip when called, and reports a null
 * reference if the object has no Animation.
 */
#include "gameplay/SwitchAnimation.h"

#include "platform/anim/Animation.h"
#include "platform/script/Registry.h"

namespace sl {

void SwitchAnimation::ChangeAnimation() {
    Animation* a = GetComponent<Animation>();
    if (!a) FailNullRef("Animation on the SwitchAnimation object");
    a->CrossFade("DoubleCoinsAnimaiton");
}

void SwitchAnimation::Describe(TypeBuilder<SwitchAnimation>& t) {
    t.method("ChangeAnimation", &SwitchAnimation::ChangeAnimation);
}

}  // namespace sl
