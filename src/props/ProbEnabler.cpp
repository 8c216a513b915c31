/*
 * Starts a wait at each call and activates the prop when it ends; calls are not merged, so two
 * calls run two waits.
 */
#include "props/ProbEnabler.h"

#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

void ProbEnabler::EnableProb() {
    StartCoroutine(EnableAfterDelay());
}

Routine ProbEnabler::EnableAfterDelay() {
    co_await Wait(delay);
    probToEnable->SetActive(true);
}

void ProbEnabler::Describe(TypeBuilder<ProbEnabler>& t) {
    t.field("delay", &ProbEnabler::delay).field("probToEnable", &ProbEnabler::probToEnable);
    t.method("EnableProb", &ProbEnabler::EnableProb);
}

}  // namespace sl
