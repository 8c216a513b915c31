/*
 * Timers that start whenever their object is enabled and switch that object off when the wait
 * ends; one takes its time from a field, the other from a constant.
 */
#include "props/DisableDialogAfterDelay.h"

#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

void DisableDialogAfterDelay::OnEnable() {
    // A negative delay counts as none. The value is copied into the coroutine, so changing the
    // field later does not alter a wait already running.
    if (delay > 0) StartCoroutine(CloseLater(delay));
}

Routine DisableDialogAfterDelay::CloseLater(float seconds) {
    co_await Wait(seconds);
    gameObject()->SetActive(false);
}

void DisableDialogAfterDelay::Describe(TypeBuilder<DisableDialogAfterDelay>& t) {
    t.field("delay", &DisableDialogAfterDelay::delay);
}

void DisbaleDirtParticleAfterDelay::OnEnable() {
    StartCoroutine(CloseLater());
}

Routine DisbaleDirtParticleAfterDelay::CloseLater() {
    co_await Wait(kDelay);
    gameObject()->SetActive(false);
}

void DisbaleDirtParticleAfterDelay::Describe(TypeBuilder<DisbaleDirtParticleAfterDelay>&) {}

}  // namespace sl
