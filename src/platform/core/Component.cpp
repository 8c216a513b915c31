/*
 * Answers a component's questions through its owning object, which must be set before the
 * transform, tag and name calls, and turns changes of the enabled flag into hooks.
 */
#include "platform/core/Component.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

Transform* Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(const std::string& t) const {
    return gameObject_->CompareTag(t);
}
const std::string& Component::name() const {
    return gameObject_->name();
}
void Component::DumpState(Value&) const {}

const std::string& Component::typeName() const {
    static const std::string unknown = "Component";
    return typeInfo_ ? typeInfo_->name : unknown;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && IsAlive();
}

void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // The flag is kept even when no hook may run yet, because the object is inactive or Awake is
    // still to come.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (e) {
        gameObject_->ActivateComponent(this);
    } else if (enabledState_) {
        // Cleared before the hook, so code run from OnDisable already finds it delivered.
        enabledState_ = false;
        Engine::SafeCall(this, "OnDisable", [this] { OnDisable(); });
    }
}

}  // namespace sl
