#pragma once
// Puts one of its children (a rider model) on a placement point and lets it go.
#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"

namespace sl {

template <typename C>
class TypeBuilder;

class EnableRandomChild : public Behaviour {
  public:
    int randomId = 0;
    Ref<Transform> posForRider;

    void EnableRandomRider();
    static void Describe(TypeBuilder<EnableRandomChild>& t);
};

}  // namespace sl
