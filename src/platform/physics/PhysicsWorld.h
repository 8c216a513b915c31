#pragma once
// The world behind PhysicsSystem: Bullet's dynamics world and our record of every body,
// collider and joint in it. Internal to src/platform/physics (benchmarks and tests may look).
//
// One physics step (Step):
//   1. transforms moved by scripts teleport their bodies and static colliders; kinematic
//      MovePosition targets are set; changed layers refresh their broadphase pairs;
//   2. structural changes made since the last step are built (Flush): new and changed
//      shapes, bodies and joints, colliders moving between bodies and the static world;
//   3. spin rates are capped, then Bullet steps once with the engine's fixed step;
//   4. dynamic bodies write their poses to their transforms, parents before children;
//   5. broken joints are removed; contact manifolds are compared with the last step's and
//      collision-enter, trigger-enter and trigger-exit events go to the scripts.
// A collider that leaves the world while overlapping a trigger (disabled, deactivated,
// destroyed) delivers trigger-exit at once, while it still exists, to the scripts still
// enabled on either side. Unloading a scene delivers nothing.
//
// Its files, one concept each: PhysicsWorld.cpp (the world's life), WorldBodies, WorldColliders,
// WorldJoints, WorldStep, WorldEvents, WorldFilters and WorldRaycasts; WorldInternals.h holds
// what they share.
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Interpolation.h"

namespace sl {
class Collider;
class Transform;
class Joint;
enum class QueryTriggerInteraction;
struct RaycastHit;
}  // namespace sl

namespace sl::physics {

struct BodyRec;
struct ColliderRec;
struct JointRec;
class PhysicsWorld;

// What a Bullet collision object's user pointer points at.
struct ObjectInfo {
    BodyRec* body = nullptr;          // the body this object is, or the body a trigger follows
    ColliderRec* collider = nullptr;  // set on objects of their own (static colliders, triggers)
    int layer = 0;
};

// A built shape, with what it needs kept alive.
struct ShapeData {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;      // ground
    std::unique_ptr<btTriangleInfoMap> edges;  // ground: which edges are inside the surface
    float volume = 0;
    bool convex = true;
};
// Logs a value a component refused, naming its object; returns ok.
// How numbers and vectors are written in such messages.
std::string ValueText(float f);
std::string ValueText(Vector3 v);
bool CheckValue(const Component& c, bool ok, const char* field, const std::string& value, const char* rule);

// Builds the collider's shape at the given world scale; false with a reason when the
// collider's values (or the scale) give no usable shape.
bool BuildShape(const Collider& c, Vector3 scale, ShapeData& out, std::string& why);

struct ColliderRec {
    PhysicsWorld* world = nullptr;
    Collider* collider = nullptr;
    BodyRec* body = nullptr;  // attached to (solid: part of its shape; trigger: follows it)
    ShapeData shape;
    bool shapeBuilt = false;
    bool shapeDirty = true;
    bool dirty = false;  // queued for Flush
    Vector3 builtScale{};
    // Static colliders and triggers are collision objects of their own.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    ObjectInfo info;
    int childIndex = -1;   // in the body's compound shape (-1: the body uses the shape directly)
    btTransform local;     // pose relative to the body's centre-of-mass frame
    uint64_t version = 0;  // transform version last synced
    bool refusedPose = false;
    size_t index = 0;               // in the world's list
    size_t staticIndex = SIZE_MAX;  // in the world's list of static objects, when it is one
};

struct BodyRec {
    PhysicsWorld* world = nullptr;
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    ObjectInfo info;
    std::vector<ColliderRec*> solids;    // in compound order
    std::vector<ColliderRec*> triggers;  // follow the body
    std::vector<JointRec*> joints;       // joints using this body (either side)
    btVector3 com{0, 0, 0};              // centre of mass in the object's frame
    bool dirty = false;                  // queued for Flush
    bool inWorld = false;
    bool kinematicInWorld = false;  // the kinematic state the world holds
    uint64_t version = 0;
    Pose prev, cur;
    bool hasMoveTarget = false;
    Vector3 movePosition{};
    Quaternion moveRotation{};
    bool movedKinematic = false;  // a MovePosition target was applied this step
    btVector3 preVelocity{0, 0, 0};
    int depth = 0;
    bool moved = false;   // the last step moved it
    bool parked = false;  // fell out of the level: out of the world until moved by a script
};

struct JointRec {
    PhysicsWorld* world = nullptr;
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRec* own = nullptr;
    BodyRec* connected = nullptr;
    bool dirty = false;
    bool broken = false;
    bool warned = false;
    // The joint's frame in the connected object's frame (or the world), fixed when the joint
    // is first made, so a rebuilt joint keeps its rest pose.
    bool hasConnectedFrame = false;
    const Rigidbody* frameConnected = nullptr;
    btTransform connectedFrame;
};

// The per-pair state of contacts between two colliders.
struct PairKey {
    uint64_t a = 0, b = 0;  // instance ids, a < b
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the running engine, or null.
    static PhysicsWorld* Current();

    btDiscreteDynamicsWorld* bullet() const;

    // Components join and leave.
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void MarkBodyDirty(BodyRec& b);
    void UpdateMass(BodyRec& b);         // mass or centre of mass changed
    void ApplyBodySettings(BodyRec& b);  // drag, gravity, constraints: no rebuild
    void TeleportFromTransform(BodyRec& b);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    enum class Change { Shape, Trigger, Material };
    void ColliderChanged(Collider& c, Change what);
    void ForgetCollider(Collider& c);  // destroyed: drop its ignore pairs
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void JointChanged(Joint& j);
    void JointTargetChanged(Joint& j);

    // One physics step of dt seconds.
    void Step(float dt);
    // Structural changes now (queries call it); SyncTransforms also applies moved transforms.
    void Flush();
    void SyncTransforms();

    // Queries and settings (Physics.h is the scripts' face of these).
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction q);
    Vector3 gravity() const { return gravity_; }
    void set_gravity(Vector3 g);
    bool queriesHitTriggers = true;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
    int solverIterations() const;
    void set_solverIterations(int n);
    void set_sceneUnloading(bool u) { unloading_ = u; }

    // For the filter callback.
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

    // For drawing: each body that moved in the last step, at its pose `alpha` of the way from
    // the step before (bodies a script has moved since are left where they were put).
    void DrawnPoses(float alpha, std::vector<InterpolatedPose>& out) const;

    // Counts, for tests and benchmarks.
    size_t bodyCount() const { return bodies_.size(); }
    size_t colliderCount() const { return colliders_.size(); }
    size_t activePairCount() const { return active_.size(); }
    size_t awakeBodyCount() const;
    size_t parkedBodyCount() const;

  private:
    struct Active {
        PairKey key;
        Collider* a;
        Collider* b;
    };
    struct Event;
    void Queue(ColliderRec& r);
    void Queue(BodyRec& b);
    void Queue(JointRec& j);
    BodyRec* FindBodyFor(const Collider& c) const;
    void Attach(ColliderRec& r, BodyRec* body);
    void Detach(ColliderRec& r);
    void RemoveStandaloneObject(ColliderRec& r);
    void BuildColliderShape(ColliderRec& r);
    void BuildStandalone(ColliderRec& r);
    void RebuildBody(BodyRec& b);
    void ComputeLayout(BodyRec& b, const btTransform& objPose, btVector3& inertia);
    void RemoveBodyFromWorld(BodyRec& b);
    void DestroyConstraint(JointRec& j);
    void BuildJoint(JointRec& j);
    void FlushJoints();
    void SyncBodies(bool stepping);
    void SyncStatics();
    void WriteBack();
    void UpdateTriggerProxies(BodyRec& b);
    void RefreshProxy(btCollisionObject* o);
    void RefreshLayers(int a, int b);
    void CapSpins();
    void ApplyCrossDrag(float dt);
    void ParkFallen();
    void CheckJoints();
    void ScanContacts();
    void LeaveWorld(Collider& c);
    void Deliver(std::vector<Event>& events);
    bool IsActivePair(const PairKey& k) const;
    Collider* Resolve(const btCollisionObject* o, int index) const;
    btVector3 VelocityOf(const Collider* c) const;
    bool StartsInside(const ColliderRec& r, const btCollisionObject* obj, int child,
                      const btVector3& p) const;

    void StepOnce(float dt);
    struct StepTrace;
    std::unique_ptr<StepTrace> trace_;
    class Filter;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    btEmptyShape emptyShape_;

    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    std::vector<std::unique_ptr<JointRec>> joints_;
    std::vector<BodyRec*> dirtyBodies_;
    std::vector<ColliderRec*> dirtyColliders_;
    std::vector<JointRec*> dirtyJoints_;
    std::vector<BodyRec*> byDepth_;
    // Static colliders' transforms, polled each step for moves: kept compact, as a level may
    // hold thousands.
    struct StaticEntry {
        Transform* transform;
        uint64_t version;
        ColliderRec* rec;
    };
    std::vector<StaticEntry> statics_;
    size_t layerCursor_ = 0;
    // The static world's bounds, for parking bodies that fell out of it.
    bool boundsDirty_ = true;
    bool hasBounds_ = false;
    btVector3 boundsLo_{0, 0, 0}, boundsHi_{0, 0, 0};
    uint32_t parkCountdown_ = 0;
    void AddStatic(ColliderRec& r);
    void RemoveStatic(ColliderRec& r);
    struct ParentInverse {
        const Transform* parent;
        Matrix4x4 inverse;
        Quaternion rotation;
    };
    std::vector<ParentInverse> parents_;  // write-back scratch
    // Shapes a compound may still point at until its body is rebuilt.
    std::vector<ShapeData> graveyard_;

    std::vector<Active> active_;  // pairs in contact, sorted by key
    uint32_t collide_[32];        // layer collision matrix: bit b of collide_[a]
    struct PairHash {
        size_t operator()(const PairKey& k) const {
            return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
        }
    };
    std::unordered_set<PairKey, PairHash> ignored_;
    Vector3 gravity_{0, -9.81f, 0};
    float lastStep_ = 0.01f;
    bool aabbsStale_ = false;
    bool unloading_ = false;
    int delivering_ = 0;
};

}  // namespace sl::physics
