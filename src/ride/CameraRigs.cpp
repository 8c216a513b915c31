/*
 * Moves the ride's cameras and lets trigger volumes retune the 3D one. The follow rigs read their
 * target each frame and write their own transform; the 3D rig does so in LateUpdate, the 2D ones
 * in Update. The two volumes never move a camera: on contact with a "Player" collider they change
 * a SmoothFollow's damping or distance, which its next LateUpdate picks up. The drag rig needs no
 * target and turns its object from touch input alone.
 */
#include "ride/CameraRigs.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DrawnPose.h"
#include "platform/render/Camera.h"
#include "ride/RideLevel.h"
#include "state/Accessibility.h"

namespace sl {

void SmoothFollow::LateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    float dt = Time::deltaTime;
    Vector3 targetPos = DrawnPosition(*t);  // the view moves with the bike as it is drawn
    float wantedHeight = targetPos.y + height;
    Transform* me = transform();
    // Each frame closes a share of the remaining gap: with damping 3 and a 1/60 s frame, 0.05 of
    // it.
    float yaw = Mathf::LerpAngle(me->eulerAngles().y, kYaw, rotationDamping * dt);
    float y = Mathf::Lerp(me->position().y, wantedHeight, heightDamping * dt);
    // Backs off along the yaw in the horizontal plane. At yaw 36 and distance 10 the camera stands
    // about 5.9 lower in x and 8.1 lower in z than the target; the damped height then replaces y.
    Vector3 pos = targetPos - Quaternion::Euler(0, yaw, 0) * Vector3::forward() * distance;
    pos.y = y;
    me->set_position(pos);
    me->LookAt(targetPos);
}

void CameraFollow2D::Update() {
    Vector3 p = DrawnPosition(*target);
    cam->set_position({p.x, p.y, cam->position().z});
}

Ref<SmoothCamera2D> SmoothCamera2D::instance;

void SmoothCamera2D::Start() {
    instance = this;
    transform()->SetParent(nullptr, true);
    calm = access::On(access::kReducedMotion);
}

void SmoothCamera2D::Update() {
    Transform* t = target.get();
    if (!t) return;
    Camera& camera = *Ref<Camera>(GetComponent<Camera>());
    Vector3 p = camera.ViewportToWorldPoint({x, y, z});
    Vector3 here = transform()->position();
    // Shifting the rig by the gap between the target and the world point now at viewport (x, y, z)
    // brings the target to that point.
    Vector3 destination = here + (t->position() - p);
    float dt = Time::deltaTime;
    float across = calm ? calmDampTime : dampTime;
    float up = calm ? calmVerticalDampTime : dampTime;
    Vector3 next{Mathf::SmoothDamp(here.x, destination.x, velocity.x, across, dt),
                 Mathf::SmoothDamp(here.y, destination.y, velocity.y, up, dt),
                 Mathf::SmoothDamp(here.z, destination.z, velocity.z, dampTime, dt)};
    if (calm) {
        // The lag of the slower smoothing, held so the target never nears the view's edges.
        Vector3 span = camera.ViewportToWorldPoint({1, 1, z}) - camera.ViewportToWorldPoint({0, 0, z});
        // The target shows at `at` + lag / extent of the view, so lo and hi are the lags that put
        // it on the margins. With at 0.3, margin 0.15 and extent 20 they are -3 and 11; a lag of
        // 14 is cut to 11, which shows the target at 0.85.
        auto hold = [&](float& pos, float from, float dest, float& vel, float at, float extent) {
            float lo = (calmMargin - at) * extent, hi = (1 - calmMargin - at) * extent;
            float lag = dest - pos;  // how far the target is from where the rig wants it
            if (extent <= 0 || lo > hi || (lag >= lo && lag <= hi)) return;
            pos = dest - std::clamp(lag, lo, hi);
            // SmoothDamp carries this velocity into the next frame, so it must match the corrected
            // step; the floor on dt avoids dividing by zero.
            vel = (pos - from) / std::max(dt, 1e-4f);
        };
        hold(next.x, here.x, destination.x, velocity.x, x, std::fabs(span.x));
        hold(next.y, here.y, destination.y, velocity.y, y, std::fabs(span.y));
    }
    transform()->set_position(next);
}

void SmoothCamera2D::DumpState(Value& out) const {
    out["calm"] = calm;
}

void CameraTriggerHandler::OnTriggerEnter(Collider* other) {
    if (!other->gameObject()->CompareTag("Player")) return;
    bikeCameraSmoothFllow->heightDamping = impactHeightDamp;
    bikeCameraSmoothFllow->rotationDamping = impactRotDamp;
}

void CameraDistanceSet::OnTriggerEnter(Collider* other) {
    if (!other->gameObject()->CompareTag("Player")) return;
    Debug::Log("exit card");
    RideLevel* level = RideLevel::Current();
    if (!level) return;
    GameObject& cam = level->ObjectOf(LevelObject::mainCamera);
    // Distance is not damped, so the view closes in at the next LateUpdate.
    Ref<SmoothFollow>(cam.GetComponent<SmoothFollow>())->distance = kDistance;
}

void GyroController::Update() {
    if (Input::touchCount() == 1) {
        Touch touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Moved) dragYawDegrees += touch.deltaPosition.x * DRAG_RATE;
    }
    // Replaces the whole local rotation, so a tilt set elsewhere is lost. A 100 pixel drag to the
    // right gives -20 degrees.
    transform()->set_localRotation(Quaternion::AngleAxis(-dragYawDegrees, Vector3::up()));
}

}  // namespace sl
