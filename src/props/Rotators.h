#pragma once
// Decorations that turn by a fixed angle every frame (so faster at a higher frame rate):
// `rotate` about its own z axis, `rotateRamp` about its own y axis. `rotateFan` does nothing
// itself; the fans' push is the wheels' business.
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class rotate : public Behaviour {
  public:
    static constexpr float kDegreesPerFrame = 1.0f;
    void Update() override;
    static void Describe(TypeBuilder<rotate>& t);
};

class rotateRamp : public Behaviour {
  public:
    void Update() override;
    static void Describe(TypeBuilder<rotateRamp>& t);
};

class rotateFan : public Behaviour {
  public:
    static void Describe(TypeBuilder<rotateFan>& t);
};

}  // namespace sl
