/*
 * Passes control from the cut-scene to the ride in timed steps. DisableObject turns the follow
 * camera on and stops the animation; RePositionBikeCamera, invoked 0.001 s later, tells the level
 * controller and starts the delay coroutine, which sets the camera's final values after one more
 * second.
 */
#include "props/DisableCutSceneObject.h"

#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"
#include "props/PropLevel.h"
#include "ride/CameraRigs.h"

namespace sl {

void DisableCutSceneObject::DisableObject() {
    cameraSmoothFollow->set_enabled(true);
    if (Animation* a = GetComponent<Animation>()) a->Stop();
    // The string matches the name registered in Describe; rename both together.
    Invoke("RePositionBikeCamera", 0.001f);
}

void DisableCutSceneObject::RePositionBikeCamera() {
    PropLevel* level = PropLevel::Current();
    if (!level) FailNullRef("GamePlayDesign.instance");
    level->ResetPlayCutscene();
    StartCoroutine(delay());
}

Routine DisableCutSceneObject::delay() {
    co_await Wait(1.0f);
    // The camera is dereferenced only after the wait, so it must still exist a second later; until
    // then this class leaves its distance, height and damping alone.
    SmoothFollow& follow = *cameraSmoothFollow;
    follow.height = bikeCameraHeight;
    follow.distance = bikeCameraDistance;
    follow.heightDamping = kHeightDamping;
    follow.rotationDamping = kRotationDamping;
}

void DisableCutSceneObject::Describe(TypeBuilder<DisableCutSceneObject>& t) {
    t.field("cutSceneObject", &DisableCutSceneObject::cutSceneObject)
        .field("bikeCamera", &DisableCutSceneObject::bikeCamera)
        .field("cameraSmoothFollow", &DisableCutSceneObject::cameraSmoothFollow)
        .field("bikeCameraDistance", &DisableCutSceneObject::bikeCameraDistance)
        .field("bikeCameraHeight", &DisableCutSceneObject::bikeCameraHeight);
    t.method("DisableObject", &DisableCutSceneObject::DisableObject)
        .method("RePositionBikeCamera", &DisableCutSceneObject::RePositionBikeCamera);
}

}  // namespace sl
