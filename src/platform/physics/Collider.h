#pragma once
// Colliders: the shapes the physics tests. A collider belongs to the nearest Rigidbody on
// its object or above it; without one it is static level geometry. Sizes are in the
// object's local space and follow its scale (a sphere takes the largest axis, a capsule or
// cylinder its radius from the two axes across it).
//
// A trigger reports OnTriggerEnter / OnTriggerExit instead of pushing. Friction and
// bounciness of two colliders are averaged. A body takes friction and bounciness from its
// first solid collider, and its colliders' collision layer from the body's object.
//
// GroundCollider is level ground: a side-on polyline in the object's x-y plane, extruded
// along z over `depth`, built as one static triangle mesh (cheap at any length). It never
// moves with a body.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sl {

class Rigidbody;
template <typename C>
class TypeBuilder;

namespace physics {
struct ColliderRec;
class PhysicsWorld;
}  // namespace physics

enum class ColliderKind { Box, Sphere, Capsule, Cylinder, Mesh, Ground };
const char* ColliderKindName(ColliderKind k);

class Collider : public Component {
  public:
    ~Collider() override;

    virtual ColliderKind kind() const = 0;
    const char* kindName() const { return ColliderKindName(kind()); }

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool t);
    float friction() const { return friction_; }
    void set_friction(float f);
    float bounciness() const { return bounciness_; }
    void set_bounciness(float b);

    // The body this collider moves with (null for static colliders, or while out of the world).
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<Collider>& t);

  protected:
    // Logs a refused value naming the object; returns ok.
    bool Check(bool ok, const char* field, const std::string& value, const char* rule) const;
    void ShapeChanged();

  private:
    friend class physics::PhysicsWorld;
    physics::ColliderRec* rec_ = nullptr;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0;
};

class BoxCollider : public Collider {
  public:
    ColliderKind kind() const override { return ColliderKind::Box; }
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    Vector3 size() const { return size_; }
    void set_size(Vector3 s);

    static void Describe(TypeBuilder<BoxCollider>& t);

  private:
    Vector3 center_{};
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    ColliderKind kind() const override { return ColliderKind::Sphere; }
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    float radius() const { return radius_; }
    void set_radius(float r);

    static void Describe(TypeBuilder<SphereCollider>& t);

  private:
    Vector3 center_{};
    float radius_ = 0.5f;
};

// A collider round about its direction (0 = x, 1 = y, 2 = z; a wheel of a side-on bike: 2):
// a capsule or a cylinder of that radius and full length `height`.
class RoundCollider : public Collider {
  public:
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    float radius() const { return radius_; }
    void set_radius(float r);
    float height() const { return height_; }
    void set_height(float h);
    int direction() const { return direction_; }
    void set_direction(int d);

  protected:
    explicit RoundCollider(float height) : height_(height) {}

  private:
    Vector3 center_{};
    float radius_ = 0.5f;
    float height_;
    int direction_ = 1;
};

// The height includes the caps (a capsule is at least twice its radius long).
class CapsuleCollider : public RoundCollider {
  public:
    CapsuleCollider() : RoundCollider(2) {}
    ColliderKind kind() const override { return ColliderKind::Capsule; }
    static void Describe(TypeBuilder<CapsuleCollider>& t);
};

class CylinderCollider : public RoundCollider {
  public:
    CylinderCollider() : RoundCollider(1) {}
    ColliderKind kind() const override { return ColliderKind::Cylinder; }
    static void Describe(TypeBuilder<CylinderCollider>& t);
};

// The convex hull of its points (object space). At least four points spanning a volume.
class MeshCollider : public Collider {
  public:
    ColliderKind kind() const override { return ColliderKind::Mesh; }
    const std::vector<Vector3>& points() const { return points_; }
    void set_points(std::vector<Vector3> p);

    static void Describe(TypeBuilder<MeshCollider>& t);

  private:
    std::vector<Vector3> points_;
};

// Points run along the ground from left to right; the solid side is below the line.
class GroundCollider : public Collider {
  public:
    ColliderKind kind() const override { return ColliderKind::Ground; }
    const std::vector<Vector2>& points() const { return points_; }
    void set_points(std::vector<Vector2> p);
    float depth() const { return depth_; }
    void set_depth(float d);

    static void Describe(TypeBuilder<GroundCollider>& t);

  private:
    std::vector<Vector2> points_;
    float depth_ = 4;
};

}  // namespace sl
