/*
 * Nothing is cached: each call searches by tag, then for the component.
 */
#include "props/PropLevel.h"

#include "platform/core/GameObject.h"

namespace sl {

PropLevel* PropLevel::Current() {
    GameObject* scripts = GameObject::FindWithTag("scripts");
    return scripts ? scripts->GetComponent<PropLevel>() : nullptr;
}

}  // namespace sl
