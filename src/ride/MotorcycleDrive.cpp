// The bike controller's physics step: jump, ground probes, nitro, throttle, brake and the
// rotation torques. The bike is driven only by spinning the rear wheel, braked by freezing
// its rotation and turned by torques on the frame.
#include <cmath>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideFx.h"
#include "ride/RideRules.h"

namespace sl {

void Motorcycle_Controller::FixedUpdate() {
    float dt = Time::fixedDeltaTime;
    if (hopping_) {
        hopTime_ += dt;
        hopOffGround_ = hopOffGround_ || inAir;
        bool down = hopOffGround_ && !inAir;
        bool below = !isJump && body->position().y < hopFromY_;
        if (down || below || hopTime_ > ride::kHopLongest) EndHop();
    }
    if (heldAtStart_)
        isJump = false;  // a jump pressed in the countdown is dropped, not kept for GO
    else
        Jump();
    // The long probe decides `onGround` alone while the bike is out of the player's hands.
    onGround = Probe(ride::kLongProbe) && hit.collider->CompareTag("Ground");
    if (!isControllable) {
        if (ParticleSystem* d = dirt.get()) d->Stop();
        return;
    }
    if (!heldAtStart_) {
        Nitro(dt);
        if (accelerate) {
            rearWheel->set_freezeRotation(false);
            rearWheel->AddTorque({0, 0, -speed * dt}, ForceMode::Impulse);
        }
        // After throttle and nitro, so the brake locks the wheel whatever else is held.
        rearWheel->set_freezeRotation(brake);
        Rotate(dt);
    }
    if (Probe(ride::kShortProbe)) {
        onGround = hit.collider->CompareTag("Ground");
        inAir = false;
    } else {
        onGround = false;
        inAir = true;
    }
}

void Motorcycle_Controller::Jump() {
    if (!isJump) return;  // Space comes in through the same request (PressJump)
    if (!hopping_ && !inAir && std::fabs(Mathf::DeltaAngle(0, FrameAngle())) < ride::kHopLevelAngle)
        StartHop();
    body->AddForce({accelerate ? ride::kJumpForwardImpulse : 0.0f, ride::kJumpImpulse, 0},
                   ForceMode::Impulse);
    Invoke("SetFalse", ride::kJumpClearDelay);
}

// On the flat the hop's path climbs and falls about the frame's level attitude, and the
// frame's cross drag, which turns a flight off a lip into its path, would lift the nose by
// the landing, the more the faster the bike goes. A hop from level ground leaves it aside.
void Motorcycle_Controller::StartHop() {
    hopping_ = true;
    hopOffGround_ = false;
    hopTime_ = 0;
    hopFromY_ = body->position().y;
    hopDrag_ = body->crossDrag();
    body->set_crossDrag(0);
}

void Motorcycle_Controller::EndHop() {
    hopping_ = false;
    body->set_crossDrag(hopDrag_);
}

bool Motorcycle_Controller::Probe(float length) {
    Vector3 down = -body->transform()->up();
    hit = RaycastHit{};
    return Physics::Raycast(rearWheel->position(), down, hit, length, Physics::DefaultRaycastLayers);
}

void Motorcycle_Controller::Nitro(float dt) {
    if (isNos) {
        NOS = ride::kNitroPower;
        rearWheel->set_maxAngularVelocity(NOS);
        rearWheel->set_freezeRotation(false);
        rearWheel->AddTorque({0, 0, -NOS * dt}, ForceMode::Impulse);
        Particle1->SetActive(true);
        Image& gauge = *Ref<Image>(nosFillImage->GetComponent<Image>());
        gauge.set_fillAmount(gauge.fillAmount() - dt / ride::kNitroGaugeSeconds);
        if (gauge.fillAmount() <= 0) {
            isNos = false;
            rearWheel->set_maxAngularVelocity(speed);
        }
        return;
    }
    Transform* flame = body->transform()->GetChild(1);
    if (!flame) FailNullRef("frame child 1");
    ride::StopParticles(*flame->gameObject());
    Particle1->SetActive(false);
    NOS = 1;
}

void Motorcycle_Controller::Rotate(float dt) {
    ride::RotationInput in;
    in.usingAccelerometer = usingAccelerometer;
    in.forMobile = forMobile;
    in.acceleration = Input::acceleration();
    in.left = left;
    in.right = right;
    in.accelerate = accelerate;
    in.inAir = inAir;
    in.dt = dt;
    in.groundedWeightFactor = groundedWeightFactor;
    in.inAirRotationSpeed = inAirRotationSpeed;
    in.fig = fig;
    in.fig2 = fig2;
    ride::RotationOutput out = ride::RotationTorque(in);
    if (out.torqueZ != 0) body->AddTorque({0, 0, out.torqueZ}, ForceMode::Force);
    if (out.rearWheelImpulseZ != 0) rearWheel->AddTorque({0, 0, out.rearWheelImpulseZ}, ForceMode::Impulse);
    if (out.frontWheelImpulseZ != 0)
        frontWheel->AddTorque({0, 0, out.frontWheelImpulseZ}, ForceMode::Impulse);
}

}  // namespace sl
