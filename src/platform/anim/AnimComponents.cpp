// The component types of this folder that scene files may name.
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/script/Registry.h"

namespace sl {

void RegisterAnimComponents() {
    Registry::Register<Animation>("Animation");
    Registry::Register<Animator>("Animator");
}

}  // namespace sl
