/*
 * Builds triangle meshes from shape descriptions and shares them between users. MeshLibrary::Get
 * uses the dumped desc as its cache key; on a miss Make checks the parameters and calls one shape
 * function, which fills a Builder and ends in Finish for winding, key and bounds. The key stored
 * in the mesh is also how Coarser works: it is parsed back into a desc, given fewer segments and
 * passed to Get again. Cached meshes stay until Trim finds that nothing else holds them.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace sl {

namespace {

// Collects one mesh. Faces that meet at a hard edge add their own vertices, since a vertex has a
// single normal and uv. Finish moves the mesh out, so a Builder is good for one mesh.
struct Builder {
    Mesh m;
    uint32_t V(Vector3 p, Vector3 n, Vector2 uv) {
        m.vertices.push_back({p, n, uv});
        return uint32_t(m.vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    // Corners in order around the face (either way round: Finish turns every triangle out).
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 ua, Vector2 ub, Vector2 uc,
              Vector2 ud) {
        uint32_t i = V(a, n, ua), j = V(b, n, ub), k = V(c, n, uc), l = V(d, n, ud);
        Tri(i, j, k);
        Tri(i, k, l);
    }
    // Every triangle counter-clockwise seen from the side its vertex normals point to.
    Mesh Finish(const std::string& key) {
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const Vertex& a = m.vertices[m.indices[t]];
            const Vertex& b = m.vertices[m.indices[t + 1]];
            const Vertex& c = m.vertices[m.indices[t + 2]];
            Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
            // The cross product gives the side the triangle now faces; if that opposes the summed
            // normals, swapping two corners turns it round. For (0,0,0), (1,0,0), (0,0,1) the
            // cross is (0,-1,0), so with normals of (0,1,0) the dot is -3 and the corners swap.
            // This is why shape functions may list corners in either order but must give correct
            // normals.
            if (Vector3::Dot(face, a.normal + b.normal + c.normal) < 0)
                std::swap(m.indices[t + 1], m.indices[t + 2]);
        }
        m.key = key;
        m.ComputeBounds();
        return std::move(m);
    }
};

// Maps a shape built along y onto another axis (x or z).
Vector3 Axis(Vector3 p, char axis) {
    if (axis == 'x') return {p.y, p.x, p.z};
    if (axis == 'z') return {p.x, p.z, p.y};
    return p;
}

// Swapping two coordinates mirrors the shape and so reverses its winding. It has to run before
// Finish, which puts the winding right and measures the bounds.
void MapAxis(Mesh& m, char axis) {
    if (axis == 'y') return;
    for (auto& v : m.vertices) {
        v.position = Axis(v.position, axis);
        v.normal = Axis(v.normal, axis);
    }
}

Mesh Box(Vector3 s, const std::string& key) {
    Builder b;
    Vector3 h = s * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // u and v run along the other two axes.
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            // Reads x, y and z as an array of three floats, so one formula serves all six faces.
            // For axis 1 and sign 1, u runs along z and v along x, so P(-1, 1) is (h.x, h.y,
            // -h.z).
            auto P = [&](float u, float v) {
                float c[3];
                c[axis] = sign * (&h.x)[axis];
                c[ua] = u * (&h.x)[ua];
                c[va] = v * (&h.x)[va];
                return Vector3(c[0], c[1], c[2]);
            };
            Vector3 n;
            (&n.x)[axis] = sign;
            b.Quad(P(-1, -1), P(1, -1), P(1, 1), P(-1, 1), n, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        }
    return b.Finish(key);
}

Mesh Wedge(Vector3 s, const std::string& key) {
    Builder b;
    Vector3 h = s * 0.5f;
    // lo is the low edge at -x, hi the top edge at +x, and br the bottom edge straight below hi.
    Vector3 lo0{-h.x, -h.y, -h.z}, lo1{-h.x, -h.y, h.z}, hi0{h.x, h.y, -h.z}, hi1{h.x, h.y, h.z};
    Vector3 br0{h.x, -h.y, -h.z}, br1{h.x, -h.y, h.z};
    b.Quad(lo0, br0, br1, lo1, {0, -1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});  // bottom
    b.Quad(br0, hi0, hi1, br1, {1, 0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});   // back wall
    // The ramp rises along (s.x, s.y), and (-s.y, s.x) is at right angles to it, pointing up
    // because sizes are above 0. A size of 4 by 1.5 gives about (-0.35, 0.94, 0).
    Vector3 slope = Vector3(-s.y, s.x, 0).normalized();
    b.Quad(lo0, hi0, hi1, lo1, slope, {0, 0}, {1, 0}, {1, 1}, {0, 1});  // the ramp
    for (float z : {-h.z, h.z}) {
        Vector3 n{0, 0, z < 0 ? -1.0f : 1.0f};
        b.Tri(b.V({-h.x, -h.y, z}, n, {0, 0}), b.V({h.x, -h.y, z}, n, {1, 0}), b.V({h.x, h.y, z}, n, {1, 1}));
    }
    return b.Finish(key);
}

Mesh Cylinder(float r, float height, int seg, char axis, const std::string& key) {
    Builder b;
    float hh = height * 0.5f;
    // Runs to seg inclusive: the last pair lies on the first but has u = 1, so the texture does
    // not run backwards across the final segment. 24 segments make 25 pairs.
    for (int i = 0; i <= seg; ++i) {
        float a = 2 * kPi * float(i) / float(seg);
        Vector3 n{std::cos(a), 0, std::sin(a)};
        b.V({n.x * r, -hh, n.z * r}, n, {float(i) / float(seg), 0});
        b.V({n.x * r, hh, n.z * r}, n, {float(i) / float(seg), 1});
    }
    for (int i = 0; i < seg; ++i) {
        // Pair i has its bottom vertex at 2i and its top at 2i + 1, so a + 2 and a + 3 are the
        // next pair.
        uint32_t a = uint32_t(2 * i);
        b.Tri(a, a + 2, a + 3);
        b.Tri(a, a + 3, a + 1);
    }
    // The caps repeat the rim with normals along the axis, which keeps the edge sharp. The centre
    // is c and the rim follows from c + 1, so the fan's last triangle ends on the repeated point c
    // + 1 + seg.
    for (float y : {-hh, hh}) {
        Vector3 n{0, y < 0 ? -1.0f : 1.0f, 0};
        uint32_t c = b.V({0, y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i <= seg; ++i) {
            float a = 2 * kPi * float(i) / float(seg);
            b.V({std::cos(a) * r, y, std::sin(a) * r}, n,
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int i = 0; i < seg; ++i) b.Tri(c, c + 1 + uint32_t(i), c + 2 + uint32_t(i));
    }
    MapAxis(b.m, axis);
    return b.Finish(key);
}

// Rings of a round body: each (radius, y) with the normal's (horizontal part, y).
Mesh Lathe(const std::vector<std::pair<Vector2, Vector2>>& rings, int seg, char axis,
           const std::string& key) {
    // Turns each ring into a row of seg + 1 vertices and joins neighbouring rows with two
    // triangles per segment. It needs at least two rings, because v is the ring number divided by
    // rings.size() - 1.
    Builder b;
    for (size_t r = 0; r < rings.size(); ++r) {
        auto [p, n] = rings[r];
        for (int i = 0; i <= seg; ++i) {
            float a = 2 * kPi * float(i) / float(seg);
            float c = std::cos(a), s = std::sin(a);
            b.V({c * p.x, p.y, s * p.x}, Vector3(c * n.x, n.y, s * n.x).normalized(),
                {float(i) / float(seg), float(r) / float(rings.size() - 1)});
        }
    }
    uint32_t row = uint32_t(seg + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t i = 0; i < uint32_t(seg); ++i) {
            uint32_t a = r * row + i, c = a + row;
            b.Tri(a, a + 1, c + 1);
            b.Tri(a, c + 1, c);
        }
    // Drop triangles squashed to nothing at the poles.
    std::vector<uint32_t> kept;
    for (size_t t = 0; t < b.m.indices.size(); t += 3) {
        const auto& v = b.m.vertices;
        Vector3 pa = v[b.m.indices[t]].position, pb = v[b.m.indices[t + 1]].position,
                pc = v[b.m.indices[t + 2]].position;
        // The squared cross product is four times the squared area. A small limit is used instead
        // of zero because sin(kPi) in floats is not exactly 0, so a pole ring is a tiny circle.
        // Only indices are dropped; the pole vertices stay in the array.
        if (Vector3::Cross(pb - pa, pc - pa).sqrMagnitude() > 1e-12f)
            kept.insert(kept.end(), {b.m.indices[t], b.m.indices[t + 1], b.m.indices[t + 2]});
    }
    b.m.indices = std::move(kept);
    MapAxis(b.m, axis);
    return b.Finish(key);
}

Mesh Sphere(float r, int seg, const std::string& key) {
    std::vector<std::pair<Vector2, Vector2>> rings;
    // Half as many bands as segments keeps the steps even: 24 segments give 12 bands, 15 degrees
    // each way.
    int n = std::max(2, seg / 2);
    for (int i = 0; i <= n; ++i) {
        float t = kPi * float(i) / float(n);  // 0 at the bottom pole
        // A point on the unit circle, from (0,-1) at the bottom through (1,0) at the equator,
        // serves as both the scaled position and the normal.
        Vector2 dir{std::sin(t), -std::cos(t)};
        rings.push_back({dir * r, dir});
    }
    return Lathe(rings, seg, 'y', key);
}

Mesh Capsule(float r, float height, int seg, char axis, const std::string& key) {
    // Half the length of the straight part, since height includes both round ends: radius 0.3 and
    // height 1.5 give 0.45. A height under two radii gives 0, which is a sphere.
    float c = std::max(0.0f, height * 0.5f - r);
    std::vector<std::pair<Vector2, Vector2>> rings;
    int n = std::max(2, seg / 4);
    for (int i = 0; i <= n; ++i) {
        float t = 0.5f * kPi * float(i) / float(n);
        Vector2 dir{std::sin(t), -std::cos(t)};
        rings.push_back({Vector2(dir.x * r, dir.y * r - c), dir});
    }
    // Starts at the equator again, so that ring exists twice, at -c and +c, and the band Lathe
    // puts between them is the straight wall. When c is 0 the band has no height and its triangles
    // are dropped.
    for (int i = 0; i <= n; ++i) {
        float t = 0.5f * kPi + 0.5f * kPi * float(i) / float(n);
        Vector2 dir{std::sin(t), -std::cos(t)};
        rings.push_back({Vector2(dir.x * r, dir.y * r + c), dir});
    }
    return Lathe(rings, seg, axis, key);
}

Mesh Tube(float outer, float inner, float length, int seg, float arcDeg, float startDeg, char axis,
          const std::string& key) {
    Builder b;
    float hh = length * 0.5f;
    float arc = std::clamp(arcDeg, 1.0f, 360.0f) * kDeg2Rad, start = startDeg * kDeg2Rad;
    // seg counts a whole turn, so a part turn gets its share rounded up: 32 segments over 100
    // degrees is 8.9, so 9 steps.
    int steps = std::max(1, int(std::ceil(float(seg) * arc / (2 * kPi))));
    auto ring = [&](int i) {
        // Angles start at +x and turn towards +z while the tube stands along y. After MapAxis, a
        // tube along z starts at +x and turns towards +y, and one along x starts at +y and turns
        // towards +z.
        float a = start + arc * float(i) / float(steps);
        return Vector3(std::cos(a), 0, std::sin(a));
    };
    // Walls: outer faces out, inner faces in.
    for (float side : {1.0f, -1.0f}) {
        float r = side > 0 ? outer : inner;
        // The second wall's vertices follow the first's, so its indices need this offset.
        uint32_t base = uint32_t(b.m.vertices.size());
        for (int i = 0; i <= steps; ++i) {
            Vector3 d = ring(i);
            float u = float(i) / float(steps);
            b.V({d.x * r, -hh, d.z * r}, d * side, {u, 0});
            b.V({d.x * r, hh, d.z * r}, d * side, {u, 1});
        }
        for (int i = 0; i < steps; ++i) {
            uint32_t a = base + uint32_t(2 * i);
            b.Tri(a, a + 2, a + 3);
            b.Tri(a, a + 3, a + 1);
        }
    }
    // The two ends: rings between the radii.
    for (float y : {-hh, hh}) {
        Vector3 n{0, y < 0 ? -1.0f : 1.0f, 0};
        for (int i = 0; i < steps; ++i) {
            Vector3 d0 = ring(i), d1 = ring(i + 1);
            b.Quad(d0 * inner + Vector3(0, y, 0), d0 * outer + Vector3(0, y, 0),
                   d1 * outer + Vector3(0, y, 0), d1 * inner + Vector3(0, y, 0), n, {0, 0}, {1, 0}, {1, 1},
                   {0, 1});
        }
    }
    // A cut pipe shows its walls' thickness at both cuts.
    if (arcDeg < 360) {
        for (int end = 0; end < 2; ++end) {
            Vector3 d = ring(end ? steps : 0);
            // The tangent points towards growing angles, which is out of the wall at the last cut
            // and into it at the first, hence the sign change. With a start of 0, d is (1,0,0) and
            // the first cut faces (0,0,-1), away from the wall.
            Vector3 tangent{-d.z, 0, d.x};
            Vector3 n = end ? tangent : tangent * -1.0f;
            b.Quad(d * inner + Vector3(0, -hh, 0), d * outer + Vector3(0, -hh, 0),
                   d * outer + Vector3(0, hh, 0), d * inner + Vector3(0, hh, 0), n, {0, 0}, {1, 0}, {1, 1},
                   {0, 1});
        }
    }
    MapAxis(b.m, axis);
    return b.Finish(key);
}

Mesh Plane(Vector2 s, const std::string& key) {
    Builder b;
    float x = s.x * 0.5f, z = s.y * 0.5f;
    // The uv run up to the size itself, so texture density is the same for a small and a large
    // plane; QuadMesh runs 0 to 1 and stretches one picture over the whole quad.
    b.Quad({-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {0, 1, 0}, {0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y});
    return b.Finish(key);
}

Mesh QuadMesh(Vector2 s, const std::string& key) {
    Builder b;
    float x = s.x * 0.5f, y = s.y * 0.5f;
    b.Quad({-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}, {0, 0, -1}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    return b.Finish(key);
}

// Needs at least two points, which Make checks; the end walls read the first and last point
// directly.
Mesh Ground(const std::vector<Vector2>& pts, float depth, float bottom, const std::string& key) {
    Builder b;
    float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    size_t n = pts.size();
    // The top follows the line with normals shared between neighbouring segments.
    std::vector<Vector3> normals(n);
    for (size_t i = 0; i < n; ++i) {
        // The normal is taken at right angles to the line between both neighbours; an end point
        // uses its single segment. For (0,0), (10,0), (14,2) the middle one comes from (14,2) and
        // is about (-0.14, 0.99, 0).
        Vector2 a = pts[i > 0 ? i - 1 : i], c = pts[i + 1 < n ? i + 1 : i];
        Vector2 d = c - a;
        Vector3 nn = Vector3(-d.y, d.x, 0).normalized();
        // A line drawn from right to left would give normals pointing down, so they are turned up
        // here.
        normals[i] = nn.y < 0 ? nn * -1.0f : nn;
        // Neighbours at the same spot give no direction, so straight up stands in; a zero normal
        // would leave Finish nothing to orient by.
        if (normals[i].sqrMagnitude() == 0) normals[i] = {0, 1, 0};
    }
    float along = 0;
    uint32_t top = uint32_t(b.m.vertices.size());
    for (size_t i = 0; i < n; ++i) {
        // u is the distance walked along the line, not x, so steep parts do not stretch the
        // texture. The same three points get 0, 10 and about 14.47.
        if (i > 0) along += (pts[i] - pts[i - 1]).magnitude();
        b.V({pts[i].x, pts[i].y, z0}, normals[i], {along, 0});
        b.V({pts[i].x, pts[i].y, z1}, normals[i], {along, depth});
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        uint32_t a = top + 2 * i;
        b.Tri(a, a + 2, a + 3);
        b.Tri(a, a + 3, a + 1);
    }
    for (float z : {z0, z1}) {
        Vector3 nz{0, 0, z < 0 ? -1.0f : 1.0f};
        for (size_t i = 0; i + 1 < n; ++i) {
            Vector2 p = pts[i], q = pts[i + 1];
            // The uv are the point's own x and y, so the texture runs on unbroken from one
            // segment's side to the next.
            b.Quad({p.x, p.y, z}, {q.x, q.y, z}, {q.x, bottom, z}, {p.x, bottom, z}, nz, {p.x, p.y},
                   {q.x, q.y}, {q.x, bottom}, {p.x, bottom});
        }
    }
    Vector2 f = pts.front(), l = pts.back();
    // The end walls face away from the strip: the first faces -x for a line drawn left to right
    // and +x for one drawn the other way.
    float dir = l.x >= f.x ? 1.0f : -1.0f;
    b.Quad({f.x, bottom, z0}, {f.x, f.y, z0}, {f.x, f.y, z1}, {f.x, bottom, z1}, {-dir, 0, 0}, {0, bottom},
           {0, f.y}, {depth, f.y}, {depth, bottom});
    b.Quad({l.x, bottom, z0}, {l.x, l.y, z0}, {l.x, l.y, z1}, {l.x, bottom, z1}, {dir, 0, 0}, {0, bottom},
           {0, l.y}, {depth, l.y}, {depth, bottom});
    b.Quad({f.x, bottom, z0}, {l.x, bottom, z0}, {l.x, bottom, z1}, {f.x, bottom, z1}, {0, -1, 0}, {f.x, 0},
           {l.x, 0}, {l.x, depth}, {f.x, depth});
    return b.Finish(key);
}

// Reading the parameters of a desc.
struct Params {
    // A getter gives the default when its parameter is absent. Bad input is noted through Fail and
    // reading goes on, so a mesh may be built from rejected values; Make looks at ok afterwards
    // and throws it away.
    const Value& v;
    std::string& err;
    bool ok = true;
    float Num(const char* name, float def, float min = -1e30f) {
        const Value* p = v.isObject() ? v.find(name) : nullptr;
        if (!p) return def;
        if (!p->isNumber() || !std::isfinite(p->asNumber()) || p->asNumber() < min) {
            // The default min stands for no limit, and the message names a limit only when the
            // caller set one.
            Fail(std::string("\"") + name + "\" must be a number" +
                 (min > -1e29f ? " above " + std::to_string(min) : ""));
            return def;
        }
        return float(p->asNumber());
    }
    int Int(const char* name, int def, int min, int max) {
        float f = Num(name, float(def), float(min));
        if (f > float(max)) Fail(std::string("\"") + name + "\" is at most " + std::to_string(max));
        // Clamped even after a failure, because the shape is still built and its loops must stay
        // bounded. A fraction is cut off, so 12.7 becomes 12.
        return std::clamp(int(f), min, max);
    }
    Vector3 Vec3(const char* name, Vector3 def) {
        const Value* p = v.isObject() ? v.find(name) : nullptr;
        if (!p) return def;
        Vector3 out;
        std::string e;
        // An empty e means the numbers were read but one is not above 0, which selects the message
        // below.
        if (!ReadFloats(*p, &out.x, 3, e) || out.x <= 0 || out.y <= 0 || out.z <= 0)
            Fail(std::string(name) + ": " + (e.empty() ? "sizes must be above 0" : e));
        return out;
    }
    Vector2 Vec2(const char* name, Vector2 def) {
        const Value* p = v.isObject() ? v.find(name) : nullptr;
        if (!p) return def;
        Vector2 out;
        std::string e;
        if (!ReadFloats(*p, &out.x, 2, e) || out.x <= 0 || out.y <= 0)
            Fail(std::string(name) + ": " + (e.empty() ? "sizes must be above 0" : e));
        return out;
    }
    char Axis(char def) {
        const Value* p = v.isObject() ? v.find("axis") : nullptr;
        if (!p) return def;
        if (!p->isString() || (p->asString() != "x" && p->asString() != "y" && p->asString() != "z")) {
            Fail("\"axis\" must be \"x\", \"y\" or \"z\"");
            return def;
        }
        return p->asString()[0];
    }
    void Fail(const std::string& e) {
        // Keeps the first message, so a later check that fails as a consequence does not hide the
        // cause.
        if (ok) err = e;
        ok = false;
    }
};

std::map<std::string, std::shared_ptr<const Mesh>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Mesh>> c;
    return c;
}

std::shared_ptr<const Mesh> Make(const Value& desc, std::string& err) {
    std::string shape = desc.isString() ? desc.asString() : "";
    if (desc.isObject()) {
        const Value* s = desc.find("shape");
        if (!s || !s->isString()) return err = "a mesh needs a \"shape\"", nullptr;
        shape = s->asString();
    } else if (!desc.isString()) {
        return err = std::string("expected a shape name or {\"shape\": ...}, found ") + desc.typeName(),
               nullptr;
    }
    // The parameters each shape accepts. A new shape needs an entry here, a branch below and its
    // name in the error text.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> known = {
        {"box", {"size"}},
        {"wedge", {"size"}},
        {"cylinder", {"radius", "height", "segments", "axis"}},
        {"sphere", {"radius", "segments"}},
        {"capsule", {"radius", "height", "segments", "axis"}},
        {"tube", {"radius", "innerRadius", "length", "segments", "arc", "startAngle", "axis"}},
        {"plane", {"size"}},
        {"quad", {"size"}},
        {"ground", {"points", "depth", "bottom"}},
    };
    auto it = std::find_if(known.begin(), known.end(), [&](auto& k) { return k.first == shape; });
    if (it == known.end())
        return err = "unknown shape \"" + shape +
                     "\" (box, wedge, cylinder, sphere, capsule, tube, plane, quad, ground)",
               nullptr;
    // An unknown key is refused, since a misspelt one would otherwise quietly give the default.
    if (desc.isObject())
        for (auto& [k, _] : desc.asObject())
            if (k != "shape" && std::find(it->second.begin(), it->second.end(), k) == it->second.end())
                return err = shape + ": unknown parameter \"" + k + "\"", nullptr;
    Params p{desc, err};
    std::string key = desc.Dump();
    Mesh m;
    if (shape == "box") m = Box(p.Vec3("size", {1, 1, 1}), key);
    if (shape == "wedge") m = Wedge(p.Vec3("size", {1, 1, 1}), key);
    if (shape == "cylinder")
        m = Cylinder(p.Num("radius", 0.5f, 1e-4f), p.Num("height", 1, 1e-4f), p.Int("segments", 24, 3, 256),
                     p.Axis('y'), key);
    if (shape == "sphere") m = Sphere(p.Num("radius", 0.5f, 1e-4f), p.Int("segments", 24, 4, 256), key);
    if (shape == "capsule") {
        float r = p.Num("radius", 0.5f, 1e-4f);
        // The height is raised to at least two radii: radius 0.5 with height 0.6 makes a capsule 1
        // high, a plain ball.
        m = Capsule(r, std::max(p.Num("height", 2, 1e-4f), 2 * r), p.Int("segments", 24, 4, 256), p.Axis('y'),
                    key);
    }
    if (shape == "tube") {
        float outer = p.Num("radius", 1, 1e-4f);
        // Read after the radius because its default depends on it: a radius of 2 gives 1.6.
        float inner = p.Num("innerRadius", outer * 0.8f, 0);
        if (inner >= outer) p.Fail("\"innerRadius\" must be below \"radius\"");
        m = Tube(outer, inner, p.Num("length", 1, 1e-4f), p.Int("segments", 32, 3, 256), p.Num("arc", 360, 1),
                 p.Num("startAngle", 0), p.Axis('y'), key);
    }
    if (shape == "plane") m = Plane(p.Vec2("size", {10, 10}), key);
    if (shape == "quad") m = QuadMesh(p.Vec2("size", {1, 1}), key);
    if (shape == "ground") {
        const Value* pts = desc.isObject() ? desc.find("points") : nullptr;
        std::vector<Vector2> line;
        // Returns at once instead of using Fail, as Ground cannot be built without two points.
        if (!pts || !pts->isArray() || pts->size() < 2)
            return err = "ground: \"points\" needs two [x, y] or more", nullptr;
        float lowest = 1e30f;
        for (size_t i = 0; i < pts->size(); ++i) {
            Vector2 q;
            std::string e;
            if (!ReadFloats(pts->asArray()[i], &q.x, 2, e))
                return err = "ground: point " + std::to_string(i) + ": " + e, nullptr;
            line.push_back(q);
            lowest = std::min(lowest, q.y);
        }
        // The default is 2 below the lowest point, so it passes the check that follows; a bottom
        // level with that point is refused.
        float bottom = p.Num("bottom", lowest - 2);
        if (bottom >= lowest) p.Fail("\"bottom\" must lie below every point");
        m = Ground(line, p.Num("depth", 4, 1e-4f), bottom, key);
    }
    if (!p.ok) {
        // Fail wrote into this same err through the reference in p, so only the shape name is put
        // in front.
        err = shape + ": " + err;
        return nullptr;
    }
    return std::make_shared<const Mesh>(std::move(m));
}

}  // namespace

void Mesh::ComputeBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starts from a real vertex, not from zero, so a mesh lying away from the origin does not get
    // bounds stretched to reach it.
    bounds.min = bounds.max = vertices[0].position;
    for (auto& v : vertices) {
        bounds.min = {std::min(bounds.min.x, v.position.x), std::min(bounds.min.y, v.position.y),
                      std::min(bounds.min.z, v.position.z)};
        bounds.max = {std::max(bounds.max.x, v.position.x), std::max(bounds.max.y, v.position.y),
                      std::max(bounds.max.z, v.position.z)};
    }
}

std::shared_ptr<const Mesh> MeshLibrary::Get(const Value& desc, std::string& error) {
    // Equality is by text, so "box" and {"shape": "box"} are cached as two meshes although they
    // have the same form.
    std::string key = desc.Dump();
    auto& c = Cache();
    if (auto it = c.find(key); it != c.end()) return it->second;
    auto m = Make(desc, error);
    // A failed desc is not remembered; asking again runs the checks again and reports the error
    // again.
    if (m) c[key] = m;
    return m;
}

namespace {

// Per mesh: its segments when it is a round shape (0 when not), and its coarser forms.
struct RoundForms {
    std::weak_ptr<const Mesh> base;  // an entry of a mesh gone is made again for a new one
    int segments = 0;
    // The desc in object form, even when the mesh was named by a bare string, so that a segment
    // count can be set in it.
    Value desc;
    std::unordered_map<int, std::shared_ptr<const Mesh>> coarser;
};

std::unordered_map<const Mesh*, RoundForms>& Rounds() {
    static std::unordered_map<const Mesh*, RoundForms> r;
    return r;
}

RoundForms& RoundFormsOf(const std::shared_ptr<const Mesh>& mesh) {
    const Mesh& m = *mesh;
    RoundForms& r = Rounds()[&m];
    // The table is keyed by address, and a new mesh can be given the address of one that is gone.
    // Comparing the live owner catches that, and also a newly added entry, whose base is empty.
    if (r.base.lock() == mesh) return r;
    r = RoundForms{};
    // Set before the early returns below, so a mesh that is not round is parsed only once; it
    // keeps 0 segments and Coarser hands it straight back.
    r.base = mesh;
    std::string err;
    if (!Value::Parse(m.key, r.desc, err)) return r;
    if (r.desc.isString()) {
        std::string shape = r.desc.asString();
        r.desc = Value::MakeObject();
        r.desc["shape"] = shape;
    }
    const Value* shape = r.desc.find("shape");
    if (!shape || !shape->isString()) return r;
    const std::string& s = shape->asString();
    if (s != "sphere" && s != "capsule" && s != "cylinder") return r;
    const Value* seg = r.desc.find("segments");
    // The 24 must match the default that Make uses for these three shapes.
    r.segments = seg && seg->isNumber() ? int(seg->asNumber()) : 24;
    return r;
}

}  // namespace

// The result refers either to the caller's own pointer or to a slot in the table, so copy it if it
// has to outlive that pointer or a Trim.
const std::shared_ptr<const Mesh>& MeshLibrary::Coarser(const std::shared_ptr<const Mesh>& mesh,
                                                        int segments) {
    if (!mesh || mesh->key.empty()) return mesh;
    RoundForms& r = RoundFormsOf(mesh);
    if (segments >= r.segments) return mesh;
    auto& slot = r.coarser[segments];
    if (!slot) {
        // Changes a copy, leaving the stored desc intact for other counts. A sphere of radius 0.5
        // asked for 12 segments becomes the same desc with "segments" 12, cached like one named in
        // a scene.
        Value d = r.desc;
        d["segments"] = double(segments);
        std::string err;
        slot = Get(d, err);
        // Get refuses counts below the shape's minimum, 4 for a sphere or capsule and 3 for a
        // cylinder. Storing the mesh itself keeps the slot filled, so the request is not tried
        // again.
        if (!slot) slot = mesh;
    }
    return slot;
}

// The cache still holds an unused mesh while the first step runs, so that mesh goes in the second
// step and its coarser forms become free at a later Trim.
void MeshLibrary::Trim() {
    // Coarser forms go with the mesh they stand for.
    std::erase_if(Rounds(), [](const auto& kv) { return kv.second.base.expired(); });
    // A count of 1 means the cache is the only owner left.
    std::erase_if(Cache(), [](const auto& kv) { return kv.second.use_count() == 1; });
}

size_t MeshLibrary::size() {
    return Cache().size();
}

// out changes only once the mesh exists, so a bad desc leaves the old one in place. The desc is
// kept as it was written because Write gives it back unchanged. A null value is an error here,
// unlike for a material.
bool FieldCodec<MeshField>::Read(const Value& v, MeshField& out, LoadContext&, std::string& err) {
    auto m = MeshLibrary::Get(v, err);
    if (!m) return false;
    out.desc = v;
    out.mesh = std::move(m);
    return true;
}

}  // namespace sl
