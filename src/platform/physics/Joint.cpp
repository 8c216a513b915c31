/*
 * Stores the settings of joint components and tells the physics world when they change. Setters
 * that can be given a bad value check it first, and a refused value leaves the old one in place.
 * An accepted value goes into its member, then Changed asks the world for a rebuild, or
 * TargetChanged for the lighter target update. rec_ ties the joint to its world; while it is null,
 * a change stays in the members. Hinge readings come from the live Bullet constraint and are 0
 * without one.
 */
#include "platform/physics/Joint.h"

#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <fmt/format.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sl {

using physics::PhysicsWorld;
using physics::ValueText;

namespace {
// Infinity passes, since it is the default and means unbreakable; NaN, zero and negative values do
// not.
bool BreakValue(float f) {
    return !std::isnan(f) && f > 0;
}
}  // namespace

// Covers a joint destroyed while the world still has a record of it.
Joint::~Joint() {
    if (rec_) rec_->world->RemoveJoint(*this);
}

// Without a running world this does nothing; the PhysicsSystem constructor calls OnEnable again
// for joints that were enabled before it.
void Joint::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddJoint(*this);
}

void Joint::OnDisable() {
    if (rec_) rec_->world->RemoveJoint(*this);
}

bool Joint::Check(bool ok, const char* field, const std::string& value, const char* rule) const {
    return physics::CheckValue(*this, ok, field, value, rule);
}

// The flag is cleared before the world is told, so the rebuild takes the connected side from the
// bodies' present poses. Limits, drives and break values leave it alone: retaking the frame for
// them would move the joint's rest pose.
void Joint::Changed(bool resetFrame) {
    if (!rec_) return;
    if (resetFrame) rec_->hasConnectedFrame = false;
    rec_->world->JointChanged(*this);
}

void Joint::TargetChanged() {
    if (rec_) rec_->world->JointTargetChanged(*this);
}

Rigidbody* Joint::connectedBody() const {
    return connectedBody_.get();
}

// Null is allowed and ties the joint to the world. The old connected frame belonged to another
// body, so it is dropped.
void Joint::set_connectedBody(Rigidbody* rb) {
    connectedBody_ = rb;
    Changed(true);
}

void Joint::set_anchor(Vector3 a) {
    if (!Check(a.IsFinite(), "anchor", ValueText(a), "an anchor must be finite")) return;
    anchor_ = a;
    Changed(true);
}

void Joint::set_axis(Vector3 a) {
    // The squared length must exceed 1e-12, so an axis has to be longer than about 1e-6. It is
    // stored as given, not normalised: (0, 0, 2) stays (0, 0, 2).
    if (!Check(a.IsFinite() && a.sqrMagnitude() > 1e-12f, "axis", ValueText(a),
               "an axis must be finite and not zero"))
        return;
    axis_ = a;
    Changed(true);
}

void Joint::set_autoConfigureConnectedAnchor(bool a) {
    autoConfigureConnectedAnchor_ = a;
    Changed(true);
}

void Joint::set_connectedAnchor(Vector3 a) {
    if (!Check(a.IsFinite(), "connectedAnchor", ValueText(a), "an anchor must be finite")) return;
    connectedAnchor_ = a;
    // With automatic configuration on, the value is only kept. Switching that off later calls
    // Changed(true), which brings it into use.
    if (!autoConfigureConnectedAnchor_) Changed(true);
}

void Joint::set_breakForce(float f) {
    if (!Check(BreakValue(f), "breakForce", ValueText(f),
               "a break force must be positive (infinity: never breaks)"))
        return;
    breakForce_ = f;
    Changed();
}

void Joint::set_breakTorque(float t) {
    if (!Check(BreakValue(t), "breakTorque", ValueText(t),
               "a break torque must be positive (infinity: never breaks)"))
        return;
    breakTorque_ = t;
    Changed();
}

void Joint::set_enableCollision(bool e) {
    enableCollision_ = e;
    Changed();
}

void Joint::set_solverIterations(int n) {
    if (!Check(n >= 0 && n <= 1000, "solverIterations", std::to_string(n), "0 (the world's) to 1000")) return;
    solverIterations_ = n;
    Changed();
}

// A record alone is not enough: the joint may be registered while its constraint is not built.
bool Joint::isConnected() const {
    return rec_ && rec_->constraint;
}

btTypedConstraint* Joint::bulletConstraint() const {
    return rec_ ? rec_->constraint.get() : nullptr;
}

void HingeJoint::set_useLimits(bool u) {
    useLimits_ = u;
    Changed();
}

void HingeJoint::set_limits(JointLimits l) {
    if (!Check(
            std::isfinite(l.min) && std::isfinite(l.max) && l.min <= l.max && l.min >= -180 && l.max <= 180,
            "limits", fmt::format("[{}, {}]", l.min, l.max),
            "limits are degrees with -180 <= min <= max <= 180"))
        return;
    limits_ = l;
    Changed();
}

float HingeJoint::angle() const {
    // The cast relies on the world building a btHingeConstraint for every HingeJoint. Bullet gives
    // the angle in radians.
    auto* h = static_cast<btHingeConstraint*>(bulletConstraint());
    if (!h) return 0;
    return h->getHingeAngle() * kRad2Deg;
}

float HingeJoint::velocity() const {
    auto* h = static_cast<btHingeConstraint*>(bulletConstraint());
    if (!h) return 0;
    // Bullet's hinge turns about the z axis of its frame, which is column 2 of the basis. Body A's
    // rotation takes that axis from local to world space, where the angular velocities are.
    btVector3 axis =
        h->getRigidBodyA().getWorldTransform().getBasis() * h->getFrameOffsetA().getBasis().getColumn(2);
    // The spin of A relative to B, of which only the part along the hinge counts. With A at 3
    // rad/s and B at 1 rad/s about the axis, the result is 2 rad/s, about 114.6 degrees per
    // second.
    btVector3 rel = h->getRigidBodyA().getAngularVelocity() - h->getRigidBodyB().getAngularVelocity();
    return rel.dot(axis) * kRad2Deg;
}

void ConfigurableJoint::set_secondaryAxis(Vector3 a) {
    if (!Check(a.IsFinite() && a.sqrMagnitude() > 1e-12f, "secondaryAxis", ValueText(a),
               "an axis must be finite and not zero"))
        return;
    secondaryAxis_ = a;
    Changed(true);
}

// i is 0 to 2 for linear x, y, z and 3 to 5 for angular x, y, z. It is not checked here; the
// inline setters pass constants.
void ConfigurableJoint::SetMotion(int i, ConfigurableJointMotion m) {
    motion_[i] = m;
    Changed();
}

// i is 0 to 2 for the linear drives and 3 for the angular one. Both numbers must pass, or the
// whole drive is refused, fullStrength included.
void ConfigurableJoint::SetDrive(int i, JointDrive d) {
    if (!Check(std::isfinite(d.positionSpring) && d.positionSpring >= 0 && std::isfinite(d.positionDamper) &&
                   d.positionDamper >= 0,
               "drive", fmt::format("(spring {}, damper {})", d.positionSpring, d.positionDamper),
               "spring and damper must be zero or positive finite numbers"))
        return;
    drive_[i] = d;
    Changed();
}

void ConfigurableJoint::set_linearLimit(float l) {
    if (!Check(std::isfinite(l) && l >= 0, "linearLimit", ValueText(l),
               "a limit must be zero or a positive finite number"))
        return;
    linearLimit_ = l;
    Changed();
}

void ConfigurableJoint::set_angularXLimit(JointLimits l) {
    if (!Check(
            std::isfinite(l.min) && std::isfinite(l.max) && l.min <= l.max && l.min >= -180 && l.max <= 180,
            "angularXLimit", fmt::format("[{}, {}]", l.min, l.max),
            "limits are degrees with -180 <= min <= max <= 180"))
        return;
    angularXLimit_ = l;
    Changed();
}

void ConfigurableJoint::set_angularYLimit(float l) {
    if (!Check(std::isfinite(l) && l >= 0 && l <= 90, "angularYLimit", ValueText(l), "0 to 90 degrees"))
        return;
    angularYLimit_ = l;
    Changed();
}

void ConfigurableJoint::set_angularZLimit(float l) {
    if (!Check(std::isfinite(l) && l >= 0 && l <= 180, "angularZLimit", ValueText(l), "0 to 180 degrees"))
        return;
    angularZLimit_ = l;
    Changed();
}

void ConfigurableJoint::set_targetPosition(Vector3 t) {
    if (!Check(t.IsFinite(), "targetPosition", ValueText(t), "a target must be finite")) return;
    targetPosition_ = t;
    // Not Changed: a target may move every frame, and a rebuild each time would be costly.
    TargetChanged();
}

}  // namespace sl
