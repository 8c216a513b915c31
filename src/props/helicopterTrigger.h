#pragma once
// Starts the level's helicopter when the rider's body (tag "BikeBody") passes.
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class helicopterTrigger : public Behaviour {
  public:
    Ref<GameObject> heliCopter;  // with an animation, optionally a sound

    void OnTriggerEnter(Collider* other) override;
    static void Describe(TypeBuilder<helicopterTrigger>& t);
};

}  // namespace sl
