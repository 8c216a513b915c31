#pragma once
// The hand-over from the intro cut-scene to the ride: at the end of the intro animation
// the follow camera takes over, the level controller starts the level, and a second later
// the camera settles at the bike's distance and height.
#include "platform/core/Behaviour.h"

namespace sl {

class SmoothFollow;
template <typename C>
class TypeBuilder;

class DisableCutSceneObject : public Behaviour {
  public:
    static constexpr float kHeightDamping = 3;
    static constexpr float kRotationDamping = 2;

    Ref<GameObject> cutSceneObject;
    Ref<GameObject> bikeCamera;
    Ref<SmoothFollow> cameraSmoothFollow;
    float bikeCameraDistance = 10;
    float bikeCameraHeight = 5;

    void DisableObject();
    void RePositionBikeCamera();
    Routine delay();

    static void Describe(TypeBuilder<DisableCutSceneObject>& t);
};

}  // namespace sl
