#pragma once
// A body the physics moves. Its shape is made of the colliders on its object and on
// children that have no body of their own. Units: world units, kilograms, seconds;
// angular velocities in radians per second.
//
// Forces follow ForceMode:
//   Force           continuous, over the next step: dv = F / m * dt
//   Acceleration    continuous, ignoring mass:      dv = a * dt
//   Impulse         at once:                        dv = J / m
//   VelocityChange  at once, ignoring mass:         dv = v
// and the same for torques with the inertia tensor in place of the mass, so an angular
// impulse J has the effect of a torque J / dt held for one step.
//
// Moving the object's transform from a script teleports the body before the next step
// (a kinematic body too: no velocity is derived from it); MovePosition / MoveRotation move
// a kinematic body through the next step, so it pushes what it meets. Constraints and
// freezing act on world axes. Bad values (NaN, infinite, non-positive mass) are refused
// with a log line naming the object; the old value stays.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class btRigidBody;

namespace sl {

template <typename C>
class TypeBuilder;

namespace physics {
struct BodyRec;
class PhysicsWorld;
}  // namespace physics

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags, as scenes write them (a number, or a list of these names).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) | int(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) & int(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return RigidbodyConstraints(~int(a) & int(RigidbodyConstraints::FreezeAll));
}
constexpr bool Any(RigidbodyConstraints a) {
    return int(a) != 0;
}

// Where a body's object stood after a physics step.
struct Pose {
    Vector3 position;
    Quaternion rotation;
};

class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float m);
    float drag() const { return drag_; }
    void set_drag(float d);
    float angularDrag() const { return angularDrag_; }
    void set_angularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void set_useGravity(bool g);
    bool isKinematic() const { return isKinematic_; }
    void set_isKinematic(bool k);
    RigidbodyConstraints constraints() const { return constraints_; }
    void set_constraints(RigidbodyConstraints c);
    // Stops the physics rotating the body at all, on top of the constraints: unfreezing gives
    // back the rotation the constraints allow (a wheel kept in the x-y plane stays there).
    bool freezeRotation() const { return freezeRotation_; }
    void set_freezeRotation(bool f);
    // The spin rate cap in rad/s (7 by default, as scripts tuned for such engines expect).
    // Applied at the start of each step, after that step's impulses: the solver never turns
    // a driven wheel faster than its cap.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void set_maxAngularVelocity(float w);

    Vector3 velocity() const;
    void set_velocity(Vector3 v);
    Vector3 angularVelocity() const;
    void set_angularVelocity(Vector3 w);
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    // Relative to the object's origin, in its rotated (unscaled) frame. Unless set, the
    // volume-weighted centre of the body's solid colliders.
    Vector3 centerOfMass() const;
    void set_centerOfMass(Vector3 c);
    bool automaticCenterOfMass() const { return automaticCenterOfMass_; }
    void set_automaticCenterOfMass(bool a);
    void ResetCenterOfMass() { set_automaticCenterOfMass(true); }
    Vector3 worldCenterOfMass() const;
    // Principal moments in the body frame. Unless set, from the mass spread over the solid
    // colliders' shapes; a body tuned to turn slower or faster than its shapes say sets it.
    Vector3 inertiaTensor() const;
    void set_inertiaTensor(Vector3 i);
    bool automaticInertiaTensor() const { return automaticInertiaTensor_; }
    void set_automaticInertiaTensor(bool a);
    // Continuous collision: a body that moves more than half its size in one step is swept
    // along its path, so a fast one cannot pass into or through thin ground (a wheel landing
    // hard). Costs a shape cast in such steps only.
    bool continuousCollision() const { return continuousCollision_; }
    void set_continuousCollision(bool c);
    // Drag across the body's length: the velocity at `crossDragPoint` (a point of the body,
    // in its own space) off `crossDragAxis` (a direction in its own space) loses
    // crossDrag * dt of itself each step, pushed there. With the point behind the centre of
    // mass a long body turns that axis to face its path, as a dart does; along the axis it
    // flies freely. Like a fin it stalls: past `crossDragStall` degrees between the axis and
    // the motion there the drag fades, gone at 1.5 times that angle (180, the default, never
    // stalls). Zero drag (the default) is off.
    float crossDrag() const { return crossDrag_; }
    void set_crossDrag(float d);
    Vector3 crossDragPoint() const { return crossDragPoint_; }
    void set_crossDragPoint(Vector3 p) { crossDragPoint_ = p; }
    float crossDragStall() const { return crossDragStall_; }
    void set_crossDragStall(float degrees);
    Vector3 crossDragAxis() const { return crossDragAxis_; }
    void set_crossDragAxis(Vector3 a);

    // The body's object pose. Setting it teleports the body and its object now.
    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

    void WakeUp();
    void Sleep();
    bool IsSleeping() const;

    // For drawing between physics steps: the object's pose after the step before last and
    // after the last one; InterpolatedPose blends them (alpha 0..1, e.g. Time::fixedAlpha).
    Pose previousPose() const;
    Pose currentPose() const;
    Pose InterpolatedPose(float alpha) const;

    void OnEnable() override;
    void OnDisable() override;
    void DumpState(Value& out) const override;

    // Tools and benchmarks only: the library's body (null while the body is not in a world).
    btRigidBody* bulletBody() const;

    static void Describe(TypeBuilder<Rigidbody>& t);

  private:
    friend class physics::PhysicsWorld;
    bool Check(bool ok, const char* field, const std::string& value, const char* rule) const;
    physics::BodyRec* rec_ = nullptr;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float maxAngularVelocity_ = 7;
    bool freezeRotation_ = false;
    bool automaticCenterOfMass_ = true;
    Vector3 centerOfMass_{};
    bool automaticInertiaTensor_ = true;
    Vector3 inertiaTensor_{};
    bool continuousCollision_ = false;
    float crossDrag_ = 0;
    Vector3 crossDragPoint_{};
    Vector3 crossDragAxis_{1, 0, 0};
    float crossDragStall_ = 180;
    // Held while the body is out of the world.
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
};

}  // namespace sl
