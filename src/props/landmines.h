#pragma once
// A mine: any collider whose tag contains "Player" sets it off. The bike crashes, the
// explosion (first child) shows, the mine's body (second child, if any) goes a moment
// later, the level fails and the explosion sound plays. It has no memory: each entry sets
// it off again (the level controller keeps a second failure of the run from counting).
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class landmines : public Behaviour {
  public:
    static constexpr float kBodyLinger = 0.25f;
    static constexpr float kFailDelay = 1.0f;

    void OnTriggerEnter(Collider* other) override;
    static void Describe(TypeBuilder<landmines>& t);
};

}  // namespace sl
