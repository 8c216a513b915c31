/*
 * Gives scripts their timed sequences and delayed calls by passing them to the current scheduler
 * with the script as owner, so stopping and cancelling reach only its own. SendMessage skips the
 * scheduler and calls a registered method directly.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/script/Registry.h"

namespace sl {

// The scheduler is given owners as raw pointers, so it must be told before this one dangles.
Behaviour::~Behaviour() {
    Scheduler::Current().ForgetOwner(this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        // As the engine we model: an inactive object cannot run sequences.
        Log::Errorf("{}.{}: a timed sequence cannot start while the object is inactive",
                    gameObject() ? gameObject()->name() : "?", typeName());
        // The empty handle has id 0 and tests false; the routine's unstarted frame is destroyed
        // with the parameter.
        return {};
    }
    return Coroutine{Scheduler::Current().Start(this, std::move(routine))};
}

void Behaviour::StopCoroutine(const Coroutine& c) {
    if (c.id) Scheduler::Current().Stop(c.id);
}
void Behaviour::StopAllCoroutines() {
    Scheduler::Current().StopAll(this);
}
int Behaviour::RunningCoroutines() const {
    return Scheduler::Current().CountFor(this);
}

void Behaviour::Invoke(const std::string& method, float delay) {
    // The -1 marks a single call, as InvokeRepeating never passes a rate below 0. A negative delay
    // counts as none.
    Scheduler::Current().Invoke(this, method, Time::timeAsDouble + std::max(0.0f, delay), -1);
}
void Behaviour::InvokeRepeating(const std::string& method, float delay, float rate) {
    Scheduler::Current().Invoke(this, method, Time::timeAsDouble + std::max(0.0f, delay),
                                std::max(0.0f, rate));
}
void Behaviour::CancelInvoke() {
    // A null name means every method; the overload below narrows it to one.
    Scheduler::Current().CancelInvoke(this, nullptr);
}
void Behaviour::CancelInvoke(const std::string& method) {
    Scheduler::Current().CancelInvoke(this, &method);
}
bool Behaviour::IsInvoking(const std::string& method) const {
    return Scheduler::Current().IsInvoking(this, method);
}

bool Behaviour::SendMessage(const std::string& method) {
    const TypeInfo* info = typeInfo();
    const MethodInfo* m = info ? info->findMethod(method) : nullptr;
    if (!m) return false;
    // True only says the method was found, not how the call went.
    Engine::SafeCall(this, method.c_str(), [&] { m->call(this, Value{}); });
    return true;
}

}  // namespace sl
