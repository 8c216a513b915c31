/*
 * Turns the garage's bike and chooses which one is seen. With no finger down ObjectRotate adds its
 * spin to the present rotation each frame; a moving finger instead changes the kept angle `x` and
 * sets the rotation from it outright. GUIManager keeps an index into `bikes`, wraps it at both
 * ends and hands it to SetBike.
 */
#include "menus/GarageDisplay.h"

#include "menus/MenuUtil.h"
#include "platform/core/Settle.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/script/Registry.h"

namespace sl {

namespace {
// How far a pointer movement turns the bike.
constexpr float kDragSpeed = -250.0f;
// Together the two factors give -1.75 degrees for each unit of the axis, so the bike turns against
// the sign of the movement.
constexpr float kDragScale = 0.007f;

float ClampAngle(float a, float lo, float hi) {
    // One turn is taken off or added before the limits apply: 370 becomes 10.
    if (a < -360) a += 360;
    if (a > 360) a -= 360;
    return a < lo ? lo : a > hi ? hi : a;
}
}  // namespace

void ObjectRotate::Update() {
    if (Input::touchCount() == 0) {
        if (Settle::settled()) return;  // the menu has come to rest
        transform()->Rotate(Vector3(0, speed * Time::deltaTime, 0));
        return;
    }
    // A finger that rests holds the bike still: neither the drag nor the spin runs.
    if (Input::GetTouch(0).phase != TouchPhase::Moved) return;
    x += Input::GetAxis("Mouse X") * kDragSpeed * kDragScale;
    x = ClampAngle(x, xMinLimit, xMaxLimit);
    transform()->set_rotation(Quaternion::Euler(Vector3(0, x, 0)));
}

void ObjectRotate::rotateRight() {
    speed = -speed;
}

void ObjectRotate::rotateLeft() {}

void ObjectRotate::Describe(TypeBuilder<ObjectRotate>& t) {
    t.field("speed", &ObjectRotate::speed)
        .field("xMinLimit", &ObjectRotate::xMinLimit)
        .field("xMaxLimit", &ObjectRotate::xMaxLimit)
        .field("x", &ObjectRotate::x);
    t.method("rotateRight", &ObjectRotate::rotateRight).method("rotateLeft", &ObjectRotate::rotateLeft);
}

void GUIManager::Start() {
    SetBike(curBikeNo_);
}

void GUIManager::Update() {
    int n = int(bikes.size());
    if (Input::GetKeyDown(KeyCode::RightArrow)) {
        if (++curBikeNo_ >= n) curBikeNo_ = 0;
        SetBike(curBikeNo_);
    }
    if (Input::GetKeyDown(KeyCode::LeftArrow)) {
        if (--curBikeNo_ < 0) curBikeNo_ = n - 1;
        SetBike(curBikeNo_);
    }
}

void GUIManager::SetBike(int n) {
    // All go off first, so exactly one is left showing whichever was on before.
    for (auto& b : bikes) b->SetActive(false);
    menus::At(bikes, n).SetActive(true);
}

void GUIManager::Describe(TypeBuilder<GUIManager>& t) {
    t.field("bikes", &GUIManager::bikes).field("curBikeNo", &GUIManager::curBikeNo_);
    t.method("SetBike", &GUIManager::SetBike);
}

}  // namespace sl
