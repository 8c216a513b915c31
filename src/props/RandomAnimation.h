#pragma once
// Picks one of two idle animations when switched on: the animator's integer "RandomId"
// becomes 1 or 2.
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class RandomAnimation : public Behaviour {
  public:
    void OnEnable() override;
    int value() const { return randomId; }
    static void Describe(TypeBuilder<RandomAnimation>& t);

  private:
    int randomId = 0;
};

}  // namespace sl
