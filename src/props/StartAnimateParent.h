#pragma once
// Animation events of a showcase: start the turntable's auto-rotation, show the bike's
// name tag; switched off, it hides the animated object again.
#include "platform/core/Behaviour.h"
#include "platform/ui/Sprite.h"

namespace sl {

class Animation;
class Image;
template <typename C>
class TypeBuilder;

class StartAnimateParent : public Behaviour {
  public:
    Ref<GameObject> _ramp;  // carries a rotateRamp (or rotate)
    Ref<Image> bikeNameTag;
    Sprite bikeName;
    Ref<Animation> _animation;

    void EnableRampRotation();
    void SetName();
    void OnDisable() override;
    static void Describe(TypeBuilder<StartAnimateParent>& t);
};

}  // namespace sl
