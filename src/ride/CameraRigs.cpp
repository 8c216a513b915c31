#include "ride/CameraRigs.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DrawnPose.h"
#include "platform/render/Camera.h"
#include "ride/RideLevel.h"

namespace sl {

void SmoothFollow::LateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    float dt = Time::deltaTime;
    Vector3 targetPos = DrawnPosition(*t);  // the view moves with the bike as it is drawn
    float wantedHeight = targetPos.y + height;
    Transform* me = transform();
    float yaw = Mathf::LerpAngle(me->eulerAngles().y, kYaw, rotationDamping * dt);
    float y = Mathf::Lerp(me->position().y, wantedHeight, heightDamping * dt);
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
}

void SmoothCamera2D::Update() {
    Transform* t = target.get();
    if (!t) return;
    Camera& camera = *Ref<Camera>(GetComponent<Camera>());
    Vector3 p = camera.ViewportToWorldPoint({x, y, z});
    Vector3 here = transform()->position();
    Vector3 destination = here + (t->position() - p);
    float dt = Time::deltaTime;
    transform()->set_position({Mathf::SmoothDamp(here.x, destination.x, velocity.x, dampTime, dt),
                               Mathf::SmoothDamp(here.y, destination.y, velocity.y, dampTime, dt),
                               Mathf::SmoothDamp(here.z, destination.z, velocity.z, dampTime, dt)});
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
    Ref<SmoothFollow>(cam.GetComponent<SmoothFollow>())->distance = kDistance;
}

void GyroController::Update() {
    if (Input::touchCount() == 1) {
        Touch touch = Input::GetTouch(0);
        if (touch.phase == TouchPhase::Moved) dragYawDegrees += touch.deltaPosition.x * DRAG_RATE;
    }
    transform()->set_localRotation(Quaternion::AngleAxis(-dragYawDegrees, Vector3::up()));
}

}  // namespace sl
