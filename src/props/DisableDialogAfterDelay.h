#pragma once
// Closes its own dialog `delay` seconds after it opens (no delay: it stays).
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class DisableDialogAfterDelay : public Behaviour {
  public:
    float delay = 0;

    void OnEnable() override;
    static void Describe(TypeBuilder<DisableDialogAfterDelay>& t);

  private:
    Routine CloseLater(float seconds);
};

// A dust puff that switches itself off 0.6 s after it is switched on.
class DisbaleDirtParticleAfterDelay : public Behaviour {
  public:
    static constexpr float kDelay = 0.6f;

    void OnEnable() override;
    static void Describe(TypeBuilder<DisbaleDirtParticleAfterDelay>& t);

  private:
    Routine CloseLater();
};

}  // namespace sl
