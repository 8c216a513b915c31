/*
 * Draws a new number at each enable and hands it to the Animator as its "RandomId" parameter; an
 * object without an Animator fails.
 */
#include "props/RandomAnimation.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/script/Registry.h"

namespace sl {

void RandomAnimation::OnEnable() {
    randomId = Random::Range(1, 3);  // 1 or 2
    Animator* animator = GetComponent<Animator>();
    if (!animator) FailNullRef("Animator on the RandomAnimation object");
    animator->SetInteger("RandomId", randomId);
}

void RandomAnimation::Describe(TypeBuilder<RandomAnimation>&) {}

}  // namespace sl
