#pragma once
// Lowers a ramp: when the bike (a collider tagged exactly "Player") enters, the parent
// object plays "RampDownAnim".
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class AnimationTriggers : public Behaviour {
  public:
    void OnTriggerEnter(Collider* other) override;
    static void Describe(TypeBuilder<AnimationTriggers>& t);
};

}  // namespace sl
