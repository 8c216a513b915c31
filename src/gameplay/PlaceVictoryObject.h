#pragma once
// Moves its object onto a placement point shortly after it is switched on (the victory
// rider at the finish).
#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"

namespace sl {

template <typename C>
class TypeBuilder;

class PlaceVictoryObject : public Behaviour {
  public:
    static constexpr float kDelay = 0.1f;  // real seconds
    Ref<Transform> posForRider;

    void OnEnable() override;
    static void Describe(TypeBuilder<PlaceVictoryObject>& t);

  private:
    Routine Place();
};

}  // namespace sl
