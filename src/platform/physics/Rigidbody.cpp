/*
 * Keeps one body's settings as plain fields and passes them on to its record in the physics world
 * while it has one. rec_ is the switch throughout: null means the component is outside a world, so
 * setters only store values and getters fall back on fields or the transform; otherwise velocities
 * and poses are read from the Bullet body. Vector and number setters first go through Check, which
 * logs a refused value and leaves the old one. Settings then reach the world by one of three
 * routes: UpdateMass, ApplyBodySettings or MarkBodyDirty. Forces go straight to Bullet and wake
 * the body, while MovePosition and MoveRotation leave a target in the record.
 */
#include "platform/physics/Rigidbody.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Value.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace sl {

using physics::FromBt;
using physics::PhysicsWorld;
using physics::ToBt;

namespace {
std::string Text(float f) {
    return fmt::format("{}", f);
}
std::string Text(Vector3 v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}
std::string Text(Quaternion q) {
    return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w);
}
// The isfinite test also turns away infinity, which f >= 0 alone would let through.
bool NonNegative(float f) {
    return std::isfinite(f) && f >= 0;
}

// Zeroes the frozen axes, in world axes. Position flags sit in bits 1 to 3 and rotation flags in
// bits 4 to 6, in x, y, z order: for an angular vector, i = 1 tests bit 5 (value 32) and clears y.
btVector3 Mask(btVector3 v, RigidbodyConstraints c, bool angular) {
    int shift = angular ? 4 : 1;
    for (int i = 0; i < 3; ++i)
        if (int(c) & (1 << (shift + i))) v[i] = 0;
    return v;
}
}  // namespace

// rec_ is null if the body never joined a world, or if the world was destroyed first: its
// destructor clears rec_ in each component, so this never reaches a dead world.
Rigidbody::~Rigidbody() {
    if (rec_) rec_->world->RemoveBody(*this);
}

// With no current world nothing happens and rec_ stays null; the fields hold the settings
// meanwhile.
void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (rec_) rec_->world->RemoveBody(*this);
}

bool Rigidbody::Check(bool ok, const char* field, const std::string& value, const char* rule) const {
    return physics::CheckValue(*this, ok, field, value, rule);
}

void Rigidbody::set_mass(float m) {
    if (!Check(std::isfinite(m) && m > 0, "mass", Text(m), "a mass must be a positive finite number")) return;
    if (m == mass_) return;
    mass_ = m;
    if (rec_) rec_->world->UpdateMass(*rec_);
}

void Rigidbody::set_drag(float d) {
    if (!Check(NonNegative(d), "drag", Text(d), "drag must be zero or a positive finite number")) return;
    drag_ = d;
    if (rec_) rec_->world->ApplyBodySettings(*rec_);
}

// Nothing is handed to the Bullet body here; only the field changes.
void Rigidbody::set_crossDrag(float d) {
    if (!Check(NonNegative(d), "crossDrag", Text(d), "drag must be zero or a positive finite number")) return;
    crossDrag_ = d;
}

void Rigidbody::set_crossDragStall(float degrees) {
    if (!Check(std::isfinite(degrees) && degrees > 0, "crossDragStall", Text(degrees),
               "the stall angle must be a positive number of degrees"))
        return;
    crossDragStall_ = degrees;
}

// Stored at unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The length check comes
// before the division, so a zero, NaN or overflowing axis never gets that far; the log shows the
// length, not the vector.
void Rigidbody::set_crossDragAxis(Vector3 a) {
    float n = a.magnitude();
    if (!Check(std::isfinite(n) && n > 1e-6f, "crossDragAxis", Text(n),
               "the axis must be a non-zero direction"))
        return;
    crossDragAxis_ = a / n;
}

void Rigidbody::set_angularDrag(float d) {
    if (!Check(NonNegative(d), "angularDrag", Text(d), "drag must be zero or a positive finite number"))
        return;
    angularDrag_ = d;
    if (rec_) rec_->world->ApplyBodySettings(*rec_);
}

void Rigidbody::set_useGravity(bool g) {
    useGravity_ = g;
    if (rec_) rec_->world->ApplyBodySettings(*rec_);
}

// The flag changes at once but the world's copy only when the queued body is rebuilt, so AddForce
// and the other methods here already follow the new value in between.
void Rigidbody::set_isKinematic(bool k) {
    if (k == isKinematic_) return;
    isKinematic_ = k;
    if (rec_) rec_->world->MarkBodyDirty(*rec_);
}

// Bits outside FreezeAll are dropped.
void Rigidbody::set_constraints(RigidbodyConstraints c) {
    constraints_ = c & RigidbodyConstraints::FreezeAll;
    if (rec_) rec_->world->ApplyBodySettings(*rec_);
}

void Rigidbody::set_freezeRotation(bool f) {
    if (f == freezeRotation_) return;
    freezeRotation_ = f;
    if (rec_) rec_->world->ApplyBodySettings(*rec_);
}

void Rigidbody::set_maxAngularVelocity(float w) {
    if (!Check(NonNegative(w), "maxAngularVelocity", Text(w),
               "a spin cap must be zero or a positive finite number"))
        return;
    maxAngularVelocity_ = w;
}

Vector3 Rigidbody::velocity() const {
    return rec_ ? FromBt(rec_->body->getLinearVelocity()) : velocity_;
}

// Frozen axes are cleared before storing, so a script can't push the body along them this way.
// With a record the value goes to Bullet only and velocity_ keeps what it had.
void Rigidbody::set_velocity(Vector3 v) {
    if (!Check(v.IsFinite(), "velocity", Text(v), "a velocity must be finite")) return;
    v = FromBt(Mask(ToBt(v), constraints_, false));
    if (!rec_) {
        velocity_ = v;
        return;
    }
    rec_->body->setLinearVelocity(ToBt(v));
    // Setting a velocity doesn't wake a sleeping Bullet body, which would then stay put; hence the
    // explicit activate.
    if (!isKinematic_) rec_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return rec_ ? FromBt(rec_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::set_angularVelocity(Vector3 w) {
    if (!Check(w.IsFinite(), "angularVelocity", Text(w), "an angular velocity must be finite")) return;
    // freezeRotation overrides the per-axis flags and clears all three.
    w = freezeRotation_ ? Vector3{} : FromBt(Mask(ToBt(w), constraints_, true));
    if (!rec_) {
        angularVelocity_ = w;
        return;
    }
    rec_->body->setAngularVelocity(ToBt(w));
    if (!isKinematic_) rec_->body->activate(true);
}

// Linear velocity plus spin cross the arm from the centre of mass, which is where Bullet keeps a
// body's origin. A spin of (0, 2, 0) at an arm of (3, 0, 0) adds (0, 0, -6).
Vector3 Rigidbody::GetPointVelocity(Vector3 p) const {
    if (!rec_) return velocity_ + Vector3::Cross(angularVelocity_, p - worldCenterOfMass());
    const btRigidBody* b = rec_->body.get();
    return FromBt(b->getVelocityInLocalPoint(ToBt(p) - b->getWorldTransform().getOrigin()));
}

// In the object's frame. An automatic centre is known only from the record, so without one it
// reads as zero.
Vector3 Rigidbody::centerOfMass() const {
    if (!automaticCenterOfMass_) return centerOfMass_;
    return rec_ ? FromBt(rec_->com) : Vector3{};
}

// Setting a centre turns the automatic one off. The value survives a later return to automatic and
// applies again when that is switched off.
void Rigidbody::set_centerOfMass(Vector3 c) {
    if (!Check(c.IsFinite(), "centerOfMass", Text(c), "a centre of mass must be finite")) return;
    centerOfMass_ = c;
    automaticCenterOfMass_ = false;
    if (rec_) rec_->world->UpdateMass(*rec_);
}

void Rigidbody::set_automaticCenterOfMass(bool a) {
    if (a == automaticCenterOfMass_) return;
    automaticCenterOfMass_ = a;
    if (rec_) rec_->world->UpdateMass(*rec_);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    return position() + rotation() * centerOfMass();
}

Vector3 Rigidbody::inertiaTensor() const {
    if (!automaticInertiaTensor_) return inertiaTensor_;
    return rec_ ? FromBt(rec_->body->getLocalInertia()) : Vector3{};
}

// As with the centre of mass, an explicit value ends automatic mode.
void Rigidbody::set_inertiaTensor(Vector3 i) {
    if (!Check(i.IsFinite() && i.x > 0 && i.y > 0 && i.z > 0, "inertiaTensor", Text(i),
               "moments of inertia must be positive finite numbers"))
        return;
    inertiaTensor_ = i;
    automaticInertiaTensor_ = false;
    if (rec_) rec_->world->UpdateMass(*rec_);
}

void Rigidbody::set_automaticInertiaTensor(bool a) {
    if (a == automaticInertiaTensor_) return;
    automaticInertiaTensor_ = a;
    if (rec_) rec_->world->UpdateMass(*rec_);
}

void Rigidbody::set_continuousCollision(bool c) {
    if (c == continuousCollision_) return;
    continuousCollision_ = c;
    if (rec_) rec_->world->ApplyBodySettings(*rec_);
}

// Bullet's origin is the centre of mass, so the turned offset is taken off to get the object's own
// position: origin (0, 5, 0) with com (0, 1, 0) and no rotation gives (0, 4, 0).
Vector3 Rigidbody::position() const {
    if (!rec_) return transform()->position();
    const btTransform& t = rec_->body->getWorldTransform();
    return FromBt(t.getOrigin() - t.getBasis() * rec_->com);
}

Quaternion Rigidbody::rotation() const {
    if (!rec_) return transform()->rotation();
    return FromBt(rec_->body->getWorldTransform().getRotation());
}

// The transform is written first because the teleport takes its pose from there.
void Rigidbody::set_position(Vector3 p) {
    if (!Check(p.IsFinite(), "position", Text(p), "a position must be finite")) return;
    transform()->set_position(p);
    if (rec_) rec_->world->TeleportFromTransform(*rec_);
}

void Rigidbody::set_rotation(Quaternion q) {
    if (!Check(physics::Finite(q), "rotation", Text(q), "a rotation must be finite")) return;
    transform()->set_rotation(q);
    if (rec_) rec_->world->TeleportFromTransform(*rec_);
}

void Rigidbody::MovePosition(Vector3 p) {
    if (!Check(p.IsFinite(), "MovePosition", Text(p), "a position must be finite")) return;
    if (!rec_) {
        transform()->set_position(p);
        return;
    }
    // The first target of a pair fills the other half with the current pose, so moving alone keeps
    // the rotation. If MoveRotation came first, its target is left as it is.
    if (!rec_->hasMoveTarget) rec_->moveRotation = rotation();
    rec_->hasMoveTarget = true;
    rec_->movePosition = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (!Check(physics::Finite(q), "MoveRotation", Text(q), "a rotation must be finite")) return;
    if (!rec_) {
        transform()->set_rotation(q);
        return;
    }
    // The mirror case: keep the present position unless MovePosition has already given one.
    if (!rec_->hasMoveTarget) rec_->movePosition = position();
    rec_->hasMoveTarget = true;
    rec_->moveRotation = q.Normalized();
}

// Without a record, or on a kinematic body, the force is dropped, not saved for later. Force modes
// act over the step, impulse modes change velocity at once.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!Check(force.IsFinite(), "force", Text(force), "a force must be finite")) return;
    if (!rec_ || isKinematic_) return;
    btRigidBody* b = rec_->body.get();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplying by mass cancels Bullet's division by it: for mass 2, an acceleration of
            // 10 becomes a force of 20, where a plain Force of 10 would give only 5.
            b->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(f * mass_);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!Check(torque.IsFinite(), "torque", Text(torque), "a torque must be finite")) return;
    if (!rec_ || isKinematic_) return;
    btRigidBody* b = rec_->body.get();
    btVector3 t = ToBt(torque);
    // The modes that ignore inertia scale by it first: I * t in world axes.
    auto withInertia = [b](const btVector3& v) {
        // Inertia is diagonal only in body axes, so the vector is turned into them, multiplied
        // component by component, and turned back. With inertia (1, 2, 3) and a quarter turn about
        // z, world (1, 0, 0) lies along the body's y and comes out as (2, 0, 0).
        const btMatrix3x3& r = b->getWorldTransform().getBasis();
        return r * (b->getLocalInertia() * (r.transpose() * v));
    };
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            b->applyTorque(withInertia(t));
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->applyTorqueImpulse(withInertia(t));
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    AddTorque(rotation() * torque, mode);
}

// Pushes and turns the body together: the arm runs from the centre of mass in world axes, and
// Bullet adds arm cross force as torque. An arm of (2, 0, 0) with force (0, 3, 0) gives torque (0,
// 0, 6).
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!Check(force.IsFinite() && position.IsFinite(), "force at position",
               Text(force) + " at " + Text(position), "a force and its point must be finite"))
        return;
    if (!rec_ || isKinematic_) return;
    btRigidBody* b = rec_->body.get();
    btVector3 f = ToBt(force);
    btVector3 rel = ToBt(position) - b->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            // Only mass is cancelled here; the turning part still depends on the body's inertia.
            b->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(f * mass_, rel);
            break;
    }
    b->activate(true);
}

void Rigidbody::WakeUp() {
    if (rec_ && !isKinematic_) rec_->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!rec_ || isKinematic_) return;
    // Cleared first, or the body would carry on with its old motion when next woken.
    rec_->body->setLinearVelocity(btVector3(0, 0, 0));
    rec_->body->setAngularVelocity(btVector3(0, 0, 0));
    rec_->body->setActivationState(ISLAND_SLEEPING);
}

// A kinematic body, or one held out of the world, never counts as sleeping.
bool Rigidbody::IsSleeping() const {
    return rec_ && rec_->inWorld && !isKinematic_ && !rec_->body->isActive();
}

Pose Rigidbody::previousPose() const {
    return rec_ ? rec_->prev : Pose{transform()->position(), transform()->rotation()};
}

Pose Rigidbody::currentPose() const {
    return rec_ ? rec_->cur : Pose{transform()->position(), transform()->rotation()};
}

// Alpha 0 gives the previous pose and 1 the current: x going from 2 to 4 at alpha 0.25 is drawn at
// 2.5. Without a record both poses are the transform's, so alpha has no effect.
Pose Rigidbody::InterpolatedPose(float alpha) const {
    Pose a = previousPose(), b = currentPose();
    return {Vector3::Lerp(a.position, b.position, alpha), Quaternion::Slerp(a.rotation, b.rotation, alpha)};
}

void Rigidbody::DumpState(Value& out) const {
    // Position comes from the transform, not from the Bullet body as position() would give it.
    Vector3 v = velocity(), w = angularVelocity(), p = transform()->position();
    out["position"] = Value(Value::Array{p.x, p.y, p.z});
    out["velocity"] = Value(Value::Array{v.x, v.y, v.z});
    out["angularVelocity"] = Value(Value::Array{w.x, w.y, w.z});
    out["isKinematic"] = isKinematic_;
    out["sleeping"] = IsSleeping();
}

// Null also while the record exists but its body is out of the world, so callers must check each
// time.
btRigidBody* Rigidbody::bulletBody() const {
    return rec_ && rec_->inWorld ? rec_->body.get() : nullptr;
}

}  // namespace sl
