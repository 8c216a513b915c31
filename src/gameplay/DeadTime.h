#pragma once
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

// Removes its object a fixed time of game time after the object is switched on.
class DeadTime : public Behaviour {
  public:
    float deadTime = 1;

    void OnEnable() override;
    static void Describe(TypeBuilder<DeadTime>& t);
};

}  // namespace sl
