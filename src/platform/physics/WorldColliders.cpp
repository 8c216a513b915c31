/*
 * Gives each collider its place: a solid part of a body's shape, a trigger that follows a body, or
 * a static object of its own. Attach first calls Detach, so a record has at most one owner, then
 * queues the body or the collider for building. BuildStandalone makes the Bullet object for static
 * colliders and triggers, while solid parts of a body go into that body's shape. Retired shapes
 * are moved to graveyard_, since a body waiting for its rebuild may still use them.
 */
#include "platform/core/LogFormat.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// Colliders: joining and leaving a body or the static world, shape (re)builds, and the
// collision objects of static colliders and triggers.

BodyRec* PhysicsWorld::FindBodyFor(const Collider& c) const {
    if (c.kind() == ColliderKind::Ground) return nullptr;  // level ground never moves with a body
    // Starts at the collider's own object, so the nearest Rigidbody wins; one without a record is
    // passed over and the search goes on upwards.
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
    // Always the record's place in colliders_; RemoveCollider relies on it and keeps it right when
    // it swaps.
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
    // A static collider that is already in the world or queued needs nothing more.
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
        // Tries both lists, because isTrigger may have changed since the collider was filed.
        EraseValue(b->solids, &r);
        EraseValue(b->triggers, &r);
        Queue(*b);
    }
    RemoveStandaloneObject(r);
    r.body = nullptr;
    r.info.body = nullptr;
    r.childIndex = -1;
}

// Works with or without an object. The object leaves the world before it is destroyed, as the
// world holds a plain pointer to it; the shape stays with the record.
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
        // Only overlaps with a trigger report an exit, and none do while a level unloads.
        if ((a.a->isTrigger() || a.b->isTrigger()) && !unloading_) {
            // One event per side, so each collider's receivers see themselves as `self`.
            for (int side = 0; side < 2; ++side) {
                Collider* self = side == 0 ? a.a : a.b;
                Collider* other = side == 0 ? a.b : a.a;
                Event e{Event::TriggerExit, self, other, nullptr, a.key, false, {}};
                if (Rigidbody* rb = self->attachedRigidbody())
                    if (rb->gameObject() != self->gameObject()) e.selfBodyObject = rb->gameObject();
                exits.push_back(std::move(e));
            }
        }
        // `i` stays put, as the next entry has moved into this place.
        active_.erase(active_.begin() + long(i));
    }
    Detach(*r);
    // The body's compound may point to this shape until its queued rebuild, so it must outlive the
    // record.
    if (r->shape.shape) graveyard_.push_back(std::move(r->shape));
    EraseValue(dirtyColliders_, r);
    c.rec_ = nullptr;
    // Swapped out, so a big level unloads in linear time.
    size_t at = r->index;
    // Removing index 2 of 5 moves record 4 into slot 2 and gives it index 2. The move assignment
    // frees the old record, so `r` is dead from there on.
    if (at + 1 != colliders_.size()) {
        colliders_[at] = std::move(colliders_.back());
        colliders_[at]->index = at;
    }
    colliders_.pop_back();
    // Comes last, when the lists no longer hold the collider and are consistent for whatever the
    // receivers do.
    Deliver(exits);
}

void PhysicsWorld::ColliderChanged(Collider& c, Change what) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    // Friction and bounce are written straight to the object or body, without a rebuild.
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
        // Attach returns at once for an unchanged body, so the collider has to be detached first
        // to change lists.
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
    // Drops each ignored pair that names this collider on either side.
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
    // Cleared even if the build fails, so a body's rebuilds do not repeat the error until the
    // shape is marked dirty again.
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
    // The old object is already gone, so a collider with a bad shape has none in the world.
    if (!r.shapeBuilt) return;
    const Collider& c = *r.collider;
    // A follower's `local` is relative to the centre of mass, which is where the Bullet body's
    // transform stands.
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
    // Lets Bullet call the contact callback that the edge data is meant for.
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
    // Followers are left out, since they move with their body.
    if (!r.body) AddStatic(r);
}

// Carries the triggers along after their body has moved; ones without an object in the world are
// skipped.
void PhysicsWorld::UpdateTriggerProxies(BodyRec& b) {
    if (b.triggers.empty()) return;
    const btTransform& w = b.body->getWorldTransform();
    for (ColliderRec* r : b.triggers)
        if (r->objectInWorld) {
            r->object->setWorldTransform(w * r->local);
            world_->updateSingleAabb(r->object.get());
        }
}

}  // namespace sl::physics
