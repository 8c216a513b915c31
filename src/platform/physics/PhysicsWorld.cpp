#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"
#include "platform/physics/Joint.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// The world's life: Bullet's world made and tuned (contact rules, solver), torn down,
// and the queues of records waiting for the next Flush.

namespace {

// Contact manifolds and pair algorithms kept ready in each world's pools.
constexpr int kManifoldPool = 256;
constexpr int kAlgorithmPool = 512;

PhysicsWorld* g_world = nullptr;
Engine* g_worldEngine = nullptr;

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

}  // namespace

std::string ValueText(float f) {
    return fmt::format("{}", f);
}

std::string ValueText(Vector3 v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

bool CheckValue(const Component& c, bool ok, const char* field, const std::string& value, const char* rule) {
    if (!ok) Log::Errorf("{}: {} {} refused: {}; the old value stays", Who(c), field, value, rule);
    return ok;
}

PhysicsWorld::PhysicsWorld() {
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, touched
    // whole when made (4.4 MiB a world). A level has a few hundred at most, and past the pool
    // Bullet takes each one from the heap, with the same results.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPool;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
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

}  // namespace sl::physics
