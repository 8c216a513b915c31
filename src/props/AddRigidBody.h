#pragma once
// Collapsing props: when the bike (a collider tagged exactly "Player") enters, every prop
// of the list gets a physics body and falls; the trigger's own box goes 0.1 s later.
#include <vector>

#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class AddRigidBody : public Behaviour {
  public:
    static constexpr float kColliderLinger = 0.1f;
    std::vector<Ref<GameObject>> probs;

    void OnTriggerEnter(Collider* other) override;
    static void Describe(TypeBuilder<AddRigidBody>& t);
};

}  // namespace sl
