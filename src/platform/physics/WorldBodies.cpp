/*
 * Turns a Rigidbody's settings and colliders into a Bullet body and carries poses and velocities
 * between the two. Adding a body or changing its mass only queues the record; RebuildBody then
 * takes the body out of the world, builds dirty shapes, has ComputeLayout find the centre of mass
 * and inertia, and puts it back. Bullet's body sits at the centre of mass while the Transform
 * marks the object's origin, so code that places the body from the Transform has to add b.com.
 * Replaced compounds go to graveyard_ and are not freed on the spot.
 */
#include <algorithm>

#include "platform/core/LogFormat.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// Bodies: a Rigidbody's record, its compound of solid colliders, mass, centre of mass
// and settings, and teleports from its transform.

void PhysicsWorld::AddBody(Rigidbody& rb) {
    // A body that already has a record is left alone. The new one starts with an empty shape,
    // outside the world, until RebuildBody has run.
    if (rb.rec_) return;
    auto rec = std::make_unique<BodyRec>();
    BodyRec* b = rec.get();
    b->world = this;
    b->rb = &rb;
    Transform* t = rb.transform();
    // Mass 0 tells Bullet that forces cannot move the body. This mass and the rough inertia below
    // are placeholders that RebuildBody replaces.
    float mass = rb.isKinematic() ? 0.0f : rb.mass();
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, &emptyShape_,
                                                btVector3(1, 1, 1) * (0.1f * mass));
    b->body = std::make_unique<btRigidBody>(ci);
    b->info.body = b;
    b->info.layer = rb.gameObject()->layer();
    b->body->setUserPointer(&b->info);
    // The object's origin for now; RebuildBody shifts it to the centre of mass.
    btTransform pose = ObjectPose(t);
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    // Velocities set or saved while the body was out of the world take effect again.
    b->body->setLinearVelocity(ToBt(rb.velocity_));
    b->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    // Equal poses leave nothing to blend, so DrawnPoses skips the body.
    b->cur = b->prev = {t->position(), t->rotation()};
    b->version = t->version();
    // Has to be set before the collider loop below, because FindBodyFor only accepts bodies with a
    // record.
    rb.rec_ = b;
    bodies_.push_back(std::move(rec));
    ApplyBodySettings(*b);
    // Colliders below that now belong to this body rather than to one above or the world.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>(true))
        if (c->rec_ && FindBodyFor(*c) == b) Attach(*c->rec_, b);
    // Joints on this object, or connected to this body, may now be able to build their constraint.
    for (auto& j : joints_)
        if (j->joint->gameObject() == rb.gameObject() || j->joint->connectedBody() == &rb) Queue(*j);
    Queue(*b);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    // Read before the Bullet body is destroyed, so a later AddBody can carry on with the same
    // motion.
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    RemoveBodyFromWorld(*b);
    // Cleared before the colliders look for a new owner, or FindBodyFor would hand them back to
    // this record.
    rb.rec_ = nullptr;
    // Its colliders go to the next body up, or become static.
    std::vector<ColliderRec*> mine = b->solids;
    mine.insert(mine.end(), b->triggers.begin(), b->triggers.end());
    b->solids.clear();
    b->triggers.clear();
    for (ColliderRec* r : mine) {
        RemoveStandaloneObject(*r);
        // With the owner cleared by hand, the Detach inside Attach neither searches this record's
        // lists nor queues it again.
        r->body = nullptr;
        r->info.body = nullptr;
        r->childIndex = -1;
        Attach(*r, FindBodyFor(*r->collider));
    }
    for (JointRec* j : std::vector<JointRec*>(b->joints)) DestroyConstraint(*j);
    // The Bullet body still points to the compound until the record is erased below.
    if (b->compound) graveyard_.push_back(ShapeData{std::move(b->compound), nullptr, 0, true});
    // These lists hold raw pointers, so the record leaves them before bodies_.erase destroys it
    // together with its Bullet body.
    EraseValue(dirtyBodies_, b);
    EraseValue(byDepth_, b);
    for (auto it = bodies_.begin(); it != bodies_.end(); ++it)
        if (it->get() == b) {
            bodies_.erase(it);
            break;
        }
}

// Only queues the body; shapes, mass and layout are worked out in RebuildBody.
void PhysicsWorld::MarkBodyDirty(BodyRec& b) {
    Queue(b);
}
void PhysicsWorld::UpdateMass(BodyRec& b) {
    Queue(b);
}

// Copies the component's settings to the Bullet body without touching shape or mass, so a material
// change can use it alone. It reads the body's kinematic flag and collision shape, which
// RebuildBody therefore sets first.
void PhysicsWorld::ApplyBodySettings(BodyRec& b) {
    const Rigidbody& rb = *b.rb;
    btRigidBody* body = b.body.get();
    body->setDamping(DampingFor(rb.drag_, lastStep_), DampingFor(rb.angularDrag_, lastStep_));
    // Factor 0 for a frozen axis and 1 for a free one: FreezePositionZ alone gives a linear factor
    // of (1, 1, 0).
    auto free = [&](RigidbodyConstraints f) { return Any(rb.constraints_ & f) ? btScalar(0) : btScalar(1); };
    btVector3 lin(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                  free(RigidbodyConstraints::FreezePositionZ));
    btVector3 ang(free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                  free(RigidbodyConstraints::FreezeRotationZ));
    if (rb.freezeRotation_) ang.setZero();
    body->setLinearFactor(lin);
    body->setAngularFactor(ang);
    // A frozen axis stops at once.
    body->setLinearVelocity(body->getLinearVelocity() * lin);
    body->setAngularVelocity(body->getAngularVelocity() * ang);
    // Our own gravity per body; no gyroscopic terms (they would turn frozen axes).
    body->setFlags(BT_DISABLE_WORLD_GRAVITY);
    bool kinematic = body->isKinematicObject();
    body->setGravity(rb.useGravity_ && !kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    // Bullet keeps one friction and one restitution per body, so the first solid collider speaks
    // for all of them; a body without any gets 0.6 and 0.
    float friction = 0.6f, bounce = 0;
    for (ColliderRec* r : b.solids) {
        friction = r->collider->friction();
        bounce = r->collider->bounciness();
        break;
    }
    body->setFriction(friction);
    body->setRestitution(bounce);
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    // Swept as a ball a little inside the body's smallest half size, so resting contacts
    // never stop the sweep.
    btScalar size = 0;
    // Size 0 leaves the sweep off. Half sizes of (0.5, 0.3, 1) give size 0.3: steps longer than
    // 0.15 are swept with a ball of radius 0.24.
    if (rb.continuousCollision_) {
        btVector3 lo, hi;
        body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        size = std::min({half.x(), half.y(), half.z()});
    }
    body->setCcdMotionThreshold(size * 0.5f);
    body->setCcdSweptSphereRadius(size * 0.8f);
    // A sleeping body would otherwise not respond to new gravity or constraints.
    if (b.inWorld) body->activate(true);
}

void PhysicsWorld::RemoveBodyFromWorld(BodyRec& b) {
    // Constraints go before the body they refer to, and their joints are queued to be built again.
    // The loop runs over a copy, so changes to b.joints cannot disturb it.
    for (JointRec* j : std::vector<JointRec*>(b.joints)) {
        DestroyConstraint(*j);
        Queue(*j);
    }
    for (ColliderRec* r : b.triggers) RemoveStandaloneObject(*r);
    if (b.inWorld) {
        // What rests on it may sleep: woken, it falls when this body goes or changes (a
        // released bridge plank) instead of hanging in the air.
        const btCollisionObject* self = b.body.get();
        for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
            const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            // No contacts means that only the bounds overlap and nothing rests here.
            if (m->getNumContacts() == 0) continue;
            if (m->getBody0() == self) m->getBody1()->activate();
            if (m->getBody1() == self) m->getBody0()->activate();
        }
        // Comes after the wake-up loop, because removing the body also drops its manifolds.
        world_->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
}

void PhysicsWorld::ComputeLayout(BodyRec& b, const btTransform& objPose, btVector3& inertia) {
    // Fills b.com, each part's `local` pose and `inertia`, but leaves the Bullet body as it is.
    // Shapes have to be built beforehand: solids without a built convex shape are passed over.
    const Rigidbody& rb = *b.rb;
    btTransform inv = objPose.inverse();
    std::vector<ColliderRec*> parts;
    for (ColliderRec* r : b.solids)
        if (r->shapeBuilt && r->shape.convex) parts.push_back(r);
    float totalVolume = 0;
    btVector3 weighted(0, 0, 0);
    for (ColliderRec* r : parts) {
        // Relative to the object's origin at first; b.com is subtracted once it is known.
        r->local = inv * ShapePose(*r->collider);
        totalVolume += r->shape.volume;
        weighted += r->local.getOrigin() * r->shape.volume;
    }
    // A centre set by hand wins even without parts. Otherwise volume decides: volume 1 at x = 0
    // and volume 3 at x = 4 give 12 / 4 = 3.
    if (!rb.automaticCenterOfMass_)
        b.com = ToBt(rb.centerOfMass_);
    else if (parts.empty())
        b.com.setZero();
    else if (totalVolume > 0)
        b.com = weighted / totalVolume;
    else {
        // With no volume to weigh by, the plain mean of the part centres avoids a division by
        // zero.
        btVector3 sum(0, 0, 0);
        for (ColliderRec* r : parts) sum += r->local.getOrigin();
        b.com = sum / btScalar(parts.size());
    }
    // From here on poses are relative to the centre of mass: the two parts of the example end up
    // at x = -3 and x = 1.
    for (ColliderRec* r : parts) r->local.setOrigin(r->local.getOrigin() - b.com);
    // Triggers add nothing to mass or centre, but their poses need the same origin, since they are
    // placed from the Bullet body's transform.
    for (ColliderRec* r : b.triggers) {
        r->local = inv * ShapePose(*r->collider);
        r->local.setOrigin(r->local.getOrigin() - b.com);
    }

    float mass = rb.mass_;
    inertia.setValue(0, 0, 0);
    if (parts.empty()) {
        inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of half a unit's radius
    } else if (parts.size() == 1 && IsIdentity(parts[0]->local)) {
        // A single part that is centred and not turned needs no conversion. RebuildBody makes the
        // same test to use its shape without a compound.
        parts[0]->shape.shape->calculateLocalInertia(mass, inertia);
    } else {
        // Mass shared by volume; each part's inertia turned into the body frame and moved
        // to the centre of mass (parallel axes). Only the diagonal is kept.
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (ColliderRec* r : parts) {
            float share = totalVolume > 0 ? r->shape.volume / totalVolume : 1.0f / float(parts.size());
            float m = mass * share;
            btVector3 li;
            r->shape.shape->calculateLocalInertia(m, li);
            btMatrix3x3 rot = r->local.getBasis();
            // R * diag(li) * R^T, the part's own moments seen along the body's axes.
            btMatrix3x3 local = rot.scaled(li) * rot.transpose();
            btVector3 d = r->local.getOrigin();
            // |d|^2 * I - d * d^T, scaled by the part's mass below: mass 2 at d = (3, 0, 0) adds
            // nothing about x and 18 about y and z.
            btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              d.dot(d) - d.z() * d.z());
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) sum[i][k] += local[i][k] + shift[i][k] * m;
        }
        inertia.setValue(sum[0][0], sum[1][1], sum[2][2]);
    }
    // Comes last, so a tensor set by hand replaces whatever the shapes gave.
    if (!rb.automaticInertiaTensor_) inertia = ToBt(rb.inertiaTensor_);
}

void PhysicsWorld::RebuildBody(BodyRec& b) {
    // The body leaves the world first, as its shape, bounds and mass change below.
    RemoveBodyFromWorld(b);
    Rigidbody& rb = *b.rb;
    Transform* t = rb.transform();
    for (ColliderRec* r : b.solids)
        if (r->shapeDirty) BuildColliderShape(*r);
    for (ColliderRec* r : b.triggers)
        if (r->shapeDirty) BuildColliderShape(*r);
    btTransform objPose = ObjectPose(t);
    btVector3 inertia;
    ComputeLayout(b, objPose, inertia);

    std::vector<ColliderRec*> parts;
    for (ColliderRec* r : b.solids)
        if (r->shapeBuilt && r->shape.convex) parts.push_back(r);
    // The body still points to the old compound until setCollisionShape below, so it is retired,
    // not freed.
    if (b.compound) graveyard_.push_back(ShapeData{std::move(b.compound), nullptr, 0, true});
    for (ColliderRec* r : b.solids) r->childIndex = -1;
    // A body without usable parts keeps the empty shape and still moves.
    btCollisionShape* shape = &emptyShape_;
    if (parts.size() == 1 && IsIdentity(parts[0]->local)) {
        shape = parts[0]->shape.shape.get();
    } else if (!parts.empty()) {
        // The bounds tree inside the compound is only worth its upkeep above four parts.
        b.compound = std::make_unique<btCompoundShape>(parts.size() > 4, int(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i) {
            b.compound->addChildShape(parts[i]->local, parts[i]->shape.shape.get());
            parts[i]->childIndex = int(i);
        }
        shape = b.compound.get();
    }
    btRigidBody* body = b.body.get();
    body->setCollisionShape(shape);
    bool kinematic = rb.isKinematic_;
    if (kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Without mass, forces and impulses cannot push a kinematic body; the other branch gives
        // the mass back on release.
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(rb.mass_, inertia);
    }
    // With the object at (5, 0, 0), turned 90 degrees about z, and b.com = (0, 1, 0), the body
    // stands at (4, 0, 0).
    btTransform comPose = objPose * btTransform(btQuaternion::getIdentity(), b.com);
    body->setWorldTransform(comPose);
    body->setInterpolationWorldTransform(comPose);
    // The world inertia depends on both mass properties and rotation, so this follows the two.
    body->updateInertiaTensor();
    b.kinematicInWorld = kinematic;
    ApplyBodySettings(b);
    // Without explicit filters Bullet puts a kinematic body in the static group and masks out
    // other static objects, among them the trigger objects from BuildStandalone.
    world_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    b.parked = false;
    // A kinematic body sleeps once it has not been moved for a while (a bridge plank until
    // it is released): asleep it costs no bounds update, and props resting on it may sleep.
    body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
    b.version = t->version();
    for (ColliderRec* r : b.solids) r->version = r->collider->transform()->version();
    for (ColliderRec* r : b.triggers) {
        r->version = r->collider->transform()->version();
        // Needs the body's new transform, from which the trigger's pose is derived.
        BuildStandalone(*r);
    }
    for (JointRec* j : std::vector<JointRec*>(b.joints)) Queue(*j);
    // Joints still without a constraint get another try, as they may have waited for this body.
    for (auto& j : joints_)
        if (!j->constraint && !j->broken) Queue(*j);
}

void PhysicsWorld::TeleportFromTransform(BodyRec& b) {
    Transform* t = b.rb->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    // Puts the last good pose back on the Transform. The version is read after that, so it covers
    // the restoring writes too.
    if (!Finite(p) || !Finite(q)) {
        Log::Errorf("{}: position or rotation is not a finite number; the body stays where it was",
                    Who(*b.rb));
        t->set_position(b.cur.position);
        t->set_rotation(b.cur.rotation);
        b.version = t->version();
        return;
    }
    btTransform com = ToBt(p, q) * btTransform(btQuaternion::getIdentity(), b.com);
    b.body->setWorldTransform(com);
    b.body->setInterpolationWorldTransform(com);
    // A pending kinematic move would otherwise drag the body away from its new place.
    b.hasMoveTarget = false;
    if (b.parked) {
        b.parked = false;  // put back where it can be touched again: back into the world
        Queue(b);
    }
    if (b.inWorld) {
        // Refreshes the bounds now, so they do not stay at the old place until the next step.
        world_->updateSingleAabb(b.body.get());
        b.body->activate(true);
    }
    // Equal poses stop drawing from sweeping the object across the jump.
    b.prev = b.cur = {p, q};
    b.version = t->version();
    UpdateTriggerProxies(b);
}

void PhysicsWorld::DrawnPoses(float alpha, std::vector<InterpolatedPose>& out) const {
    // Appends to `out` without clearing it, and only for bodies whose last two poses differ.
    for (auto& b : bodies_) {
        if (!b->inWorld || (b->prev.position == b->cur.position && b->prev.rotation == b->cur.rotation))
            continue;
        const Transform* t = b->rb->transform();
        // The Transform has been changed since the step, so it is drawn where it stands and not
        // pulled back to a blended pose.
        if (t->position() != b->cur.position || t->rotation() != b->cur.rotation) continue;
        // With alpha 0.25, x = 2 before and x = 4 now are drawn at 2.5.
        out.push_back({t, Vector3::Lerp(b->prev.position, b->cur.position, alpha),
                       Quaternion::Slerp(b->prev.rotation, b->cur.rotation, alpha)});
    }
}

}  // namespace sl::physics
