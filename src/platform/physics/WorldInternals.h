#pragma once
// What the files of PhysicsWorld share: the world's tuning, small pose helpers, the pair
// filter and the queued script event. Internal to src/platform/physics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace sl::physics {

// A contact this close (or overlapping) counts as touching; a pair then stays in contact
// until Bullet drops its last contact point, which keeps resting contacts from flickering.
inline constexpr float kTouch = 0.002f;
inline constexpr float kSleepLinear = 0.1f;
inline constexpr float kSleepAngular = 0.1f;
// Squared speeds (m/s, rad/s) under which a kinematic body not moved this step is at rest.
inline constexpr float kKinematicStill = 1e-8f;
// How far below, or beside, the static world a free body is taken out of the simulation.
inline constexpr float kParkMarginBelow = 100.0f;
inline constexpr float kParkMarginSide = 200.0f;
// Solver passes a step. A chain of bodies between heavy ends (a bike's wheel, fork and frame
// under its rider) needs a few more than ten to carry a hard impact through to the ground:
// with ten, a bike dropped straight down at 20 to 25 m/s could end wedged, its joints
// still out of line seconds later.
inline constexpr int kDefaultIterations = 12;

inline std::string Who(const Component& c) {
    return c.gameObject()->path() + " (" + c.typeName() + ")";
}

inline btTransform ObjectPose(const Transform* t) {
    return ToBt(t->position(), t->rotation());
}

inline Vector3 ColliderCenter(const Collider& c) {
    switch (c.kind()) {
        case ColliderKind::Box:
            return static_cast<const BoxCollider&>(c).center();
        case ColliderKind::Sphere:
            return static_cast<const SphereCollider&>(c).center();
        case ColliderKind::Capsule:
        case ColliderKind::Cylinder:
            return static_cast<const RoundCollider&>(c).center();
        default:
            return {};
    }
}

// Where the collider's shape sits in the world.
inline btTransform ShapePose(const Collider& c) {
    const Transform* t = c.transform();
    return ToBt(t->TransformPoint(ColliderCenter(c)), t->rotation());
}

inline bool IsIdentity(const btTransform& t) {
    btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < btScalar(1e-12) && std::fabs(q.w()) > btScalar(1 - 1e-7);
}

inline bool SameScale(Vector3 a, Vector3 b) {
    return a == b;
}

// Bullet's damping keeps (1 - c)^dt of a velocity each step; scripts expect drag to keep
// 1 - drag * dt, as the engines they were written for do.
inline float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float keep = 1 - drag * dt;
    if (keep <= 0) return 1;
    return 1 - std::pow(keep, 1 / dt);
}

template <typename T>
void EraseValue(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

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

// Benchmarks' trace of what steps cost as a ride goes on (SL_STEP_TRACE=FILE): one line a
// simulated second, "second steps microseconds objects awake pairs manifolds".
struct PhysicsWorld::StepTrace {
    std::FILE* file = nullptr;
    int steps = 0;
    int second = 0;
    double spent = 0;
    float clock = 0;
    ~StepTrace() {
        if (file) std::fclose(file);
    }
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

}  // namespace sl::physics
