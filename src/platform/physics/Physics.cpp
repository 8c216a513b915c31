/*
 * Forwards the static physics calls of scripts to the current PhysicsWorld, looked up afresh on
 * each call, so nothing is cached here. Queries without a world return a plain default in silence,
 * while setters go through WorldFor, which logs the refusal.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Layers.h"
#include "platform/core/LogFormat.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sl {

using physics::PhysicsWorld;

namespace {
// what is the name shown after "Physics." in the log. The result may be null, so callers test it
// before use.
PhysicsWorld* WorldFor(const char* what) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) Log::Warningf("Physics.{}: the engine has no PhysicsSystem; nothing done", what);
    return w;
}
}  // namespace

// The body comes first because a compound body's collider may sit on a child object. Null when
// nothing was hit.
Transform* RaycastHit::transform() const {
    if (rigidbody) return rigidbody->transform();
    return collider ? collider->transform() : nullptr;
}

// Sets one bit per known name: layers 3 and 5 give 8 | 32 = 40. A repeated name changes nothing,
// and a list with no known name gives 0.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names) {
        int l = Layers::NameToLayer(std::string(n));
        // A negative index must not reach the shift below, which would be undefined.
        if (l < 0)
            Log::Warningf("LayerMask.GetMask: there is no layer named \"{}\"", n);
        else
            mask |= 1 << l;
    }
    return mask;
}

int LayerMask::NameToLayer(const std::string& name) {
    return Layers::NameToLayer(name);
}
std::string LayerMask::LayerToName(int layer) {
    return Layers::LayerToName(layer);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    // Cleared first, so a miss or an absent world never leaves the caller with an earlier hit.
    hit = {};
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Raycast(origin, direction, &hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    // The null hit tells the world that only yes or no is wanted.
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (PhysicsWorld* w = WorldFor("IgnoreLayerCollision")) w->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->GetIgnoreLayerCollision(layer1, layer2);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    // Tested before the world is looked up, because the colliders are dereferenced in the call
    // below.
    if (!a || !b) {
        Log::Error("Physics.IgnoreCollision: both colliders must exist; nothing changed");
        return;
    }
    if (PhysicsWorld* w = WorldFor("IgnoreCollision")) w->IgnoreCollision(*a, *b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && a && b && w->GetIgnoreCollision(*a, *b);
}

Vector3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // Without a world, callers still get ordinary earth gravity.
    return w ? w->gravity() : Vector3{0, -9.81f, 0};
}

void Physics::set_gravity(Vector3 g) {
    if (PhysicsWorld* w = WorldFor("gravity")) w->set_gravity(g);
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // True without a world, in line with triggers being hit by default.
    return !w || w->queriesHitTriggers;
}

void Physics::set_queriesHitTriggers(bool h) {
    if (PhysicsWorld* w = WorldFor("queriesHitTriggers")) w->queriesHitTriggers = h;
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace sl
