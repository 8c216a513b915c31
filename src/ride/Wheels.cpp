/*
 * Reacts to what the bike's wheels touch: fan zones, pipes, stars, loose ground, breakable bridges
 * and dirt. In Wheels the trigger callbacks set per-wheel fan flags, and FixedUpdate turns them
 * into pushes on the bike's body while they stay up. Ground and bridge pieces are released by
 * coroutines after a delay, so contact only starts the countdown. Stars write to the shared
 * GamePlayDesignState and BodyTrigger totals, behind a check that the pickup is not taken yet.
 */
#include "ride/Wheels.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "ride/BodyTrigger.h"
#include "ride/CameraRigs.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideLevel.h"
#include "ride/RideRules.h"
#include "state/RunState.h"

namespace sl {

namespace {

// The wheel is known by its object's exact name, so renaming it in the scene stops pipes from
// being restored and bridges from falling.
bool IsRearWheel(const Component& c) {
    return c.gameObject()->name() == "rear wheel";
}

}  // namespace

// ---- Wheels ----

Motorcycle_Controller& Wheels::Controller() const {
    // The controller must sit on the wheel's direct parent; one higher up is not found.
    Transform* parent = transform()->parent();
    Motorcycle_Controller* mc =
        parent ? parent->gameObject()->GetComponent<Motorcycle_Controller>() : nullptr;
    if (!mc) FailNullRef("Motorcycle_Controller");
    return *mc;
}

void Wheels::FixedUpdate() {
    if (!isFanOn && !isFanOn2) return;
    Motorcycle_Controller& mc = Controller();
    // Every wheel in a zone pushes on its own, so two wheels in one zone push twice.
    if (isFanOn) mc.body->AddForce({mc.accelerate ? 0.1f : 0.0f, 1.0f, 0}, ForceMode::Impulse);
    // An impulse is not scaled by the time step, so the push per second grows with the physics
    // rate: at 100 steps a second this one adds up to -1000 along x.
    if (isFanOn2) mc.body->AddForce({-10.0f, 0, 0}, ForceMode::Impulse);
}

void Wheels::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || !c.gameObject->CompareTag("Ground")) return;
    if (Rigidbody* rb = c.gameObject->GetComponent<Rigidbody>()) StartCoroutine(ReleaseGround(rb));
}

Routine Wheels::ReleaseGround(Ref<Rigidbody> piece) {
    co_await Wait(kFallDelay);
    // Zero drag and no constraints let gravity and contacts move the piece freely; its removal
    // then runs on a delay of its own.
    piece->set_drag(0);
    piece->set_angularDrag(0);
    piece->set_constraints(RigidbodyConstraints::None);
    Object::Destroy(piece->gameObject(), kFallenLifetime);
}

void Wheels::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    const std::string& tag = go->tag();
    if (tag == "pipe") ride::SetMaterial(*go, pipeTranMat);
    if (tag == "fan") {
        isFanOn = true;
        Debug::Log("sadncjka");
    }
    if (tag == "fan2") {
        isFanOn2 = true;
        Debug::Log("sadncjka");
    }
    int star = ride::StarIndex(tag);
    if (star >= 0 && !ride::PickupTaken(*go)) Pickup(*go, star);
}

// The checks for missing scene objects come before the star is marked and counted, so a pickup
// that fails there changes no totals. Its position is read before Destroy is requested.
void Wheels::Pickup(GameObject& star, int index) {
    GameObject* sources = GameObject::Find("AudioSources");
    Transform* first = sources ? sources->transform()->GetChild(0) : nullptr;
    if (!first) FailNullRef("AudioSources");
    Ref<AudioSource>(first->gameObject()->GetComponent<AudioSource>())->Play();
    GameObject* smoke = GameObject::Find("CoinSmoke");
    if (!smoke) FailNullRef("CoinSmoke");
    smoke->transform()->set_position(star.transform()->position());
    ride::PlayParticles(*smoke);
    GamePlayDesignState::isStar[index] = true;
    if (index < 2) Debug::Log(GamePlayDesignState::isStar[index] ? "True" : "False");
    Object::Destroy(&star);
    BodyTrigger::Star += 1;
}

void Wheels::OnTriggerExit(Collider* other) {
    GameObject* go = other->gameObject();
    const std::string& tag = go->tag();
    // Either wheel turns a pipe see-through; only the rear one, leaving last, restores it.
    if (tag == "pipe" && IsRearWheel(*this)) ride::SetMaterial(*go, pipeOrigMat);
    // The flags are this wheel's own, so the other wheel goes on pushing while it is still inside.
    if (tag == "fan") isFanOn = false;
    if (tag == "fan2") isFanOn2 = false;
}

void Wheels::Describe(TypeBuilder<Wheels>& t) {
    t.field("pipeOrigMat", &Wheels::pipeOrigMat)
        .field("pipeTranMat", &Wheels::pipeTranMat)
        .field("isFanOn", &Wheels::isFanOn)
        .field("isFanOn2", &Wheels::isFanOn2);
}

// ---- WheelsTriggers ----

void WheelsTriggers::OnCollisionEnter(const Collision& c) {
    GameObject* go = c.gameObject;
    if (!go) return;
    if (go->CompareTag("pipe")) {
        ride::SetMaterial(*go, pipeTranMat);
        return;
    }
    if (go->CompareTag("bridge break") && IsRearWheel(*this)) {
        Rigidbody* rb = go->GetComponent<Rigidbody>();
        if (!rb) FailNullRef("bridge break Rigidbody");
        StartCoroutine(ReleaseBridge(rb));
        // In a bare ride the bridge still falls and only the camera change is left out.
        if (RideLevel* level = RideLevel::Current()) {
            GameObject& cam = level->ObjectOf(LevelObject::mainCamera);
            Ref<SmoothFollow>(cam.GetComponent<SmoothFollow>())->distance = kBridgeCameraDistance;
        }
    }
}

Routine WheelsTriggers::ReleaseBridge(Ref<Rigidbody> bridge) {
    co_await Wait(kBridgeDelay);
    // A kinematic body is not moved by gravity or contacts, so the bridge holds until this line.
    bridge->set_isKinematic(false);
}

void WheelsTriggers::OnTriggerExit(Collider* other) {
    GameObject* go = other->gameObject();
    if (go->CompareTag("pipe") && IsRearWheel(*this)) ride::SetMaterial(*go, pipeOrigMat);
}

void WheelsTriggers::Describe(TypeBuilder<WheelsTriggers>& t) {
    t.field("pipeOrigMat", &WheelsTriggers::pipeOrigMat).field("pipeTranMat", &WheelsTriggers::pipeTranMat);
}

// ---- BikeTrailDustHandler ----

void BikeTrailDustHandler::OnCollisionEnter(const Collision& c) {
    // The tag is read from the parent, so surface pieces must be grouped under an object that
    // carries "Dirt"; a touched object without a parent fails.
    Transform* parent = c.gameObject ? c.gameObject->transform()->parent() : nullptr;
    if (!parent) FailNullRef("parent of the touched object");
    // This handler changes the dust only when a collision begins, so the last surface's setting
    // stays while the bike is in the air.
    dustParticle->SetActive(parent->gameObject()->CompareTag("Dirt"));
}

}  // namespace sl
