#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"

namespace sl::physics {

namespace {

PhysicsWorld* g_world = nullptr;
Engine* g_worldEngine = nullptr;

// A contact this close (or overlapping) counts as touching; a pair then stays in contact
// until Bullet drops its last contact point, which keeps resting contacts from flickering.
constexpr float kTouch = 0.002f;
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
constexpr int kDefaultIterations = 10;

// Friction and bounciness of two surfaces are averaged (Bullet multiplies by default).
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Contacts with level ground take the face's normal on edges inside the surface (Bullet
// puts the mesh second in such a manifold). A ball that sank onto such an edge touches the
// face below its centre, not at the edge: left there, the push would spin it sideways.
bool AdjustGroundContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                         const btCollisionObjectWrapper* w1, int part1, int index1) {
    if (w1->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return false;
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    if (w0->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
    auto* tri = static_cast<const btTriangleShape*>(w1->getCollisionShape());
    const btTransform& tw = w1->getWorldTransform();
    btVector3 v0 = tw * tri->m_vertices1[0];
    btVector3 face = (tw * tri->m_vertices1[1] - v0).cross(tw * tri->m_vertices1[2] - v0);
    if (face.length2() < btScalar(1e-12)) return false;
    face.normalize();
    const btVector3& n = cp.m_normalWorldOnB;
    if (std::fabs(n.dot(face)) < btScalar(0.9999)) return false;  // a real edge: the contact is right
    btScalar r = static_cast<const btSphereShape*>(w0->getCollisionShape())->getRadius();
    btVector3 onBall = w0->getWorldTransform().getOrigin() - n * r;
    btScalar d = (onBall - v0).dot(n);
    cp.m_positionWorldOnA = onBall;
    cp.m_positionWorldOnB = onBall - n * d;
    cp.m_distance1 = d;
    cp.m_localPointA = w0->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnA);
    cp.m_localPointB = w1->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnB);
    return true;
}

std::string Who(const Component& c) {
    return c.gameObject()->path() + " (" + c.typeName() + ")";
}

btTransform ObjectPose(const Transform* t) {
    return ToBt(t->position(), t->rotation());
}

Vector3 ColliderCenter(const Collider& c) {
    switch (c.kind()) {
        case ColliderKind::Box:
            return static_cast<const BoxCollider&>(c).center();
        case ColliderKind::Sphere:
            return static_cast<const SphereCollider&>(c).center();
        case ColliderKind::Capsule:
            return static_cast<const CapsuleCollider&>(c).center();
        case ColliderKind::Cylinder:
            return static_cast<const CylinderCollider&>(c).center();
        default:
            return {};
    }
}

// Where the collider's shape sits in the world.
btTransform ShapePose(const Collider& c) {
    const Transform* t = c.transform();
    return ToBt(t->TransformPoint(ColliderCenter(c)), t->rotation());
}

bool IsIdentity(const btTransform& t) {
    btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < btScalar(1e-12) && std::fabs(q.w()) > btScalar(1 - 1e-7);
}

bool SameScale(Vector3 a, Vector3 b) {
    return a == b;
}

// Bullet's damping keeps (1 - c)^dt of a velocity each step; scripts expect drag to keep
// 1 - drag * dt, as the engines they were written for do.
float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float keep = 1 - drag * dt;
    if (keep <= 0) return 1;
    return 1 - std::pow(keep, 1 / dt);
}

template <typename T>
void EraseValue(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

}  // namespace

// Layers, switched-off pairs, and which kinds of objects meet at all.
class PhysicsWorld::Filter : public btOverlapFilterCallback {
  public:
    explicit Filter(const PhysicsWorld* w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return w_->ShouldPair(a, b);
    }

  private:
    const PhysicsWorld* w_;
};

struct PhysicsWorld::Event {
    enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
    Ref<Collider> self;
    Ref<Collider> other;
    Ref<GameObject> selfBodyObject;  // the body's object, when it is not the collider's own
    PairKey key;
    bool requireActive = false;
    Collision collision;
};

bool CheckValue(const Component& c, bool ok, const char* field, const std::string& value, const char* rule) {
    if (!ok) Log::Errorf("{}: {} {} refused: {}; the old value stays", Who(c), field, value, rule);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Life

PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<Filter>(this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(ToBt(gravity_));
    // Static geometry does not move unless we move it: refreshing every static bound each
    // step costs more the bigger the level.
    world_->setForceUpdateAllAabbs(false);
    btContactSolverInfo& si = world_->getSolverInfo();
    si.m_numIterations = kDefaultIterations;
    si.m_restitutionVelocityThreshold = 2;  // no bounce below 2 m/s, so resting stays resting
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gContactAddedCallback = &AdjustGroundContact;
    for (uint32_t& m : collide_) m = ~0u;
    g_world = this;
    g_worldEngine = Engine::Current();
}

PhysicsWorld::~PhysicsWorld() {
    // Components still holding records (an engine torn down oddly) forget them.
    for (auto& j : joints_) {
        DestroyConstraint(*j);
        j->joint->rec_ = nullptr;
    }
    for (auto& c : colliders_) {
        RemoveStandaloneObject(*c);
        c->collider->rec_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        b->rb->rec_ = nullptr;
    }
    world_.reset();
    if (g_world == this) {
        g_world = nullptr;
        g_worldEngine = nullptr;
    }
}

btDiscreteDynamicsWorld* PhysicsWorld::bullet() const {
    return world_.get();
}

PhysicsWorld* PhysicsWorld::Current() {
    return g_world && g_worldEngine == Engine::Current() ? g_world : nullptr;
}

void PhysicsWorld::Queue(ColliderRec& r) {
    if (!r.dirty) {
        r.dirty = true;
        dirtyColliders_.push_back(&r);
    }
}
void PhysicsWorld::Queue(BodyRec& b) {
    if (!b.dirty) {
        b.dirty = true;
        dirtyBodies_.push_back(&b);
    }
}
void PhysicsWorld::Queue(JointRec& j) {
    if (!j.dirty) {
        j.dirty = true;
        dirtyJoints_.push_back(&j);
    }
}

// ---------------------------------------------------------------------------------------
// Bodies

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.rec_) return;
    auto rec = std::make_unique<BodyRec>();
    BodyRec* b = rec.get();
    b->world = this;
    b->rb = &rb;
    Transform* t = rb.transform();
    float mass = rb.isKinematic() ? 0.0f : rb.mass();
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, &emptyShape_,
                                                btVector3(1, 1, 1) * (0.1f * mass));
    b->body = std::make_unique<btRigidBody>(ci);
    b->info.body = b;
    b->info.layer = rb.gameObject()->layer();
    b->body->setUserPointer(&b->info);
    btTransform pose = ObjectPose(t);
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    b->body->setLinearVelocity(ToBt(rb.velocity_));
    b->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    b->cur = b->prev = {t->position(), t->rotation()};
    b->version = t->version();
    rb.rec_ = b;
    bodies_.push_back(std::move(rec));
    ApplyBodySettings(*b);
    // Colliders below that now belong to this body rather than to one above or the world.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>(true))
        if (c->rec_ && FindBodyFor(*c) == b) Attach(*c->rec_, b);
    for (auto& j : joints_)
        if (j->joint->gameObject() == rb.gameObject() || j->joint->connectedBody() == &rb) Queue(*j);
    Queue(*b);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    RemoveBodyFromWorld(*b);
    rb.rec_ = nullptr;
    // Its colliders go to the next body up, or become static.
    std::vector<ColliderRec*> mine = b->solids;
    mine.insert(mine.end(), b->triggers.begin(), b->triggers.end());
    b->solids.clear();
    b->triggers.clear();
    for (ColliderRec* r : mine) {
        RemoveStandaloneObject(*r);
        r->body = nullptr;
        r->info.body = nullptr;
        r->childIndex = -1;
        Attach(*r, FindBodyFor(*r->collider));
    }
    for (JointRec* j : std::vector<JointRec*>(b->joints)) DestroyConstraint(*j);
    if (b->compound) graveyard_.push_back(ShapeData{std::move(b->compound), nullptr, 0, true});
    EraseValue(dirtyBodies_, b);
    EraseValue(byDepth_, b);
    for (auto it = bodies_.begin(); it != bodies_.end(); ++it)
        if (it->get() == b) {
            bodies_.erase(it);
            break;
        }
}

void PhysicsWorld::MarkBodyDirty(BodyRec& b) {
    Queue(b);
}
void PhysicsWorld::UpdateMass(BodyRec& b) {
    Queue(b);
}

void PhysicsWorld::ApplyBodySettings(BodyRec& b) {
    const Rigidbody& rb = *b.rb;
    btRigidBody* body = b.body.get();
    body->setDamping(DampingFor(rb.drag_, lastStep_), DampingFor(rb.angularDrag_, lastStep_));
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
    float friction = 0.6f, bounce = 0;
    for (ColliderRec* r : b.solids) {
        friction = r->collider->friction();
        bounce = r->collider->bounciness();
        break;
    }
    body->setFriction(friction);
    body->setRestitution(bounce);
    body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (b.inWorld) body->activate(true);
}

void PhysicsWorld::RemoveBodyFromWorld(BodyRec& b) {
    for (JointRec* j : std::vector<JointRec*>(b.joints)) {
        DestroyConstraint(*j);
        Queue(*j);
    }
    for (ColliderRec* r : b.triggers) RemoveStandaloneObject(*r);
    if (b.inWorld) {
        world_->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
}

void PhysicsWorld::ComputeLayout(BodyRec& b, const btTransform& objPose, btVector3& inertia) {
    const Rigidbody& rb = *b.rb;
    btTransform inv = objPose.inverse();
    std::vector<ColliderRec*> parts;
    for (ColliderRec* r : b.solids)
        if (r->shapeBuilt && r->shape.convex) parts.push_back(r);
    float totalVolume = 0;
    btVector3 weighted(0, 0, 0);
    for (ColliderRec* r : parts) {
        r->local = inv * ShapePose(*r->collider);
        totalVolume += r->shape.volume;
        weighted += r->local.getOrigin() * r->shape.volume;
    }
    if (!rb.automaticCenterOfMass_)
        b.com = ToBt(rb.centerOfMass_);
    else if (parts.empty())
        b.com.setZero();
    else if (totalVolume > 0)
        b.com = weighted / totalVolume;
    else {
        btVector3 sum(0, 0, 0);
        for (ColliderRec* r : parts) sum += r->local.getOrigin();
        b.com = sum / btScalar(parts.size());
    }
    for (ColliderRec* r : parts) r->local.setOrigin(r->local.getOrigin() - b.com);
    for (ColliderRec* r : b.triggers) {
        r->local = inv * ShapePose(*r->collider);
        r->local.setOrigin(r->local.getOrigin() - b.com);
    }

    float mass = rb.mass_;
    inertia.setValue(0, 0, 0);
    if (parts.empty()) {
        inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of half a unit's radius
    } else if (parts.size() == 1 && IsIdentity(parts[0]->local)) {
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
            btMatrix3x3 local = rot.scaled(li) * rot.transpose();
            btVector3 d = r->local.getOrigin();
            btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                              d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                              d.dot(d) - d.z() * d.z());
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) sum[i][k] += local[i][k] + shift[i][k] * m;
        }
        inertia.setValue(sum[0][0], sum[1][1], sum[2][2]);
    }
}

void PhysicsWorld::RebuildBody(BodyRec& b) {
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
    if (b.compound) graveyard_.push_back(ShapeData{std::move(b.compound), nullptr, 0, true});
    for (ColliderRec* r : b.solids) r->childIndex = -1;
    btCollisionShape* shape = &emptyShape_;
    if (parts.size() == 1 && IsIdentity(parts[0]->local)) {
        shape = parts[0]->shape.shape.get();
    } else if (!parts.empty()) {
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
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(rb.mass_, inertia);
    }
    btTransform comPose = objPose * btTransform(btQuaternion::getIdentity(), b.com);
    body->setWorldTransform(comPose);
    body->setInterpolationWorldTransform(comPose);
    body->updateInertiaTensor();
    b.kinematicInWorld = kinematic;
    ApplyBodySettings(b);
    world_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    if (kinematic)
        body->forceActivationState(DISABLE_DEACTIVATION);
    else {
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    b.version = t->version();
    for (ColliderRec* r : b.solids) r->version = r->collider->transform()->version();
    for (ColliderRec* r : b.triggers) {
        r->version = r->collider->transform()->version();
        BuildStandalone(*r);
    }
    for (JointRec* j : std::vector<JointRec*>(b.joints)) Queue(*j);
    for (auto& j : joints_)
        if (!j->constraint && !j->broken) Queue(*j);
}

void PhysicsWorld::TeleportFromTransform(BodyRec& b) {
    Transform* t = b.rb->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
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
    b.hasMoveTarget = false;
    if (b.inWorld) {
        world_->updateSingleAabb(b.body.get());
        b.body->activate(true);
    }
    b.prev = b.cur = {p, q};
    b.version = t->version();
    UpdateTriggerProxies(b);
}

// ---------------------------------------------------------------------------------------
// Colliders

BodyRec* PhysicsWorld::FindBodyFor(const Collider& c) const {
    if (c.kind() == ColliderKind::Ground) return nullptr;  // level ground never moves with a body
    for (const Transform* t = c.transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        if (rb && rb->rec_) return rb->rec_;
    }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.rec_) return;
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec* r = rec.get();
    r->world = this;
    r->collider = &c;
    r->info.collider = r;
    r->info.layer = c.gameObject()->layer();
    c.rec_ = r;
    r->index = colliders_.size();
    colliders_.push_back(std::move(rec));
    if (c.kind() == ColliderKind::Ground)
        if (Rigidbody* rb = c.GetComponentInParent<Rigidbody>())
            Log::Warningf(
                "{}: level ground stays static; the Rigidbody on {} does not move it (use a box or mesh "
                "collider for a piece that falls)",
                Who(c), rb->gameObject()->path());
    Attach(*r, FindBodyFor(c));
}

void PhysicsWorld::Attach(ColliderRec& r, BodyRec* body) {
    if (r.body == body && body) return;
    if (!body && !r.body && (r.objectInWorld || r.dirty)) return;
    Detach(r);
    r.body = body;
    r.info.body = body;
    if (body) {
        (r.collider->isTrigger() ? body->triggers : body->solids).push_back(&r);
        Queue(*body);
    } else {
        Queue(r);
    }
}

void PhysicsWorld::Detach(ColliderRec& r) {
    if (BodyRec* b = r.body) {
        EraseValue(b->solids, &r);
        EraseValue(b->triggers, &r);
        Queue(*b);
    }
    RemoveStandaloneObject(r);
    r.body = nullptr;
    r.info.body = nullptr;
    r.childIndex = -1;
}

void PhysicsWorld::RemoveStandaloneObject(ColliderRec& r) {
    RemoveStatic(r);
    if (r.objectInWorld) {
        world_->removeCollisionObject(r.object.get());
        r.objectInWorld = false;
    }
    r.object.reset();
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    // The overlaps it leaves, with each side's receivers, before it goes.
    std::vector<Event> exits;
    for (size_t i = 0; i < active_.size();) {
        Active& a = active_[i];
        if (a.a != &c && a.b != &c) {
            ++i;
            continue;
        }
        if ((a.a->isTrigger() || a.b->isTrigger()) && !unloading_) {
            for (int side = 0; side < 2; ++side) {
                Collider* self = side == 0 ? a.a : a.b;
                Collider* other = side == 0 ? a.b : a.a;
                Event e{Event::TriggerExit, self, other, nullptr, a.key, false, {}};
                if (Rigidbody* rb = self->attachedRigidbody())
                    if (rb->gameObject() != self->gameObject()) e.selfBodyObject = rb->gameObject();
                exits.push_back(std::move(e));
            }
        }
        active_.erase(active_.begin() + long(i));
    }
    Detach(*r);
    if (r->shape.shape) graveyard_.push_back(std::move(r->shape));
    EraseValue(dirtyColliders_, r);
    c.rec_ = nullptr;
    // Swapped out, so a big level unloads in linear time.
    size_t at = r->index;
    if (at + 1 != colliders_.size()) {
        colliders_[at] = std::move(colliders_.back());
        colliders_[at]->index = at;
    }
    colliders_.pop_back();
    Deliver(exits);
}

void PhysicsWorld::ColliderChanged(Collider& c, Change what) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    if (what == Change::Material) {
        if (r->objectInWorld) {
            r->object->setFriction(c.friction());
            r->object->setRestitution(c.bounciness());
        }
        if (r->body) ApplyBodySettings(*r->body);
        return;
    }
    if (what == Change::Shape) r->shapeDirty = true;
    if (BodyRec* b = r->body) {
        if (what == Change::Trigger) {
            // Moves between the body's shape and the triggers that follow it.
            Detach(*r);
            Attach(*r, b);
        }
        Queue(*b);
    } else {
        Queue(*r);
    }
}

void PhysicsWorld::ForgetCollider(Collider& c) {
    if (ignored_.empty()) return;
    uint64_t id = c.GetInstanceID();
    for (auto it = ignored_.begin(); it != ignored_.end();)
        if (it->a == id || it->b == id)
            it = ignored_.erase(it);
        else
            ++it;
}

void PhysicsWorld::BuildColliderShape(ColliderRec& r) {
    Vector3 scale = r.collider->transform()->lossyScale();
    ShapeData sd;
    std::string why;
    if (r.shape.shape) graveyard_.push_back(std::move(r.shape));
    r.shape = {};
    r.shapeDirty = false;
    r.builtScale = scale;
    if (!BuildShape(*r.collider, scale, sd, why)) {
        r.shapeBuilt = false;
        Log::Errorf("{}: {}; the collider is left out of the physics until that changes", Who(*r.collider),
                    why);
        return;
    }
    r.shape = std::move(sd);
    r.shapeBuilt = true;
}

void PhysicsWorld::BuildStandalone(ColliderRec& r) {
    RemoveStandaloneObject(r);
    if (r.shapeDirty || !r.shapeBuilt) BuildColliderShape(r);
    if (!r.shapeBuilt) return;
    const Collider& c = *r.collider;
    btTransform pose = r.body ? r.body->body->getWorldTransform() * r.local : ShapePose(c);
    if (!Finite(pose)) {
        Log::Errorf("{}: position or rotation is not a finite number; the collider is left out", Who(c));
        return;
    }
    r.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = r.object.get();
    o->setCollisionShape(r.shape.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (r.shape.edges) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    o->setCollisionFlags(flags);
    o->setFriction(c.friction());
    o->setRestitution(c.bounciness());
    o->setWorldTransform(pose);
    o->setInterpolationWorldTransform(pose);
    // Followers move every step; the static world sleeps so its bounds are never refreshed.
    o->forceActivationState(r.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    r.info.collider = &r;
    r.info.body = r.body;
    r.info.layer = c.gameObject()->layer();
    o->setUserPointer(&r.info);
    world_->addCollisionObject(o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    r.objectInWorld = true;
    r.version = c.transform()->version();
    if (!r.body) AddStatic(r);
}

void PhysicsWorld::UpdateTriggerProxies(BodyRec& b) {
    if (b.triggers.empty()) return;
    const btTransform& w = b.body->getWorldTransform();
    for (ColliderRec* r : b.triggers)
        if (r->objectInWorld) {
            r->object->setWorldTransform(w * r->local);
            world_->updateSingleAabb(r->object.get());
        }
}

// ---------------------------------------------------------------------------------------
// Joints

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
        world_->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    if (j.own) EraseValue(j.own->joints, &j);
    if (j.connected) EraseValue(j.connected->joints, &j);
    j.own = j.connected = nullptr;
}

void PhysicsWorld::BuildJoint(JointRec& j) {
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
    if (!(axisW.length2() > 1e-12f)) axisW = btVector3(1, 0, 0);
    axisW.normalize();
    btMatrix3x3 basis;
    if (auto* cj = dynamic_cast<ConfigurableJoint*>(&jt)) {
        btVector3 y = ToBt(t->TransformDirection(cj->secondaryAxis()));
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
    if (!j.hasConnectedFrame || j.frameConnected != conn) {
        btTransform cf = connObj.inverse() * jointW;
        if (!jt.autoConfigureConnectedAnchor()) {
            Vector3 ca = jt.connectedAnchor();
            btVector3 caW = conn ? ToBt(conn->transform()->TransformPoint(ca)) : ToBt(ca);
            cf.setOrigin(connObj.inverse() * caW);
        } else {
            jt.connectedAnchor_ =
                conn ? conn->transform()->InverseTransformPoint(FromBt(anchorW)) : FromBt(anchorW);
        }
        j.connectedFrame = cf;
        j.hasConnectedFrame = true;
        j.frameConnected = conn;
    }
    btTransform inOwn = own->body->getWorldTransform().inverse() * jointW;
    btTransform inConn =
        cb ? cb->body->getWorldTransform().inverse() * (connObj * j.connectedFrame) : j.connectedFrame;
    btRigidBody& bodyOwn = *own->body;
    btRigidBody& bodyConn = cb ? *cb->body : btTypedConstraint::getFixedBody();

    std::unique_ptr<btTypedConstraint> c;
    if (auto* h = dynamic_cast<HingeJoint*>(&jt)) {
        auto hinge = std::make_unique<btHingeConstraint>(bodyOwn, bodyConn, inOwn, inConn, false);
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
            const JointDrive& drive = cj->drive_[i < 3 ? i : 3];
            if (m != ConfigurableJointMotion::Locked &&
                (drive.positionSpring > 0 || drive.positionDamper > 0)) {
                d->enableSpring(i, true);
                d->setStiffness(i, drive.positionSpring);
                d->setDamping(i, drive.positionDamper);
                Vector3 target = cj->targetPosition_;
                d->setEquilibriumPoint(i, i < 3 ? (i == 0 ? target.x : i == 1 ? target.y : target.z) : 0.0f);
            }
        }
        c = std::move(d);
    } else {
        return;
    }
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
        j.broken = true;
        Object::Destroy(j.joint);
    }
}

// ---------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Flush() {
    if (dirtyColliders_.empty() && dirtyBodies_.empty() && dirtyJoints_.empty() && graveyard_.empty()) return;
    std::vector<ColliderRec*> cs = std::move(dirtyColliders_);
    dirtyColliders_.clear();
    for (ColliderRec* r : cs) {
        r->dirty = false;
        if (r->body)
            Queue(*r->body);
        else
            BuildStandalone(*r);
    }
    std::vector<BodyRec*> bs = std::move(dirtyBodies_);
    dirtyBodies_.clear();
    for (BodyRec* b : bs) {
        b->dirty = false;
        RebuildBody(*b);
    }
    FlushJoints();
    graveyard_.clear();
}

void PhysicsWorld::SyncBodies(bool stepping) {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        Transform* t = b.rb->transform();
        int layer = b.rb->gameObject()->layer();
        if (layer != b.info.layer) {
            b.info.layer = layer;
            if (b.inWorld) RefreshProxy(b.body.get());
        }
        if (t->version() != b.version) TeleportFromTransform(b);
        // A collider moved or scaled against its body changes the body's shape.
        for (ColliderRec* r : b.solids) {
            Transform* ct = r->collider->transform();
            if (ct->version() == r->version) continue;
            r->version = ct->version();
            if (!SameScale(ct->lossyScale(), r->builtScale)) {
                r->shapeDirty = true;
                Queue(b);
            } else if (r->shapeBuilt && b.inWorld) {
                btTransform now = ObjectPose(t).inverse() * ShapePose(*r->collider);
                now.setOrigin(now.getOrigin() - b.com);
                btTransform diff = now.inverseTimes(r->local);
                if (!IsIdentity(diff)) Queue(b);
            }
        }
        for (ColliderRec* r : b.triggers) {
            Transform* ct = r->collider->transform();
            if (ct->version() == r->version) continue;
            r->version = ct->version();
            if (!SameScale(ct->lossyScale(), r->builtScale)) {
                r->shapeDirty = true;
                Queue(b);
            } else if (b.inWorld) {
                btTransform now = ObjectPose(t).inverse() * ShapePose(*r->collider);
                now.setOrigin(now.getOrigin() - b.com);
                r->local = now;
                UpdateTriggerProxies(b);
            }
        }
        if (stepping && b.inWorld) {
            if (b.hasMoveTarget) {
                b.hasMoveTarget = false;
                btTransform target =
                    ToBt(b.movePosition, b.moveRotation) * btTransform(btQuaternion::getIdentity(), b.com);
                b.body->setWorldTransform(target);
                if (b.kinematicInWorld) {
                    b.movedKinematic = true;  // Bullet gives it the velocity of this move
                } else {
                    b.body->setInterpolationWorldTransform(target);
                    b.body->activate(true);
                }
                world_->updateSingleAabb(b.body.get());
            }
            b.preVelocity = b.body->getLinearVelocity();
        }
    }
}

void PhysicsWorld::AddStatic(ColliderRec& r) {
    if (r.staticIndex != SIZE_MAX) return;
    r.staticIndex = statics_.size();
    statics_.push_back({r.collider->transform(), r.version, &r});
}

void PhysicsWorld::RemoveStatic(ColliderRec& r) {
    size_t at = r.staticIndex;
    if (at == SIZE_MAX) return;
    if (at + 1 != statics_.size()) {
        statics_[at] = statics_.back();
        statics_[at].rec->staticIndex = at;
    }
    statics_.pop_back();
    r.staticIndex = SIZE_MAX;
}

void PhysicsWorld::SyncStatics() {
    for (StaticEntry& e : statics_) {
        uint64_t v = e.transform->version();
        if (v == e.version) continue;
        e.version = v;
        ColliderRec& r = *e.rec;
        Transform* t = e.transform;
        if (!SameScale(t->lossyScale(), r.builtScale)) {
            r.shapeDirty = true;
            Queue(r);
            continue;
        }
        btTransform pose = ShapePose(*r.collider);
        if (!Finite(pose)) {
            if (!r.refusedPose)
                Log::Errorf(
                    "{}: position or rotation is not a finite number; the collider stays where it was",
                    Who(*r.collider));
            r.refusedPose = true;
            continue;
        }
        r.refusedPose = false;
        r.object->setWorldTransform(pose);
        world_->updateSingleAabb(r.object.get());
    }
    // Layers, a few each step: a static collider moved to another layer follows within frames.
    for (size_t k = 0, n = std::min<size_t>(statics_.size(), 32); k < n; ++k) {
        if (layerCursor_ >= statics_.size()) layerCursor_ = 0;
        ColliderRec& r = *statics_[layerCursor_++].rec;
        int layer = r.collider->gameObject()->layer();
        if (layer != r.info.layer) {
            r.info.layer = layer;
            RefreshProxy(r.object.get());
        }
    }
}

void PhysicsWorld::SyncTransforms() {
    SyncBodies(false);
    SyncStatics();
    Flush();
}

void PhysicsWorld::CapSpins() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.kinematicInWorld || !b.body->isActive()) continue;
        float cap = b.rb->maxAngularVelocity_;
        btVector3 w = b.body->getAngularVelocity();
        float w2 = w.length2();
        if (w2 > cap * cap) b.body->setAngularVelocity(w * (cap / std::sqrt(w2)));
    }
}

void PhysicsWorld::WriteBack() {
    // Parents before children, so a child body's world pose lands where the step put it.
    byDepth_.clear();
    for (auto& bp : bodies_) {
        if (!bp->inWorld) continue;
        int d = 0;
        for (const Transform* t = bp->rb->transform()->parent(); t; t = t->parent()) ++d;
        bp->depth = d;
        byDepth_.push_back(bp.get());
    }
    std::stable_sort(byDepth_.begin(), byDepth_.end(),
                     [](BodyRec* a, BodyRec* b) { return a->depth < b->depth; });
    parents_.clear();
    for (BodyRec* b : byDepth_) {
        btRigidBody* body = b->body.get();
        if (body->getActivationState() == DISABLE_SIMULATION) {
            // Bullet drops a body whose bounds overflow (thrown by an absurd force).
            Log::Errorf(
                "{}: the body was thrown out of any sensible range; it is put back where it was, at rest",
                Who(*b->rb));
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            btTransform back =
                ToBt(b->cur.position, b->cur.rotation) * btTransform(btQuaternion::getIdentity(), b->com);
            body->setWorldTransform(back);
            body->setInterpolationWorldTransform(back);
            body->forceActivationState(b->kinematicInWorld ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            world_->updateSingleAabb(body);
            b->prev = b->cur;
            continue;
        }
        bool moves = b->kinematicInWorld ? b->movedKinematic : body->isActive();
        b->movedKinematic = false;
        if (!moves) {
            b->prev = b->cur;
            continue;
        }
        const btTransform& com = body->getWorldTransform();
        if (!Finite(com) || !Finite(body->getLinearVelocity()) || !Finite(body->getAngularVelocity())) {
            Log::Errorf("{}: the body's motion became not a number; it is put back where it was, at rest",
                        Who(*b->rb));
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            btTransform back =
                ToBt(b->cur.position, b->cur.rotation) * btTransform(btQuaternion::getIdentity(), b->com);
            body->setWorldTransform(back);
            body->setInterpolationWorldTransform(back);
            b->prev = b->cur;
            continue;
        }
        btTransform obj = com * btTransform(btQuaternion::getIdentity(), -b->com);
        Pose p{FromBt(obj.getOrigin()), FromBt(obj.getRotation())};
        Transform* t = b->rb->transform();
        if (const Transform* parent = t->parent()) {
            // Siblings share a parent (the bike's root): invert it once. A parent written in
            // this pass was written before any child asks (depth order), so the entry is fresh.
            ParentInverse* pi = nullptr;
            for (ParentInverse& e : parents_)
                if (e.parent == parent) pi = &e;
            if (!pi) {
                parents_.push_back({parent, parent->worldToLocalMatrix(), parent->rotation().Inverse()});
                pi = &parents_.back();
            }
            t->set_localPosition(pi->inverse.MultiplyPoint(p.position));
            t->set_localRotation(pi->rotation * p.rotation);
        } else {
            t->set_localPosition(p.position);
            t->set_localRotation(p.rotation);
        }
        b->prev = b->cur;
        b->cur = p;
    }
    for (BodyRec* b : byDepth_) {
        b->version = b->rb->transform()->version();
        for (ColliderRec* r : b->solids) r->version = r->collider->transform()->version();
        for (ColliderRec* r : b->triggers) r->version = r->collider->transform()->version();
        UpdateTriggerProxies(*b);
    }
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0)) return;
    unloading_ = false;
    if (dt != lastStep_) {
        lastStep_ = dt;
        for (auto& b : bodies_) ApplyBodySettings(*b);
        for (auto& j : joints_)  // break thresholds are impulses per step
            if (j->constraint && std::isfinite(std::min(j->joint->breakForce(), j->joint->breakTorque())))
                Queue(*j);
    }
    SyncBodies(true);
    SyncStatics();
    Flush();
    CapSpins();  // after this step's impulses, so the solver never drives a wheel past its cap
    world_->stepSimulation(dt, 0, dt);
    aabbsStale_ = true;
    WriteBack();
    CheckJoints();
    ScanContacts();
}

// ---------------------------------------------------------------------------------------
// Events

Collider* PhysicsWorld::Resolve(const btCollisionObject* o, int index) const {
    auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
    if (!info) return nullptr;
    if (info->collider) return info->collider->collider;
    BodyRec* b = info->body;
    if (!b) return nullptr;
    if (b->compound) {
        for (ColliderRec* r : b->solids)
            if (r && r->childIndex == index) return r->collider;
        return nullptr;
    }
    for (ColliderRec* r : b->solids)
        if (r && r->shapeBuilt) return r->collider;
    return nullptr;
}

btVector3 PhysicsWorld::VelocityOf(const Collider* c) const {
    const ColliderRec* r = c->rec_;
    return r && r->body ? r->body->preVelocity : btVector3(0, 0, 0);
}

bool PhysicsWorld::IsActivePair(const PairKey& k) const {
    auto it = std::lower_bound(active_.begin(), active_.end(), k,
                               [](const Active& a, const PairKey& key) { return a.key < key; });
    return it != active_.end() && it->key == k;
}

void PhysicsWorld::ScanContacts() {
    struct Cur {
        PairKey key;
        Collider* a;
        Collider* b;
        bool touching;
        std::vector<ContactPoint> points;  // as seen by a
    };
    std::vector<Cur> cur;
    int nm = dispatcher_->getNumManifolds();
    for (int i = 0; i < nm; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!o0->getUserPointer() || !o1->getUserPointer()) continue;
        Cur* last = nullptr;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            Collider* c0 = Resolve(o0, pt.m_index0);
            Collider* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool swap = c0->GetInstanceID() > c1->GetInstanceID();
            PairKey key = swap ? PairKey{c1->GetInstanceID(), c0->GetInstanceID()}
                               : PairKey{c0->GetInstanceID(), c1->GetInstanceID()};
            if (!last || !(last->key == key)) {
                last = nullptr;
                for (Cur& e : cur)
                    if (e.key == key) last = &e;
                if (!last) {
                    cur.push_back({key, swap ? c1 : c0, swap ? c0 : c1, false, {}});
                    last = &cur.back();
                }
            }
            if (pt.getDistance() <= kTouch) last->touching = true;
            if (last->points.size() < 4) {
                ContactPoint cp;
                cp.point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * btScalar(0.5));
                btVector3 n = pt.m_normalWorldOnB;  // from body1 towards body0
                cp.normal = FromBt(last->a == c0 ? n : -n);
                cp.separation = pt.getDistance();
                cp.thisCollider = last->a;
                cp.otherCollider = last->b;
                last->points.push_back(cp);
            }
        }
    }
    std::sort(cur.begin(), cur.end(), [](const Cur& x, const Cur& y) { return x.key < y.key; });

    std::vector<Event> events;
    std::vector<Active> next;
    next.reserve(cur.size());
    auto sides = [&](Event::Kind kind, Collider* a, Collider* b, const PairKey& key, const Cur* c) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            Event e{kind, self, other, nullptr, key, kind != Event::TriggerExit, {}};
            if (Rigidbody* rb = self->attachedRigidbody())
                if (rb->gameObject() != self->gameObject()) e.selfBodyObject = rb->gameObject();
            if (kind == Event::CollisionEnter && c) {
                Collision& col = e.collision;
                col.collider = other;
                col.rigidbody = other->attachedRigidbody();
                col.gameObject = other->gameObject();
                col.transform = col.rigidbody ? col.rigidbody->transform() : other->transform();
                col.relativeVelocity = FromBt(VelocityOf(other) - VelocityOf(self));
                for (ContactPoint p : c->points) {
                    if (side == 1) {
                        p.normal = -p.normal;
                        std::swap(p.thisCollider, p.otherCollider);
                    }
                    col.contacts.push_back(p);
                }
            }
            events.push_back(std::move(e));
        }
    };
    size_t i = 0, j = 0;
    while (i < cur.size() || j < active_.size()) {
        if (j == active_.size() || (i < cur.size() && cur[i].key < active_[j].key)) {
            const Cur& c = cur[i++];
            if (!c.touching) continue;  // near, not yet in contact
            bool trigger = c.a->isTrigger() || c.b->isTrigger();
            sides(trigger ? Event::TriggerEnter : Event::CollisionEnter, c.a, c.b, c.key, &c);
            next.push_back({c.key, c.a, c.b});
        } else if (i == cur.size() || active_[j].key < cur[i].key) {
            const Active& a = active_[j++];
            if (a.a->isTrigger() || a.b->isTrigger()) sides(Event::TriggerExit, a.a, a.b, a.key, nullptr);
        } else {
            next.push_back(active_[j]);
            ++i;
            ++j;
        }
    }
    active_ = std::move(next);
    Deliver(events);
}

void PhysicsWorld::Deliver(std::vector<Event>& events) {
    if (events.empty()) return;
    static const char* const kHook[] = {"OnTriggerEnter", "OnTriggerExit", "OnCollisionEnter"};
    ++delivering_;
    for (Event& e : events) {
        if (!e.self.get() || !e.other.get()) continue;
        if (e.requireActive && !IsActivePair(e.key)) continue;  // left again since
        std::vector<Behaviour*> receivers = e.self->gameObject()->GetComponents<Behaviour>();
        if (GameObject* bo = e.selfBodyObject.get())
            for (Behaviour* b : bo->GetComponents<Behaviour>()) receivers.push_back(b);
        std::vector<Ref<Behaviour>> refs(receivers.begin(), receivers.end());
        for (Ref<Behaviour>& ref : refs) {
            Behaviour* b = ref.get();
            Collider* other = e.other.get();
            if (!b || !other) continue;
            if (!b->isActiveAndEnabled() || b->gameObject()->destroyRequested()) continue;
            if (e.kind == Event::CollisionEnter) {
                e.collision.rigidbody = other->attachedRigidbody();
                Engine::SafeCall(b, kHook[e.kind], [&] { b->OnCollisionEnter(e.collision); });
            } else if (e.kind == Event::TriggerEnter) {
                Engine::SafeCall(b, kHook[e.kind], [&] { b->OnTriggerEnter(other); });
            } else {
                Engine::SafeCall(b, kHook[e.kind], [&] { b->OnTriggerExit(other); });
            }
        }
    }
    --delivering_;
}

// ---------------------------------------------------------------------------------------
// Filtering and settings

bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    auto* ia = static_cast<const ObjectInfo*>(a->getUserPointer());
    auto* ib = static_cast<const ObjectInfo*>(b->getUserPointer());
    if (!ia || !ib) return true;
    if (ia->body && ia->body == ib->body) return false;  // a body's own triggers
    bool dynA = !ia->collider && !a->isStaticOrKinematicObject();
    bool dynB = !ib->collider && !b->isStaticOrKinematicObject();
    bool trigA = ia->collider && ia->collider->collider->isTrigger();
    bool trigB = ib->collider && ib->collider->collider->isTrigger();
    // Something must move: a dynamic body, or a trigger with any body on either side.
    if (!dynA && !dynB && !((trigA || trigB) && (ia->body || ib->body))) return false;
    if (!((collide_[ia->layer & 31] >> (ib->layer & 31)) & 1u)) return false;
    if (!ignored_.empty()) {
        auto ids = [](const ObjectInfo* i, uint64_t* out) {
            int n = 0;
            if (i->collider) {
                out[n++] = i->collider->collider->GetInstanceID();
            } else if (i->body) {
                for (ColliderRec* r : i->body->solids)
                    if (r && n < 16) out[n++] = r->collider->GetInstanceID();
            }
            return n;
        };
        uint64_t x[16], y[16];
        int nx = ids(ia, x), ny = ids(ib, y);
        for (int p = 0; p < nx; ++p)
            for (int q = 0; q < ny; ++q) {
                PairKey k = x[p] < y[q] ? PairKey{x[p], y[q]} : PairKey{y[q], x[p]};
                if (ignored_.count(k)) return false;
            }
    }
    return true;
}

void PhysicsWorld::RefreshProxy(btCollisionObject* o) {
    if (o && o->getBroadphaseHandle()) world_->refreshBroadphaseProxy(o);
}

void PhysicsWorld::RefreshLayers(int a, int b) {
    for (auto& bp : bodies_)
        if (bp->inWorld && (bp->info.layer == a || bp->info.layer == b)) RefreshProxy(bp->body.get());
    for (auto& rp : colliders_)
        if (rp->objectInWorld && (rp->info.layer == a || rp->info.layer == b)) RefreshProxy(rp->object.get());
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Errorf("Physics.IgnoreLayerCollision: layers {} and {} must both be 0..31; nothing changed", a,
                    b);
        return;
    }
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    if (ignore) {
        collide_[a] &= ~(1u << b);
        collide_[b] &= ~(1u << a);
    } else {
        collide_[a] |= 1u << b;
        collide_[b] |= 1u << a;
    }
    Flush();
    RefreshLayers(a, b);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !((collide_[a] >> b) & 1u);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    uint64_t x = a.GetInstanceID(), y = b.GetInstanceID();
    PairKey k = x < y ? PairKey{x, y} : PairKey{y, x};
    if (ignore ? !ignored_.insert(k).second : ignored_.erase(k) == 0) return;
    Flush();
    if (ColliderRec* r = a.rec_)
        RefreshProxy(r->objectInWorld              ? r->object.get()
                     : r->body && r->body->inWorld ? r->body->body.get()
                                                   : nullptr);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    uint64_t x = a.GetInstanceID(), y = b.GetInstanceID();
    return ignored_.count(x < y ? PairKey{x, y} : PairKey{y, x}) > 0;
}

void PhysicsWorld::set_gravity(Vector3 g) {
    if (!Finite(g)) {
        Log::Errorf("Physics.gravity: ({}, {}, {}) is not finite; kept ({}, {}, {})", g.x, g.y, g.z,
                    gravity_.x, gravity_.y, gravity_.z);
        return;
    }
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (auto& b : bodies_) ApplyBodySettings(*b);
}

int PhysicsWorld::solverIterations() const {
    return world_->getSolverInfo().m_numIterations;
}
void PhysicsWorld::set_solverIterations(int n) {
    if (n < 1 || n > 1000) {
        Log::Errorf("Physics: {} solver iterations refused (1..1000); kept {}", n, solverIterations());
        return;
    }
    world_->getSolverInfo().m_numIterations = n;
}

// ---------------------------------------------------------------------------------------
// Ray casts

bool PhysicsWorld::StartsInside(const ColliderRec& r, const btCollisionObject* obj, int child,
                                const btVector3& p) const {
    if (!r.shape.convex || !r.shape.shape) return false;
    btTransform w = obj->getWorldTransform();
    if (child >= 0) {
        auto* comp = static_cast<const btCompoundShape*>(obj->getCollisionShape());
        if (child < comp->getNumChildShapes()) w = w * comp->getChildTransform(child);
    }
    btVector3 local = w.invXform(p);
    const btCollisionShape* s = r.shape.shape.get();
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return local.length2() < btScalar(static_cast<const btSphereShape*>(s)->getRadius() *
                                              static_cast<const btSphereShape*>(s)->getRadius());
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return std::fabs(local.x()) < h.x() && std::fabs(local.y()) < h.y() &&
                   std::fabs(local.z()) < h.z();
        }
        default: {
            btGjkEpaSolver2::sResults res;
            return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(s), w, res) < 0;
        }
    }
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction q) {
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Log::Errorf(
            "Physics.Raycast: origin ({}, {}, {}), direction ({}, {}, {}) or distance {} is not finite; no "
            "hit",
            origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, maxDistance);
        return false;
    }
    float len = direction.magnitude();
    if (!(len > 1e-12f) || maxDistance < 0) return false;
    Flush();
    if (aabbsStale_) {
        // Bodies moved in the last step; their broadphase bounds follow only at the next one.
        world_->updateAabbs();
        aabbsStale_ = false;
    }
    float dist = std::min(maxDistance, 1e6f);
    btVector3 from = ToBt(origin);
    btVector3 to = from + ToBt(direction / len) * dist;
    bool hitTriggers = q == QueryTriggerInteraction::Collide ||
                       (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);

    struct Callback : btCollisionWorld::RayResultCallback {
        const PhysicsWorld* w;
        btVector3 from;
        int mask;
        bool triggers;
        const ColliderRec* best = nullptr;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            auto* info = static_cast<const ObjectInfo*>(o->getUserPointer());
            if (!info || !((uint32_t(mask) >> (info->layer & 31)) & 1u)) return false;
            return !(info->collider && info->collider->collider->isTrigger() && !triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            auto* info = static_cast<const ObjectInfo*>(r.m_collisionObject->getUserPointer());
            const ColliderRec* rec = nullptr;
            int child = -1;
            if (info->collider) {
                rec = info->collider;
            } else if (info->body) {
                if (info->body->compound) {
                    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                    for (ColliderRec* s : info->body->solids)
                        if (s && s->childIndex == child) rec = s;
                } else {
                    for (ColliderRec* s : info->body->solids)
                        if (s && s->shapeBuilt && !rec) rec = s;
                }
            }
            if (!rec || w->StartsInside(*rec, r.m_collisionObject, child, from)) return m_closestHitFraction;
            best = rec;
            normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            return r.m_hitFraction;
        }
    } cb;
    cb.w = this;
    cb.from = from;
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    world_->rayTest(from, to, cb);
    if (!cb.best) return false;
    if (hit) {
        hit->collider = cb.best->collider;
        hit->rigidbody = cb.best->body ? cb.best->body->rb : nullptr;
        hit->point = FromBt(from.lerp(to, cb.m_closestHitFraction));
        hit->normal = FromBt(cb.normal.safeNormalize());
        hit->distance = cb.m_closestHitFraction * dist;
    }
    return true;
}

}  // namespace sl::physics
