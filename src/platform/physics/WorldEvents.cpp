/*
 * Turns Bullet's contact points into enter and exit calls on scripts. ScanContacts folds the
 * manifolds into one entry per collider pair, sorts the entries by key and merges them with
 * active_, the sorted list of pairs in contact after the previous scan. The differences become
 * queued events, one for each side of a pair. active_ is replaced before Deliver runs, because
 * Deliver looks pairs up in it through IsActivePair.
 */
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// Events: contact manifolds compared with the last step's, turned into collision and
// trigger events and delivered to the scripts after the step.

Collider* PhysicsWorld::Resolve(const btCollisionObject* o, int index) const {
    // An ObjectInfo names a single collider, which wins, or a body. For a compound body the index
    // picks the solid with that childIndex; otherwise the first solid with a built shape is
    // returned. ScanContacts drops points that resolve to null.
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

// The binary search needs active_ sorted by key; ScanContacts keeps it so by merging two sorted
// lists.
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
            // The smaller instance ID goes first, so colliders 9 and 4 share the key {4, 9}
            // whichever order Bullet reports them in.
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
            // Tested before the limit of four stored points, so a later point can still mark the
            // pair as touching. With kTouch at 0.002, a gap of 0.001 touches and one of 0.01 does
            // not.
            if (pt.getDistance() <= kTouch) last->touching = true;
            if (last->points.size() < 4) {
                ContactPoint cp;
                cp.point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * btScalar(0.5));
                btVector3 normal = pt.m_normalWorldOnB;  // from body1 towards body0
                // Stored normals point towards a, so the sign turns when b is on body0. The second
                // side flips it again below, which leaves each script a normal pointing towards
                // its own collider.
                cp.normal = FromBt(last->a == c0 ? normal : -normal);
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
    // Queues the event twice, once with each collider as self. Exit events do not require an
    // active pair, since theirs has already left active_ when Deliver runs.
    auto sides = [&](Event::Kind kind, Collider* a, Collider* b, const PairKey& key, const Cur* c) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            Event e{kind, self, other, nullptr, key, kind != Event::TriggerExit, {}};
            // Set only when the body sits on another object; otherwise Deliver would call the same
            // behaviours twice.
            if (Rigidbody* rb = self->attachedRigidbody())
                if (rb->gameObject() != self->gameObject()) e.selfBodyObject = rb->gameObject();
            if (kind == Event::CollisionEnter && c) {
                Collision& col = e.collision;
                col.collider = other;
                col.rigidbody = other->attachedRigidbody();
                col.gameObject = other->gameObject();
                col.transform = col.rigidbody ? col.rigidbody->transform() : other->transform();
                // For a ball moving at 5 along x into a still wall, the ball's event gets -5 and
                // the wall's gets +5.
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
    // With current keys 1 and 2 and active keys 2 and 3, key 1 is an enter if touching, 2 is
    // carried over and 3 is an exit. next fills in key order and needs no sort.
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
    // Indexed by Event::Kind, so the order must follow that enum.
    static const char* const kHook[] = {"OnTriggerEnter", "OnTriggerExit", "OnCollisionEnter"};
    ++delivering_;
    for (Event& e : events) {
        // Hooks called earlier in this loop may have destroyed a collider or behaviour, so
        // references are tested here and again before each call.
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

}  // namespace sl::physics
