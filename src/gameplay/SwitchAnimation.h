#pragma once
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

// Switches its object's animation to the double-coins attention clip.
class SwitchAnimation : public Behaviour {
  public:
    void ChangeAnimation();
    static void Describe(TypeBuilder<SwitchAnimation>& t);
};

}  // namespace sl
