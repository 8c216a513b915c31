#pragma once
// Joints hold this object's Rigidbody to another body (`connectedBody`) or, without one,
// to the world. `anchor` and `axis` are in this object's local space; the connected side
// is taken from where the two bodies stand when the joint is first made (unless
// `autoConfigureConnectedAnchor` is off, then `connectedAnchor` in the connected object's
// local space). Destroying or disabling a joint frees the bodies at once. A joint whose
// load exceeds `breakForce` (or `breakTorque`) breaks: it is removed and its component
// destroyed at the end of the frame, with a log line. Connected bodies do not collide
// with each other unless `enableCollision`.
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class btTypedConstraint;

namespace sl {

class Rigidbody;
template <typename C>
class TypeBuilder;

namespace physics {
struct JointRec;
class PhysicsWorld;
}  // namespace physics

// Degrees.
struct JointLimits {
    float min = 0;
    float max = 0;
};

// A spring pulling towards the target, and a damper on the motion.
struct JointDrive {
    float positionSpring = 0;
    float positionDamper = 0;
    // Off: the solver softens a spring faster than a quarter of the step's rate, and a damper
    // that would stop the lighter body in one step, as Bullet does for safety (a 3 kg fork
    // gets no more than ~1700 N/m). On: both act as set; stable while the spring's
    // frequency stays well under the step rate.
    bool fullStrength = false;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };

class Joint : public Component {
  public:
    ~Joint() override;

    Rigidbody* connectedBody() const;
    void set_connectedBody(Rigidbody* rb);
    Vector3 anchor() const { return anchor_; }
    void set_anchor(Vector3 a);
    Vector3 axis() const { return axis_; }
    void set_axis(Vector3 a);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void set_autoConfigureConnectedAnchor(bool a);
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void set_connectedAnchor(Vector3 a);
    float breakForce() const { return breakForce_; }
    void set_breakForce(float f);
    float breakTorque() const { return breakTorque_; }
    void set_breakTorque(float t);
    bool enableCollision() const { return enableCollision_; }
    void set_enableCollision(bool e);
    // Solver iterations for this joint alone (0: the world's). Wheel hinges hold best with more.
    int solverIterations() const { return solverIterations_; }
    void set_solverIterations(int n);

    // True while the joint holds its bodies in the world.
    bool isConnected() const;

    void OnEnable() override;
    void OnDisable() override;

    // Tools and benchmarks only.
    btTypedConstraint* bulletConstraint() const;

    static void Describe(TypeBuilder<Joint>& t);

  protected:
    Joint() = default;
    // The joint is rebuilt before the next step; resetFrame also takes the connected side afresh.
    void Changed(bool resetFrame = false);
    void TargetChanged();
    bool Check(bool ok, const char* field, const std::string& value, const char* rule) const;

  private:
    friend class physics::PhysicsWorld;
    physics::JointRec* rec_ = nullptr;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_{};
    Vector3 axis_{1, 0, 0};
    bool autoConfigureConnectedAnchor_ = true;
    Vector3 connectedAnchor_{};
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();
    bool enableCollision_ = false;
    int solverIterations_ = 0;
};

// Turns about `axis`. `angle` is this body's rotation about the axis relative to the
// connected one since the joint was made; limits bound it (degrees, min <= 0 <= max).
class HingeJoint : public Joint {
  public:
    bool useLimits() const { return useLimits_; }
    void set_useLimits(bool u);
    JointLimits limits() const { return limits_; }
    void set_limits(JointLimits l);
    float angle() const;     // degrees
    float velocity() const;  // degrees per second

    static void Describe(TypeBuilder<HingeJoint>& t);

  private:
    friend class physics::PhysicsWorld;
    bool useLimits_ = false;
    JointLimits limits_{};
};

// Six axes, each locked, limited or free, along `axis` (x), `secondaryAxis` (y) and their
// cross product (z). Linear drives pull this body's anchor towards `targetPosition`, its
// offset from the connected anchor along those axes (moving the target each frame is cheap:
// the rider's hips lean this way); `angularDrive` pulls the rotation back to the rest pose.
class ConfigurableJoint : public Joint {
  public:
    Vector3 secondaryAxis() const { return secondaryAxis_; }
    void set_secondaryAxis(Vector3 a);
    ConfigurableJointMotion xMotion() const { return motion_[0]; }
    ConfigurableJointMotion yMotion() const { return motion_[1]; }
    ConfigurableJointMotion zMotion() const { return motion_[2]; }
    ConfigurableJointMotion angularXMotion() const { return motion_[3]; }
    ConfigurableJointMotion angularYMotion() const { return motion_[4]; }
    ConfigurableJointMotion angularZMotion() const { return motion_[5]; }
    void set_xMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
    void set_yMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
    void set_zMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
    void set_angularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
    void set_angularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
    void set_angularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }
    // Distance from the rest position allowed on limited linear axes.
    float linearLimit() const { return linearLimit_; }
    void set_linearLimit(float l);
    JointLimits angularXLimit() const { return angularXLimit_; }  // degrees
    void set_angularXLimit(JointLimits l);
    float angularYLimit() const { return angularYLimit_; }  // +- degrees
    void set_angularYLimit(float l);
    float angularZLimit() const { return angularZLimit_; }
    void set_angularZLimit(float l);

    Vector3 targetPosition() const { return targetPosition_; }
    void set_targetPosition(Vector3 t);
    JointDrive xDrive() const { return drive_[0]; }
    JointDrive yDrive() const { return drive_[1]; }
    JointDrive zDrive() const { return drive_[2]; }
    void set_xDrive(JointDrive d) { SetDrive(0, d); }
    void set_yDrive(JointDrive d) { SetDrive(1, d); }
    void set_zDrive(JointDrive d) { SetDrive(2, d); }
    JointDrive angularDrive() const { return drive_[3]; }
    void set_angularDrive(JointDrive d) { SetDrive(3, d); }

    static void Describe(TypeBuilder<ConfigurableJoint>& t);

  private:
    friend class physics::PhysicsWorld;
    void SetMotion(int i, ConfigurableJointMotion m);
    void SetDrive(int i, JointDrive d);
    Vector3 secondaryAxis_{0, 1, 0};
    ConfigurableJointMotion motion_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    float linearLimit_ = 0;
    JointLimits angularXLimit_{};
    float angularYLimit_ = 0;
    float angularZLimit_ = 0;
    Vector3 targetPosition_{};
    JointDrive drive_[4] = {};
};

}  // namespace sl
