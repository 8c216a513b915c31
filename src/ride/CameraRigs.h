#pragma once
// The cameras that watch the ride: the 3D follow rig on the gameplay camera, the 2D copy
// of the target's x and y, and the drag-to-turn rig of the garage-style views.
#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"
#include "platform/script/Registry.h"

namespace sl {

// Trails its target from a fixed compass direction, at a set distance and height.
class SmoothFollow : public Behaviour {
  public:
    static constexpr float kYaw = 36.0f;  // the side-on view, whatever way the target faces

    Ref<Transform> target;
    float distance = 10;
    float height = 5;
    float heightDamping = 2;
    float rotationDamping = 3;

    void LateUpdate() override;

    static void Describe(TypeBuilder<SmoothFollow>& t) {
        t.field("target", &SmoothFollow::target)
            .field("distance", &SmoothFollow::distance)
            .field("height", &SmoothFollow::height)
            .field("heightDamping", &SmoothFollow::heightDamping)
            .field("rotationDamping", &SmoothFollow::rotationDamping);
    }
};

// Copies the target's x and y and keeps its own depth.
class CameraFollow2D : public Behaviour {
  public:
    Ref<Transform> target;
    Ref<Transform> cam;

    void Start() override { cam = transform(); }
    void Update() override;

    static void Describe(TypeBuilder<CameraFollow2D>& t) {
        t.field("target", &CameraFollow2D::target).field("cam", &CameraFollow2D::cam);
    }
};

// A damped 2D follow that keeps its target at a chosen point of the view.
class SmoothCamera2D : public Behaviour {
  public:
    static Ref<SmoothCamera2D> instance;
    float dampTime = 0.15f;
    Vector3 velocity;
    Ref<Transform> target;
    float x = 0, y = 0;
    float z = 0.5f;
    // With the player's reduced-motion switch on (read when the rig starts): slower smoothing,
    // longer still up and down, so bumps and landings no longer bob the view; the target is
    // kept at least `calmMargin` of the view from its edges however far the smoothing lags.
    float calmDampTime = 0.16f;
    float calmVerticalDampTime = 0.35f;
    float calmMargin = 0.15f;
    bool calm = false;

    void Start() override;
    void Update() override;

    static void Describe(TypeBuilder<SmoothCamera2D>& t) {
        t.field("dampTime", &SmoothCamera2D::dampTime)
            .field("velocity", &SmoothCamera2D::velocity)
            .field("target", &SmoothCamera2D::target)
            .field("x", &SmoothCamera2D::x)
            .field("y", &SmoothCamera2D::y)
            .field("z", &SmoothCamera2D::z)
            .field("calmDampTime", &SmoothCamera2D::calmDampTime)
            .field("calmVerticalDampTime", &SmoothCamera2D::calmVerticalDampTime)
            .field("calmMargin", &SmoothCamera2D::calmMargin);
    }
    void DumpState(Value& out) const override;
};

// A level's volume that retunes the 3D rig's damping while the bike passes; nothing sets
// it back during the level.
class CameraTriggerHandler : public Behaviour {
  public:
    Ref<SmoothFollow> bikeCameraSmoothFllow;
    float impactHeightDamp = 0;
    float impactRotDamp = 0;

    void OnTriggerEnter(Collider* other) override;

    static void Describe(TypeBuilder<CameraTriggerHandler>& t) {
        t.field("bikeCameraSmoothFllow", &CameraTriggerHandler::bikeCameraSmoothFllow)
            .field("impactHeightDamp", &CameraTriggerHandler::impactHeightDamp)
            .field("impactRotDamp", &CameraTriggerHandler::impactRotDamp);
    }
};

// A level's volume that brings the 3D rig in close.
class CameraDistanceSet : public Behaviour {
  public:
    static constexpr float kDistance = 7.0f;
    void OnTriggerEnter(Collider* other) override;
};

// Turns its object about the vertical axis as one finger drags across the screen.
class GyroController : public Behaviour {
  public:
    static constexpr float DRAG_RATE = 0.2f;  // degrees per pixel
    float dragYawDegrees = 0;

    void Update() override;

    static void Describe(TypeBuilder<GyroController>& t) {
        t.field("dragYawDegrees", &GyroController::dragYawDegrees);
    }
};

}  // namespace sl
