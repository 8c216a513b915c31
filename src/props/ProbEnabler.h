#pragma once
// Makes a prop appear a moment after the rider passes its trigger (the rider's body
// trigger calls EnableProb on a "probTriggers" object).
#include "platform/core/Behaviour.h"
#include "ride/RideLevel.h"

namespace sl {

template <typename C>
class TypeBuilder;

class ProbEnabler : public Behaviour, public RideProp {
  public:
    float delay = 0;
    Ref<GameObject> probToEnable;

    void EnableProb() override;
    static void Describe(TypeBuilder<ProbEnabler>& t);

  private:
    Routine EnableAfterDelay();
};

}  // namespace sl
