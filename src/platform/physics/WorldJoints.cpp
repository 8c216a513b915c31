/*
 * Builds Bullet constraints from Joint components and takes them down again. AddJoint and
 * JointChanged only queue a record; FlushJoints later hands it to BuildJoint, which needs the
 * bodies at both ends to be in the world already. JointTargetChanged is the shortcut that edits a
 * live constraint without a rebuild. CheckJoints looks for constraints that Bullet has disabled
 * under load and retires their joints. While a constraint exists, its record is also listed in the
 * joints of each body it holds.
 */
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "platform/core/LogFormat.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// Joints: Bullet constraints built from Joint components, their frames, drives and breaks.

void PhysicsWorld::AddJoint(Joint& j) {
    if (j.rec_) return;
    auto rec = std::make_unique<JointRec>();
    rec->world = this;
    rec->joint = &j;
    j.rec_ = rec.get();
    Queue(*rec);
    joints_.push_back(std::move(rec));
}

void PhysicsWorld::RemoveJoint(Joint& j) {
    JointRec* r = j.rec_;
    if (!r) return;
    DestroyConstraint(*r);
    // The record is freed below, so it must leave the queue first or FlushJoints would follow a
    // dangling pointer.
    EraseValue(dirtyJoints_, r);
    j.rec_ = nullptr;
    for (auto it = joints_.begin(); it != joints_.end(); ++it)
        if (it->get() == r) {
            joints_.erase(it);
            break;
        }
}

void PhysicsWorld::JointChanged(Joint& j) {
    if (j.rec_) Queue(*j.rec_);
}

void PhysicsWorld::JointTargetChanged(Joint& j) {
    JointRec* r = j.rec_;
    // With no constraint yet there is nothing to update, as BuildJoint reads the target itself.
    // The bodies are woken below because a sleeping pair would not follow the new target.
    if (!r || !r->constraint) return;
    auto* cj = dynamic_cast<ConfigurableJoint*>(&j);
    auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(r->constraint.get());
    if (!cj || !c) return;
    Vector3 t = cj->targetPosition();
    c->setEquilibriumPoint(0, t.x);
    c->setEquilibriumPoint(1, t.y);
    c->setEquilibriumPoint(2, t.z);
    c->getRigidBodyA().activate();
    c->getRigidBodyB().activate();
}

void PhysicsWorld::DestroyConstraint(JointRec& j) {
    if (j.constraint) {
        // The world holds a raw pointer, so the constraint is taken out before it is freed. The
        // stored connectedFrame is left alone for a later rebuild.
        world_->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    if (j.own) EraseValue(j.own->joints, &j);
    if (j.connected) EraseValue(j.connected->joints, &j);
    j.own = j.connected = nullptr;
}

void PhysicsWorld::BuildJoint(JointRec& j) {
    // The old constraint goes first, so every early return below leaves the joint without one.
    DestroyConstraint(j);
    if (j.broken) return;
    Joint& jt = *j.joint;
    Rigidbody* ownRb = jt.GetComponent<Rigidbody>();
    if (!ownRb) {
        if (!j.warned) Log::Errorf("{}: a joint needs a Rigidbody on its own object", Who(jt));
        j.warned = true;
        return;
    }
    if (!ownRb->rec_ || !ownRb->rec_->inWorld) return;  // waits for its body
    Rigidbody* conn = jt.connectedBody();
    if (conn == ownRb) {
        if (!j.warned) Log::Errorf("{}: a joint cannot connect a body to itself", Who(jt));
        j.warned = true;
        return;
    }
    if (conn && (!conn->rec_ || !conn->rec_->inWorld)) return;
    BodyRec* own = ownRb->rec_;
    BodyRec* cb = conn ? conn->rec_ : nullptr;

    const Transform* t = jt.transform();
    btVector3 anchorW = ToBt(t->TransformPoint(jt.anchor()));
    btVector3 axisW = ToBt(t->TransformDirection(jt.axis()));
    // Written as a negated comparison so that a NaN length also falls back to the x axis.
    if (!(axisW.length2() > 1e-12f)) axisW = btVector3(1, 0, 0);
    axisW.normalize();
    btMatrix3x3 basis;
    if (auto* cj = dynamic_cast<ConfigurableJoint*>(&jt)) {
        btVector3 y = ToBt(t->TransformDirection(cj->secondaryAxis()));
        // Removes the part of the secondary axis that lies along the main one: with axis (1, 0,
        // 0), a secondary (1, 1, 0) becomes (0, 1, 0), and z comes out as (0, 0, 1).
        y -= axisW * axisW.dot(y);
        if (!(y.length2() > 1e-12f)) btPlaneSpace1(axisW, y, y);
        y.normalize();
        btVector3 z = axisW.cross(y);
        basis.setValue(axisW.x(), y.x(), z.x(), axisW.y(), y.y(), z.y(), axisW.z(), y.z(), z.z());
    } else {
        // A hinge turns about the z axis of its frame.
        btVector3 x, y;
        btPlaneSpace1(axisW, x, y);
        basis.setValue(x.x(), y.x(), axisW.x(), x.y(), y.y(), axisW.y(), x.z(), y.z(), axisW.z());
    }
    btTransform jointW(basis, anchorW);
    btTransform connObj = conn ? ObjectPose(conn->transform()) : btTransform::getIdentity();
    // The connected frame is captured once and reused while the connected body stays the same. If
    // the bodies have drifted 0.01 apart when a rebuild comes, the joint pulls them back instead
    // of taking the drift as its new rest pose.
    if (!j.hasConnectedFrame || j.frameConnected != conn) {
        btTransform cf = connObj.inverse() * jointW;
        if (!jt.autoConfigureConnectedAnchor()) {
            Vector3 ca = jt.connectedAnchor();
            btVector3 caW = conn ? ToBt(conn->transform()->TransformPoint(ca)) : ToBt(ca);
            cf.setOrigin(connObj.inverse() * caW);
        } else {
            // Written back so that the component reports the computed anchor, in world space when
            // there is no connected body.
            jt.connectedAnchor_ =
                conn ? conn->transform()->InverseTransformPoint(FromBt(anchorW)) : FromBt(anchorW);
        }
        j.connectedFrame = cf;
        j.hasConnectedFrame = true;
        j.frameConnected = conn;
    }
    btTransform inOwn = own->body->getWorldTransform().inverse() * jointW;
    // connectedFrame is relative to the connected object's transform, so it goes through world
    // space into the Bullet body's own frame. Without a connected body it is already in world
    // space, which suits Bullet's fixed body.
    btTransform inConn =
        cb ? cb->body->getWorldTransform().inverse() * (connObj * j.connectedFrame) : j.connectedFrame;
    btRigidBody& bodyOwn = *own->body;
    btRigidBody& bodyConn = cb ? *cb->body : btTypedConstraint::getFixedBody();

    std::unique_ptr<btTypedConstraint> c;
    if (auto* h = dynamic_cast<HingeJoint*>(&jt)) {
        auto hinge = std::make_unique<btHingeConstraint>(bodyOwn, bodyConn, inOwn, inConn, false);
        // Script limits are in degrees and Bullet's in radians; a lower limit above the upper one,
        // as in (1, -1), leaves the hinge free.
        if (h->useLimits())
            hinge->setLimit(h->limits().min * kDeg2Rad, h->limits().max * kDeg2Rad);
        else
            hinge->setLimit(1, -1);
        c = std::move(hinge);
    } else if (auto* cj = dynamic_cast<ConfigurableJoint*>(&jt)) {
        // The connected side is A, so the constraint's offsets read this body's anchor
        // relative to the connected anchor, as targetPosition does.
        auto d = std::make_unique<btGeneric6DofSpring2Constraint>(bodyConn, bodyOwn, inConn, inOwn, RO_XYZ);
        for (int i = 0; i < 6; ++i) {
            ConfigurableJointMotion m = cj->motion_[i];
            // Axes 0 to 2 are linear and 3 to 5 angular. Equal bounds lock an axis; a limit of 30
            // degrees on axis 4 gives about -0.524 to 0.524 radians.
            float lo = 1, hi = -1;  // free
            if (m == ConfigurableJointMotion::Locked) {
                lo = hi = 0;
            } else if (m == ConfigurableJointMotion::Limited) {
                if (i < 3) {
                    lo = -cj->linearLimit_;
                    hi = cj->linearLimit_;
                } else if (i == 3) {
                    lo = cj->angularXLimit_.min * kDeg2Rad;
                    hi = cj->angularXLimit_.max * kDeg2Rad;
                } else {
                    float l = (i == 4 ? cj->angularYLimit_ : cj->angularZLimit_) * kDeg2Rad;
                    lo = -l;
                    hi = l;
                }
            }
            if (i < 3)
                d->setLimit(i, lo, hi);
            else
                d->setLimit(i, lo, hi);
            // Each linear axis has its own drive, while the three angular axes share entry 3.
            const JointDrive& drive = cj->drive_[i < 3 ? i : 3];
            if (m != ConfigurableJointMotion::Locked &&
                (drive.positionSpring > 0 || drive.positionDamper > 0)) {
                d->enableSpring(i, true);
                // The last argument lets Bullet weaken a spring or damper that is too stiff for
                // the time step; fullStrength turns that off.
                d->setStiffness(i, drive.positionSpring, !drive.fullStrength);
                d->setDamping(i, drive.positionDamper, !drive.fullStrength);
                Vector3 target = cj->targetPosition_;
                d->setEquilibriumPoint(i, i < 3 ? (i == 0 ? target.x : i == 1 ? target.y : target.z) : 0.0f);
            }
        }
        c = std::move(d);
    } else {
        return;
    }
    // Bullet has one threshold, measured as an impulse, so the smaller limit is used and
    // multiplied by the step: 1000 with a step of 0.02 breaks at 20. An infinite limit sets no
    // threshold.
    float breakAt = std::min(jt.breakForce(), jt.breakTorque());
    if (std::isfinite(breakAt)) c->setBreakingImpulseThreshold(breakAt * lastStep_);
    if (jt.solverIterations() > 0) c->setOverrideNumSolverIterations(jt.solverIterations());
    world_->addConstraint(c.get(), !jt.enableCollision());
    j.own = own;
    j.connected = cb;
    own->joints.push_back(&j);
    if (cb) cb->joints.push_back(&j);
    j.constraint = std::move(c);
    bodyOwn.activate(true);
    if (cb) bodyConn.activate(true);
}

void PhysicsWorld::FlushJoints() {
    while (!dirtyJoints_.empty()) {
        // The queue is moved out first, so joints queued during a build land in a fresh list for
        // the next pass. A joint whose body is not in the world yet leaves the queue unbuilt and
        // must be queued again later.
        std::vector<JointRec*> js = std::move(dirtyJoints_);
        dirtyJoints_.clear();
        for (JointRec* j : js) {
            j->dirty = false;
            BuildJoint(*j);
        }
    }
}

void PhysicsWorld::CheckJoints() {
    for (auto& jp : joints_) {
        JointRec& j = *jp;
        if (!j.constraint || j.constraint->isEnabled()) continue;
        // Broke under its load this step.
        Log::Infof("{}: broke under a load above its break force", Who(*j.joint));
        DestroyConstraint(j);
        // Makes BuildJoint return early if the joint is queued again before its component is gone.
        j.broken = true;
        Object::Destroy(j.joint);
    }
}

}  // namespace sl::physics
