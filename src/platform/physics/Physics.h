#pragma once
// The scripts' face of the physics world: ray casts, the layer collision matrix, switching
// collisions between two colliders, gravity. Everything acts on the running engine's
// PhysicsSystem; without one, queries miss and settings are refused with a log line.
//
// Ray casts see the world as the last physics step left it (plus colliders added since);
// a collider the ray starts inside is not hit. Triggers are hit unless told otherwise.
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace sl {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, or null
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Transform* transform() const;  // the body's, else the collider's
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Layers by name (content/layers.json names them; see core/Layers.h).
class LayerMask {
  public:
    int value = 0;
    constexpr LayerMask(int v = 0) : value(v) {}
    constexpr operator int() const { return value; }
    // Unknown names add nothing and are logged.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <typename... S>
    static int GetMask(const S&... names) {
        return GetMask({std::string_view(names)...});
    }
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
};

class Physics {
  public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // The global layer collision matrix; a layer with itself is allowed (a == b).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Two colliders never touch each other while set (their bodies, for compound bodies).
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider* a, const Collider* b);

    static Vector3 gravity();
    static void set_gravity(Vector3 g);
    static bool queriesHitTriggers();
    static void set_queriesHitTriggers(bool h);
    // Moves bodies and static colliders to their transforms now, instead of at the next step.
    static void SyncTransforms();
};

}  // namespace sl
