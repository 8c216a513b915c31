// Bullet shapes from collider values and the object's world scale.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace sl::physics {

namespace {

constexpr float kMargin = 0.04f;  // Bullet's default collision margin
// Upper limit for a hull's margin, lower than kMargin because Bullet adds this margin outside the
// hull's points.
constexpr float kHullMargin = 0.005f;

// False for zero, negatives, NaN and infinity; the comparison alone would let infinity through.
bool Positive(float v) {
    return std::isfinite(v) && v > 0;
}

// Keeps rounded corners small on small shapes, so the outside stays where the values say.
void FitMargin(btConvexInternalShape& s, float smallestHalf) {
    // A smallest half size of 0.1 gives a margin of 0.02; from 0.2 upwards it stays at 0.04.
    // Bullet takes the margin of a box or cylinder out of its half extents, so it has to stay
    // below the smallest of them.
    s.setMargin(std::min(kMargin, 0.2f * smallestHalf));
}

// Scale along `axis` (0 is x, 1 is y, anything else z), without its sign, so a mirrored object
// keeps its size.
float AxisScale(Vector3 s, int axis) {
    return std::fabs(axis == 0 ? s.x : axis == 1 ? s.y : s.z);
}
// A round section cannot become an ellipse, so the larger of the two scales across the axis
// counts: axis 1 at scale (2, 5, 3) gives 3.
float AcrossScale(Vector3 s, int axis) {
    Vector3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    return axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
}

}  // namespace

// Bakes the scale into the shape's own dimensions. Each failing return comes before `out` is
// filled, so on false `out` is empty and `why` holds a phrase without the object's name, which
// BuildColliderShape puts in front. `out.volume` serves ComputeLayout for sharing the mass.
bool BuildShape(const Collider& c, Vector3 scale, ShapeData& out, std::string& why) {
    out = {};
    if (!scale.IsFinite()) {
        why = "its object's scale " + ValueText(scale) + " is not finite";
        return false;
    }
    switch (c.kind()) {
        case ColliderKind::Box: {
            const auto& b = static_cast<const BoxCollider&>(c);
            Vector3 s = b.size();
            // Signs are dropped, so size 2 at scale -3 gives a half size of 3.
            Vector3 half{std::fabs(s.x * scale.x) * 0.5f, std::fabs(s.y * scale.y) * 0.5f,
                         std::fabs(s.z * scale.z) * 0.5f};
            if (!Positive(half.x) || !Positive(half.y) || !Positive(half.z)) {
                why = "size " + ValueText(s) + " at scale " + ValueText(scale) + " has no volume";
                return false;
            }
            auto shape = std::make_unique<btBoxShape>(ToBt(half));
            FitMargin(*shape, std::min({half.x, half.y, half.z}));
            out.volume = 8 * half.x * half.y * half.z;
            out.shape = std::move(shape);
            return true;
        }
        case ColliderKind::Sphere: {
            const auto& sp = static_cast<const SphereCollider&>(c);
            // A ball stays a ball under uneven scale: the largest axis wins, so radius 0.5 at
            // scale (1, 2, 1) becomes 1. Only the scale loses its sign; a negative radius is
            // refused below.
            float r = sp.radius() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
            if (!Positive(r)) {
                why = fmt::format("radius {} at scale {} is not positive", sp.radius(), ValueText(scale));
                return false;
            }
            out.volume = 4.0f / 3.0f * kPi * r * r * r;
            out.shape = std::make_unique<btSphereShape>(r);
            return true;
        }
        case ColliderKind::Capsule: {
            const auto& cp = static_cast<const RoundCollider&>(c);
            int d = cp.direction();
            float r = cp.radius() * AcrossScale(scale, d);
            float h = cp.height() * AxisScale(scale, d);
            // The height only has to be finite: one that is too short, or even negative, ends as a
            // plain ball through the clamp below.
            if (!Positive(r) || !std::isfinite(h)) {
                why = fmt::format("radius {} at scale {} is not positive", cp.radius(), ValueText(scale));
                return false;
            }
            // Bullet wants this length and not the full height. Height 2 with radius 0.5 gives 1;
            // height 0.8 with the same radius gives 0, a ball 1 unit tall.
            float mid = std::max(0.0f, h - 2 * r);  // length between the caps' centres
            if (d == 0)
                out.shape = std::make_unique<btCapsuleShapeX>(r, mid);
            else if (d == 2)
                out.shape = std::make_unique<btCapsuleShapeZ>(r, mid);
            else
                out.shape = std::make_unique<btCapsuleShape>(r, mid);
            out.volume = kPi * r * r * mid + 4.0f / 3.0f * kPi * r * r * r;
            return true;
        }
        case ColliderKind::Cylinder: {
            const auto& cy = static_cast<const RoundCollider&>(c);
            int d = cy.direction();
            float r = cy.radius() * AcrossScale(scale, d);
            float hh = cy.height() * AxisScale(scale, d) * 0.5f;
            if (!Positive(r) || !Positive(hh)) {
                why = fmt::format("radius {} and height {} at scale {} have no volume", cy.radius(),
                                  cy.height(), ValueText(scale));
                return false;
            }
            // Bullet takes half extents here, with the half height in the slot of the cylinder's
            // axis.
            std::unique_ptr<btCylinderShape> s;
            if (d == 0)
                s = std::make_unique<btCylinderShapeX>(btVector3(hh, r, r));
            else if (d == 2)
                s = std::make_unique<btCylinderShapeZ>(btVector3(r, r, hh));
            else
                s = std::make_unique<btCylinderShape>(btVector3(r, hh, r));
            FitMargin(*s, std::min(r, hh));
            out.volume = kPi * r * r * 2 * hh;
            out.shape = std::move(s);
            return true;
        }
        case ColliderKind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            // Four points are the fewest that can enclose a volume.
            if (m.points().size() < 4) {
                why = fmt::format("a convex hull needs at least 4 points, it has {}", m.points().size());
                return false;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            btVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
            for (Vector3 p : m.points()) {
                // The scale keeps its sign here, so a mirrored object gets a mirrored hull.
                btVector3 q = ToBt(Vector3::Scale(p, scale));
                if (!Finite(q)) {
                    why = "point " + ValueText(p) + " is not finite";
                    return false;
                }
                // False puts off the bounds update, which recalcLocalAabb does once after the loop
                // instead of once per point.
                hull->addPoint(q, false);
                lo.setMin(q);
                hi.setMax(q);
            }
            btVector3 ext = hi - lo;
            float minExt = std::min({ext.x(), ext.y(), ext.z()});
            // Measured after scaling, so a zero scale on one axis is refused here too.
            if (!(minExt > 1e-6f)) {
                why = "its points are flat: a convex hull needs points spanning a volume";
                return false;
            }
            hull->recalcLocalAabb();
            // Drops points inside the hull, which cost time in queries without changing the
            // outline.
            hull->optimizeConvexHull();
            // A hull 0.02 thin gets a margin of 0.002; from 0.05 upwards it is 0.005.
            hull->setMargin(std::min(kHullMargin, 0.1f * minExt));
            out.volume = ext.x() * ext.y() * ext.z();  // the bounding box is close enough for mass sharing
            out.shape = std::move(hull);
            return true;
        }
        case ColliderKind::Ground: {
            const auto& g = static_cast<const GroundCollider&>(c);
            // Half the depth: the strip reaches from -dz to dz around the object's plane, so depth
            // 4 at z scale 0.5 gives dz = 1.
            float dz = g.depth() * std::fabs(scale.z) * 0.5f;
            if (!Positive(dz)) {
                why = fmt::format("depth {} at scale {} is not positive", g.depth(), ValueText(scale));
                return false;
            }
            if (g.points().size() < 2) {
                why = fmt::format("ground needs at least 2 points, it has {}", g.points().size());
                return false;
            }
            auto mesh = std::make_unique<btTriangleMesh>(true, false);
            int tris = 0;
            // Each pair of neighbouring points becomes one quad of two triangles, so n distinct
            // points give n - 1 quads.
            for (size_t i = 0; i + 1 < g.points().size(); ++i) {
                Vector2 a = g.points()[i], b = g.points()[i + 1];
                btVector3 p0(a.x * scale.x, a.y * scale.y, 0), p1(b.x * scale.x, b.y * scale.y, 0);
                if (!Finite(p0) || !Finite(p1)) {
                    // Names the point at fault: i if p0 is bad, otherwise i + 1.
                    why = fmt::format("point {} is not finite", i + (Finite(p0) ? 1 : 0));
                    return false;
                }
                // Points less than 1e-6 apart would give triangles without area or a usable
                // normal.
                if ((p1 - p0).length2() < 1e-12f) continue;  // repeated point
                btVector3 n0(0, 0, -dz), n1(0, 0, dz);
                // Wound so the face normal points up-left of the direction of travel.
                mesh->addTriangle(p0 + n1, p1 + n1, p0 + n0, false);
                // Shares the diagonal from p1 + n1 to p0 + n0 with the first triangle and is wound
                // the same way: for ground running along +x both normals are +y.
                mesh->addTriangle(p1 + n1, p1 + n0, p0 + n0, false);
                tris += 2;
            }
            if (tris == 0) {
                why = "its points are all the same";
                return false;
            }
            // The shape refers to the triangle mesh without copying it, so `out.mesh` has to live
            // as long as `out.shape`.
            auto bvh = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
            // Without this a body landing hard on a joint between triangles (the diagonal of
            // every quad) is pushed along the edge's normal and skids sideways.
            out.edges = std::make_unique<btTriangleInfoMap>();
            // Attaches the map to the shape, which keeps only a pointer to it. BuildStandalone
            // sees `edges` and turns on the custom material callback for the object.
            btGenerateInternalEdgeInfo(bvh.get(), out.edges.get());
            out.shape = std::move(bvh);
            out.mesh = std::move(mesh);
            // Keeps the strip out of any body's compound and centre of mass, as ComputeLayout and
            // RebuildBody take convex shapes only.
            out.convex = false;
            out.volume = 0;
            return true;
        }
    }
    why = "unknown collider kind";
    return false;
}

}  // namespace sl::physics
