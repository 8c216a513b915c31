/*
 * Finds the nearest collider along a ray, leaving out convex shapes that contain the ray's start.
 * Raycast checks its input, brings the world up to date and runs Bullet's ray test with a local
 * callback. That callback filters objects by layer and trigger setting, maps each hit to a
 * ColliderRec and asks StartsInside whether to skip it. Only the closest accepted hit is kept, and
 * it fills the caller's RaycastHit.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/core/LogFormat.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// Ray casts.

bool PhysicsWorld::StartsInside(const ColliderRec& r, const btCollisionObject* obj, int child,
                                const btVector3& p) const {
    // Only convex shapes are tested for containment, so a ray starting within any other shape can
    // still hit it.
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
            // Squared lengths avoid a root: with radius 0.5, a point 0.3 from the centre gives
            // 0.09 against 0.25 and is inside. A point exactly on the surface is not.
            return local.length2() < btScalar(static_cast<const btSphereShape*>(s)->getRadius() *
                                              static_cast<const btSphereShape*>(s)->getRadius());
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return std::fabs(local.x()) < h.x() && std::fabs(local.y()) < h.y() &&
                   std::fabs(local.z()) < h.z();
        }
        default: {
            btGjkEpaSolver2::sResults res;
            // Takes the world-space point, unlike the cases above, because the shape's pose w is
            // passed along. A negative distance means inside.
            return btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(s), w, res) < 0;
        }
    }
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction q) {
    // Infinity is accepted as a distance and cut to 1e6 below; only NaN is refused.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Log::Errorf(
            "Physics.Raycast: origin ({}, {}, {}), direction ({}, {}, {}) or distance {} is not finite; no "
            "hit",
            origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, maxDistance);
        return false;
    }
    float len = direction.magnitude();
    // A zero direction or negative distance is a quiet miss. Other directions need not be unit
    // length, since they are divided by len below.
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
            // Bit n of the mask admits layer n, so a mask of 256 sees only layer 8. Objects
            // without an ObjectInfo cannot be hit.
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
                    // For compound shapes Bullet passes the child's index in m_triangleIndex, and
                    // it is matched against childIndex as in Resolve.
                    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                    for (ColliderRec* s : info->body->solids)
                        if (s && s->childIndex == child) rec = s;
                } else {
                    for (ColliderRec* s : info->body->solids)
                        if (s && s->shapeBuilt && !rec) rec = s;
                }
            }
            // Returning the fraction unchanged discards this hit without shortening the ray, so a
            // collider behind the one around the origin can still be found.
            if (!rec || w->StartsInside(*rec, r.m_collisionObject, child, from)) return m_closestHitFraction;
            best = rec;
            // Bullet may report the normal in the object's space; the basis then turns it to world
            // space.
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
    // On a miss the caller's hit is left untouched.
    if (!cb.best) return false;
    if (hit) {
        hit->collider = cb.best->collider;
        hit->rigidbody = cb.best->body ? cb.best->body->rb : nullptr;
        hit->point = FromBt(from.lerp(to, cb.m_closestHitFraction));
        hit->normal = FromBt(cb.normal.safeNormalize());
        // The fraction runs over the clamped length: 0.25 of a ray of 100 is a distance of 25.
        hit->distance = cb.m_closestHitFraction * dist;
    }
    return true;
}

}  // namespace sl::physics
