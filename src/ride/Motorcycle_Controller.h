#pragma once
// The player's motorbike: five bodies (frame, two forks, two wheels) with a jointed rider.
// Each frame it turns input into the six control flags, counts flips and the stunt score,
// leans the rider, sets the engine pitch and, on a crash request, lets the rider go as a
// ragdoll (Motorcycle_Controller.cpp). Each physics step it jumps, probes for ground, burns
// nitro, drives, brakes and turns the bike (MotorcycleDrive.cpp).
//
// The class-wide ride state the rider's trigger, the level controller, the checkpoints and
// the mines share is declared in state/RunState.h.
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/script/Registry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "state/RunState.h"

namespace sl {

class Motorcycle_Controller : public Behaviour, public Motorcycle_ControllerState {
  public:
    Ref<GameObject> nosFillImage;
    Ref<GameObject> Particle1;
    bool forMobile = false;
    bool is2D = false;
    bool usingAccelerometer = false;
    Ref<Transform> mobileButtons;
    Ref<Image> throttleTexture, brakeTexture, leftTexture, rightTexture;
    int fig = 10;
    int fig2 = 6;
    Ref<Rigidbody> body;
    Ref<Rigidbody> frontFork, rearFork, frontWheel, rearWheel;
    float speed = 60;
    float groundedWeightFactor = 20;
    float inAirRotationSpeed = 10;
    Ref<HingeJoint> leftHand, rightHand, leftFoot, rightFoot;
    Ref<ConfigurableJoint> hips;
    Vector3 leanBackwardTargetPosition;
    Vector3 leanForwardTargetPosition;
    float leanSpeed = 2.0f;
    Ref<ParticleSystem> dirt;
    Ref<Text> scoreText;
    Color scoreTextColor = Color::white();
    RaycastHit hit;
    bool onGround = false;
    bool inAir = false;
    Ref<AudioSource> audioSource;
    float pitch = 0;
    bool flip = false;
    bool accelerate = false;
    bool brake = false;
    bool left = false;
    bool right = false;
    bool leftORright = false;
    bool isJump = false;
    bool isAccBtn = false, isBrakeBtn = false, isLeftBtn = false, isRightBtn = false;
    bool isNos = false;
    int bFlipInOneGo = 0, fFlipInOneGo = 0;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void SetFalse() { isJump = false; }
    // The desktop key mirrors the on-screen jump button: through the level's button (and
    // its lock-out) when there is a level controller, straight onto `isJump` otherwise.
    void PressJump();
    // Held at the start while the level counts down: no body moves along the course and
    // neither drive nor jump acts, so the clock measures the whole ride. The bike may still
    // settle onto the ground under it.
    void HoldAtStart(bool hold);
    bool heldAtStart() const { return heldAtStart_; }

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<Motorcycle_Controller>& t);

    // The follow rig of the main camera that this bike's `is2D` picks (its target set).
    void SetCameraTarget(Transform* t) const;
    // The rotation about the world z axis of the frame, in [0, 360).
    float FrameAngle() const;

  private:
    void ReadInput();
    void CountFlips();
    void PlayFlipVoice();
    void ShowScore();
    void Crash();
    void RestartKeys();
    // The physics step's parts (MotorcycleDrive.cpp).
    void Jump();
    void StartHop();
    void EndHop();
    bool Probe(float length);
    void Nitro(float dt);
    void Rotate(float dt);
    bool heldAtStart_ = false;
    // A hop from level ground: the frame's cross drag, set aside until it lands.
    bool hopping_ = false, hopOffGround_ = false;
    float hopDrag_ = 0, hopFromY_ = 0, hopTime_ = 0;
    static Ref<Transform> lastMobileButtons_;
    static bool lastIs2D_;
    static Ref<GameObject> lastNosFillImage_;
};

}  // namespace sl
