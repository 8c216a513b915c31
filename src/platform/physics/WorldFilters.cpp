/*
 * Decides which pairs of Bullet objects may meet, and changes the rules behind that decision while
 * the world is running. ShouldPair reads the layer masks in collide_ and the collider pairs in
 * ignored_. The setters update those tables, call Flush and then refresh the affected broadphase
 * proxies, because Bullet asks the filter when a pair forms and not for pairs it already holds.
 */
#include "platform/core/LogFormat.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// Filtering: layers, switched-off pairs and which kinds of objects meet; and the
// world's settings (gravity, solver iterations).

bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    auto* ia = static_cast<const ObjectInfo*>(a->getUserPointer());
    auto* ib = static_cast<const ObjectInfo*>(b->getUserPointer());
    // Objects without an ObjectInfo are let through here; ScanContacts skips their manifolds, so
    // they raise no script events.
    if (!ia || !ib) return true;
    if (ia->body && ia->body == ib->body) return false;  // a body's own triggers
    bool dynA = !ia->collider && !a->isStaticOrKinematicObject();
    bool dynB = !ib->collider && !b->isStaticOrKinematicObject();
    bool trigA = ia->collider && ia->collider->collider->isTrigger();
    bool trigB = ib->collider && ib->collider->collider->isTrigger();
    // Something must move: a dynamic body, or a trigger with any body on either side.
    if (!dynA && !dynB && !((trigA || trigB) && (ia->body || ib->body))) return false;
    // Reading one direction is enough because IgnoreLayerCollision writes both. For layers 3 and 8
    // this tests bit 8 of collide_[3].
    if (!((collide_[ia->layer & 31] >> (ib->layer & 31)) & 1u)) return false;
    // Bullet pairs whole objects, so a body is represented by the IDs of its solids, and one
    // ignored collider pair among them rejects the object pair.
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
    // Refreshing destroys and recreates the proxy, which drops its pairs and makes Bullet ask the
    // filter again. Objects without a broadphase handle have no pairs to drop.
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
    // An unchanged setting returns early and spares the proxies a needless rebuild.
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
    // Insert reports false for a pair already present and erase returns 0 for one that is absent,
    // so either way nothing changed.
    if (ignore ? !ignored_.insert(k).second : ignored_.erase(k) == 0) return;
    Flush();
    // Refreshing one side is enough, since a pair goes when either of its proxies does. A collider
    // with its own object in the world uses that; otherwise its body's object is used.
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
    // Runs after Bullet's setGravity, which itself writes the new value into bodies that are
    // awake, so the per-body settings have the last word.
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

}  // namespace sl::physics
