/*
 * Keeps collider settings valid and passes changes on to the physics world. Setters follow one
 * path: check the value, leave the old one in place if it is refused, otherwise store it and
 * notify the world through rec_. rec_ links a collider to its world record and is null while it
 * has none, in which case a setter just stores the value. Enabling adds the collider to the
 * current world, and disabling or destruction takes it out.
 */
#include "platform/physics/Collider.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace sl {

using physics::PhysicsWorld;
using physics::ValueText;

namespace {
// NaN, infinity, zero and negative numbers all fail.
bool Positive(float f) {
    return std::isfinite(f) && f > 0;
}
}  // namespace

const char* ColliderKindName(ColliderKind k) {
    switch (k) {
        case ColliderKind::Box:
            return "BoxCollider";
        case ColliderKind::Sphere:
            return "SphereCollider";
        case ColliderKind::Capsule:
            return "CapsuleCollider";
        case ColliderKind::Cylinder:
            return "CylinderCollider";
        case ColliderKind::Mesh:
            return "MeshCollider";
        case ColliderKind::Ground:
            return "GroundCollider";
    }
    // Reached just for a value outside the enum; leaving out a default case lets compilers warn
    // when a new kind is not handled above.
    return "Collider";
}

// Covers a collider deleted while it still has a record, so the world is not left pointing at
// freed memory.
Collider::~Collider() {
    if (rec_) rec_->world->RemoveCollider(*this);
}

// Without a current world nothing is registered and rec_ is left as it was.
void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->AddCollider(*this);
}

void Collider::OnDisable() {
    if (rec_) rec_->world->RemoveCollider(*this);
}

// Goes through the current world and not rec_, so the world is told even when the collider has no
// record, for instance after being disabled.
void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->ForgetCollider(*this);
}

bool Collider::Check(bool ok, const char* field, const std::string& value, const char* rule) const {
    return physics::CheckValue(*this, ok, field, value, rule);
}

// Called after the new value is stored, so the world can read the current fields when it handles
// the change.
void Collider::ShapeChanged() {
    if (rec_) rec_->world->ColliderChanged(*this, PhysicsWorld::Change::Shape);
}

void Collider::set_isTrigger(bool t) {
    // Setting the same value again costs no world update.
    if (t == isTrigger_) return;
    isTrigger_ = t;
    if (rec_) rec_->world->ColliderChanged(*this, PhysicsWorld::Change::Trigger);
}

// There is no upper limit, so 1.5 is accepted; NaN and infinity are refused by isfinite.
void Collider::set_friction(float f) {
    if (!Check(std::isfinite(f) && f >= 0, "friction", ValueText(f),
               "friction must be zero or a positive finite number"))
        return;
    friction_ = f;
    if (rec_) rec_->world->ColliderChanged(*this, PhysicsWorld::Change::Material);
}

void Collider::set_bounciness(float b) {
    if (!Check(std::isfinite(b) && b >= 0 && b <= 1, "bounciness", ValueText(b),
               "bounciness must be between 0 and 1"))
        return;
    bounciness_ = b;
    if (rec_) rec_->world->ColliderChanged(*this, PhysicsWorld::Change::Material);
}

// Null without a record, and also for a record that has no body, as with static level geometry.
Rigidbody* Collider::attachedRigidbody() const {
    return rec_ && rec_->body ? rec_->body->rb : nullptr;
}

void BoxCollider::set_center(Vector3 c) {
    if (!Check(c.IsFinite(), "center", ValueText(c), "a centre must be finite")) return;
    center_ = c;
    ShapeChanged();
}

void BoxCollider::set_size(Vector3 s) {
    if (!Check(Positive(s.x) && Positive(s.y) && Positive(s.z), "size", ValueText(s),
               "every side of a box must be a positive finite number"))
        return;
    size_ = s;
    ShapeChanged();
}

void SphereCollider::set_center(Vector3 c) {
    if (!Check(c.IsFinite(), "center", ValueText(c), "a centre must be finite")) return;
    center_ = c;
    ShapeChanged();
}

void SphereCollider::set_radius(float r) {
    if (!Check(Positive(r), "radius", ValueText(r), "a radius must be a positive finite number")) return;
    radius_ = r;
    ShapeChanged();
}

void RoundCollider::set_center(Vector3 c) {
    if (!Check(c.IsFinite(), "center", ValueText(c), "a centre must be finite")) return;
    center_ = c;
    ShapeChanged();
}

void RoundCollider::set_radius(float r) {
    if (!Check(Positive(r), "radius", ValueText(r), "a radius must be a positive finite number")) return;
    radius_ = r;
    ShapeChanged();
}

// Checked on its own and not against the radius, so the two can be set in either order.
void RoundCollider::set_height(float h) {
    if (!Check(Positive(h), "height", ValueText(h), "a height must be a positive finite number")) return;
    height_ = h;
    ShapeChanged();
}

void RoundCollider::set_direction(int d) {
    if (!Check(d >= 0 && d <= 2, "direction", std::to_string(d), "the direction is 0 (x), 1 (y) or 2 (z)"))
        return;
    direction_ = d;
    ShapeChanged();
}

// An empty list passes the finite test, as the loop never runs, and is then refused by the count.
// The message gives the number of points, not their values. The list is taken by value so that an
// accepted one can be moved into place.
void MeshCollider::set_points(std::vector<Vector3> p) {
    bool finite = true;
    for (Vector3 v : p) finite = finite && v.IsFinite();
    if (!Check(finite && p.size() >= 4, "points", fmt::format("[{} points]", p.size()),
               "a convex hull needs at least 4 finite points"))
        return;
    points_ = std::move(p);
    ShapeChanged();
}

void GroundCollider::set_points(std::vector<Vector2> p) {
    bool finite = true;
    for (Vector2 v : p) finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
    // Two points make one ground segment, the least that can be extruded.
    if (!Check(finite && p.size() >= 2, "points", fmt::format("[{} points]", p.size()),
               "ground needs at least 2 finite points"))
        return;
    points_ = std::move(p);
    ShapeChanged();
}

void GroundCollider::set_depth(float d) {
    if (!Check(Positive(d), "depth", ValueText(d), "a depth must be a positive finite number")) return;
    depth_ = d;
    ShapeChanged();
}

}  // namespace sl
