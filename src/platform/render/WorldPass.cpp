/*
 * Turns the scene as one camera sees it into draw data appended to the shared FrameData.
 * BuildWorldPass copies the camera into a CameraPass, shades a sky grid, culls mesh renderers and
 * sorts them into solid groups and see-through instances, then writes these as ranges of instances
 * and batches. Particle systems and labels follow as quads in their own vertex, index and batch
 * lists. A pass knows its share of the batch lists by first index and count, so the first indices
 * are read before anything is appended and the pass itself is pushed last.
 */
#include "platform/render/WorldPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/FrameBatches.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace sl {

namespace {

// A point is on the inner side when a*x + b*y + c*z + d >= 0; with (a, b, c) of unit length that
// sum is its distance from the plane in world units.
struct Plane {
    float a, b, c, d;
};

struct Frustum {
    Plane planes[6];

    explicit Frustum(const Matrix4x4& m) {
        // The matrix is stored column by column, so a row is every fourth element.
        auto row = [&](int r) { return std::array<float, 4>{m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r]}; };
        auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        for (int i = 0; i < 6; ++i) {
            // Clip space keeps -w <= x <= w, so row 3 plus row 0 and row 3 minus row 0 are the two
            // x planes, facing inward; y and z give the other four the same way.
            const auto& r = i < 2 ? r0 : i < 4 ? r1 : r2;
            float s = (i % 2 == 0) ? 1.0f : -1.0f;
            Plane p{r3[0] + s * r[0], r3[1] + s * r[1], r3[2] + s * r[2], r3[3] + s * r[3]};
            float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
            // Without unit normals the plane sum could not be compared with a radius in
            // SphereVisible.
            if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
            planes[i] = p;
        }
    }

    // Errs towards drawing: a sphere is rejected only when wholly behind one plane, so one just
    // outside a corner of the frustum may still pass.
    bool SphereVisible(Vector3 c, float r) const {
        for (const Plane& p : planes)
            if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -r) return false;
        return true;
    }
};

// Normals need the inverse transpose of the model's 3x3 part, or uneven scales would tilt them.
// Its columns are the cross products of the model's columns over the determinant: for scale (2, 1,
// 1), x is (1, 0, 0) / 2 = (0.5, 0, 0) while y and z stay unit axes. The signed determinant keeps
// normals on the right side of mirrored models.
void FillInstance(const Matrix4x4& m, Color color, MeshInstance& out) {
    std::memcpy(out.model, m.m, sizeof out.model);
    Vector3 a{m.m[0], m.m[1], m.m[2]}, b{m.m[4], m.m[5], m.m[6]}, c{m.m[8], m.m[9], m.m[10]};
    Vector3 x = Vector3::Cross(b, c), y = Vector3::Cross(c, a), z = Vector3::Cross(a, b);
    float det = Vector3::Dot(a, x);
    // A model flattened to a plane or scaled to almost nothing has no usable inverse; its own axes
    // stand in, which avoids dividing by zero.
    if (std::fabs(det) < 1e-12f) {
        x = a, y = b, z = c, det = 1;
    }
    float inv = 1.0f / det;
    const Vector3 cols[3] = {x * inv, y * inv, z * inv};
    for (int i = 0; i < 3; ++i) {
        out.normal[i * 3 + 0] = cols[i].x;
        out.normal[i * 3 + 1] = cols[i].y;
        out.normal[i * 3 + 2] = cols[i].z;
    }
    out.color[0] = color.r;
    out.color[1] = color.g;
    out.color[2] = color.b;
    out.color[3] = color.a;
}

// The longest of the three axis columns, used to turn a local radius into a world one that still
// encloses the mesh when the matrix has no shear.
float MaxScale(const Matrix4x4& m) {
    auto len = [&](int c) {
        return std::sqrt(m.m[c] * m.m[c] + m.m[c + 1] * m.m[c + 1] + m.m[c + 2] * m.m[c + 2]);
    };
    return std::max({len(0), len(4), len(8)});
}

// Fills only what comes straight from the camera; the sky and the batch ranges are set later by
// BuildWorldPass. FillSky relies on the inverse and position set here.
CameraPass BeginPass(const Camera& cam) {
    CameraPass pass;
    pass.viewProj = cam.viewProjection();
    pass.invViewProj = pass.viewProj.Inverse();
    pass.position = cam.transform()->position();
    pass.clear = int(cam.clearFlags);
    pass.background = cam.backgroundColor;
    return pass;
}

// The sky material's gradient at each point of the sky grid, by the height of the view
// direction through it, fading into the fog at the horizon.
void FillSky(CameraPass& pass, const FrameData& f) {
    const Material* sky = RenderSettings::skybox.get();
    Material defaultSky;
    // A missing skybox, or one whose material is not a sky, falls back to the colours of a default
    // Material.
    if (!sky || sky->shader != ShaderKind::Sky) sky = &defaultSky;
    pass.skyTop = sky->skyTop;
    pass.skyHorizon = sky->skyHorizon;
    pass.skyBottom = sky->skyBottom;
    for (int row = 0; row < kSkyRows; ++row)
        for (int col = 0; col < kSkyColumns; ++col) {
            float x = float(col) / (kSkyColumns - 1) * 2 - 1, y = float(row) / (kSkyRows - 1) * 2 - 1;
            float w;
            // Unprojects the grid point at depth 1; dividing by w gives the world point, and its
            // offset from the camera is the view direction.
            Vector3 far = TransformHomogeneous(pass.invViewProj, {x, y, 1}, &w);
            Vector3 dir = (far / w - pass.position).normalized();
            float t = dir.y;
            // Exponents below 1 make the colour leave the horizon quickly: at t = 0.1 the upper
            // sky is already about 28% of the way to skyTop.
            Color c = t > 0 ? Color::Lerp(pass.skyHorizon, pass.skyTop, std::pow(t, 0.55f))
                            : Color::Lerp(pass.skyHorizon, pass.skyBottom, std::pow(-t, 0.45f));
            // The fog is a narrow band of at most 85%: about 24% at t = 0.1 and practically
            // nothing at t = 0.5.
            if (f.fog) c = Color::Lerp(c, f.fogColor, std::pow(1 - std::fabs(t), 12.0f) * 0.85f);
            pass.sky[row * kSkyColumns + col] = {x, y, c.r, c.g, c.b};
        }
}

// How a mesh is drawn: instances with equal keys share one draw.
struct DrawKey {
    // The key borrows these pointers, so what they point to must stay in place until the Emit
    // functions have copied it. Comparison looks through them, at the mesh's identity and the
    // texture's text.
    const std::shared_ptr<const Mesh>* mesh;
    const std::string* texture;
    bool unlit;
    Vector2 tiling;
    bool operator==(const DrawKey& o) const {
        return mesh->get() == o.mesh->get() && unlit == o.unlit && tiling == o.tiling &&
               *texture == *o.texture;
    }
};

struct SolidGroup {
    DrawKey key;
    std::vector<MeshInstance> items;
};

struct SeeThrough {
    DrawKey key;
    // Squared distance to the camera; enough for ordering and saves a root.
    float dist;
    MeshInstance inst;
};

// The renderer's world matrix, moved to its drawn pose when it or a parent has one.
Matrix4x4 DrawnMatrix(const MeshRenderer& r, const PoseCorrections& corrections) {
    Matrix4x4 m = r.transform()->localToWorldMatrix();
    // The walk starts at the renderer itself and stops at the first correction found, so the
    // nearest one wins and they are not combined. It multiplies from the left because it acts on
    // world positions.
    if (!corrections.empty())
        for (const Transform* t = r.transform(); t; t = t->parent())
            if (auto it = corrections.find(t); it != corrections.end()) return it->second * m;
    return m;
}

// Round meshes are drawn with as many segments as their size on screen shows: the outline of
// the coarser one strays from the true circle by at most a quarter of a pixel.
int SegmentsShown(const CameraPass& pass, Vector3 center, float radius, int screenWidth) {
    const float* m = pass.viewProj.m;
    float w = m[3] * center.x + m[7] * center.y + m[11] * center.z + m[15];
    // A centre level with or behind the camera has no meaningful screen size, though part of the
    // mesh may be in view, so it gets the finest setting.
    if (w <= 1e-4f) return 256;
    // The length of the x row is the horizontal scale however the camera is turned. Clip x spans 2
    // across the screen, hence the half width below.
    float sx = std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
    float px = radius * sx / w * float(screenWidth) * 0.5f;
    constexpr float kStray = 0.25f;
    // Also keeps the argument of acos in range, as 1 - kStray / px drops below -1 for very small
    // px.
    if (px <= kStray) return 8;
    // An n-sided outline strays by px * (1 - cos(pi / n)); this solves for n. At px = 100 it gives
    // 45, rounded up to a multiple of 4 as 48.
    int n = int(std::ceil(kPi / std::acos(1 - kStray / px)));
    return std::max(8, (n + 3) / 4 * 4);
}

// Sorts the visible renderers into solid groups and see-through instances.
void GatherMeshes(const CameraPass& pass, const Frustum& frustum, const PoseCorrections& corrections,
                  int screenWidth, std::vector<SolidGroup>& groups, std::vector<SeeThrough>& clear) {
    // Static because keys store the addresses of these fallbacks beyond the loop iteration that
    // picks them.
    static const std::string none;
    static const Material plain;
    size_t lastGroup = 0;
    for (MeshRenderer* r : MeshRenderer::All()) {
        const Mesh* mesh = r->meshData();
        if (!mesh || !r->gameObject()->activeInHierarchy()) continue;
        const Material* mat = r->sharedMaterial.get();
        if (!mat) mat = &plain;
        if (mat->shader == ShaderKind::Sky) continue;
        Matrix4x4 m = DrawnMatrix(*r, corrections);
        Vector3 center = m.MultiplyPoint(mesh->bounds.center());
        // The half diagonal of the bounds, so the sphere encloses the whole box at any rotation.
        float radius = mesh->bounds.extents().magnitude() * MaxScale(m);
        if (!frustum.SphereVisible(center, radius)) continue;
        // A round shape's own radius: the middle one of its half sizes (a capsule's is its
        // cross-section's, a flat cylinder's its face's).
        Vector3 e = mesh->bounds.extents();
        float round = std::max(std::min(e.x, e.y), std::min(std::max(e.x, e.y), e.z)) * MaxScale(m);
        const std::shared_ptr<const Mesh>& drawn =
            MeshLibrary::Coarser(r->mesh.mesh, SegmentsShown(pass, center, round, screenWidth));
        // Untextured materials get a fixed tiling, so a difference that cannot show does not split
        // their batch.
        DrawKey key{&drawn, mat->texture.empty() ? &none : &mat->texture, mat->shader == ShaderKind::Unlit,
                    mat->texture.empty() ? Vector2(1, 1) : mat->tiling};
        // A colour below full alpha is sorted as see-through even if the material is not marked
        // transparent.
        if (mat->transparent || mat->color.a < 0.999f) {
            SeeThrough c{key, (center - pass.position).sqrMagnitude(), {}};
            FillInstance(m, mat->color, c.inst);
            clear.push_back(c);
            continue;
        }
        // Neighbours in the scene mostly share a batch: try the last one first.
        if (lastGroup >= groups.size() || !(groups[lastGroup].key == key)) {
            auto it =
                std::find_if(groups.begin(), groups.end(), [&](const SolidGroup& g) { return g.key == key; });
            if (it == groups.end()) it = groups.insert(groups.end(), SolidGroup{key, {}});
            lastGroup = size_t(it - groups.begin());
        }
        auto& items = groups[lastGroup].items;
        items.emplace_back();
        FillInstance(m, mat->color, items.back());
    }
}

void EmitSolids(const std::vector<SolidGroup>& groups, FrameData& f) {
    for (auto& g : groups) {
        if (g.items.empty()) continue;
        // The first instance index is the list's size before this group's items go in, so the
        // batch is built ahead of the insert.
        MeshBatch b{*g.key.mesh,
                    *g.key.texture,
                    g.key.unlit,
                    false,
                    g.key.tiling,
                    uint32_t(f.instances.size()),
                    uint32_t(g.items.size())};
        f.instances.insert(f.instances.end(), g.items.begin(), g.items.end());
        f.batches.push_back(b);
    }
}

// Far to near; neighbours in that order that draw alike share a batch.
void EmitSeeThrough(std::vector<SeeThrough>& clear, const CameraPass& pass, FrameData& f) {
    // Stable, so instances at equal distance keep the order they were gathered in.
    std::stable_sort(clear.begin(), clear.end(),
                     [](const SeeThrough& a, const SeeThrough& b) { return a.dist > b.dist; });
    for (auto& c : clear) {
        // Only the last batch may grow, since merging further back would break the depth order: A
        // A B A becomes batches of 2, 1 and 1. The firstBatch test keeps an instance out of the
        // previous camera's batch, and the transparent test out of the solids.
        if (!f.batches.empty() && f.batches.size() > pass.firstBatch && f.batches.back().transparent &&
            f.batches.back().mesh == *c.key.mesh && f.batches.back().texture == *c.key.texture &&
            f.batches.back().unlit == c.key.unlit && f.batches.back().tiling == c.key.tiling) {
            ++f.batches.back().count;
        } else {
            f.batches.push_back({*c.key.mesh, *c.key.texture, c.key.unlit, true, c.key.tiling,
                                 uint32_t(f.instances.size()), 1});
        }
        f.instances.push_back(c.inst);
    }
}

// World-space quads of this pass, facing the camera's `right` and `up` for particles.
struct QuadSink {
    FrameData& f;
    const CameraPass& pass;
    // Corners run bottom left, bottom right, top right, top left, and uv holds u0, v0, u1, v1. The
    // bottom corners take v1, as v grows downwards in the texture.
    void Quad(const std::string& tex, bool additive, const Vector3 p[4], const float uv[4], uint32_t rgba) {
        // Read before the vertices are added; indices count from the start of the frame's whole
        // vertex list, not from this pass.
        uint32_t base = uint32_t(f.quadVertices.size());
        f.quadVertices.push_back({p[0].x, p[0].y, p[0].z, uv[0], uv[3], rgba});
        f.quadVertices.push_back({p[1].x, p[1].y, p[1].z, uv[2], uv[3], rgba});
        f.quadVertices.push_back({p[2].x, p[2].y, p[2].z, uv[2], uv[1], rgba});
        f.quadVertices.push_back({p[3].x, p[3].y, p[3].z, uv[0], uv[1], rgba});
        uint32_t first = uint32_t(f.quadIndices.size());
        f.quadIndices.insert(f.quadIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        AddToBatches(f.quadBatches, tex, additive, first, 6, pass.firstQuadBatch);
    }
};

void AddParticles(const ParticleSystem& ps, Vector3 right, Vector3 up, QuadSink& sink) {
    std::string tex = ps.texture.empty() ? "#particle" : ps.texture.path;
    const float uv[4] = {0, 0, 1, 1};
    bool local = ps.simulationSpace == SimulationSpace::Local;
    const Matrix4x4& w = ps.transform()->localToWorldMatrix();
    for (const Particle& p : ps.particles()) {
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        Color tint = Color::Lerp(Color::white(), ps.endColor, t);
        Color c{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
        // Half the edge length, as corners are offset both ways from the centre. Size 2 with
        // endSize 0.5 at half life gives 2 * 0.75 * 0.5 = 0.75.
        float s = p.size * (1 + (ps.endSize - 1) * t) * 0.5f;
        float a = p.rotation * kDeg2Rad;
        // Turning both axes within the camera's plane spins the particle while it keeps facing the
        // viewer.
        Vector3 r = (right * std::cos(a) + up * std::sin(a)) * s;
        Vector3 u = (up * std::cos(a) - right * std::sin(a)) * s;
        // Only the position follows the transform in local space; the size is not scaled by it.
        Vector3 center = local ? w.MultiplyPoint(p.position) : p.position;
        const Vector3 corners[4] = {center - r - u, center + r - u, center + r + u, center - r + u};
        sink.Quad(tex, ps.additive, corners, uv, Pack(c));
    }
}

void AddLabel(const TextMesh& t, const Camera& cam, const CameraPass& pass, const FrameData& f,
              QuadSink& sink) {
    TextLayoutParams p;
    p.text = t.text;
    // Letters are set at about the size they appear on screen, so labels stay sharp near and
    // far; `fontSize` caps it.
    float depth = Vector3::Dot(t.transform()->position() - pass.position, cam.transform()->forward());
    // Height of one line in screen pixels. Depth is measured along the view axis, as perspective
    // needs, and held at 0.1 or more so that labels at or behind the camera do not divide by zero
    // or turn negative.
    float screenLine = cam.orthographic
                           ? t.characterSize * float(f.height) / (2 * cam.orthographicSize)
                           : t.characterSize * float(f.height) /
                                 (2 * std::tan(cam.fieldOfView * kDeg2Rad * 0.5f) * std::max(depth, 0.1f));
    // Rounded to even sizes, so a small camera move often keeps the same size. A line of 93.5
    // pixels gives 80.
    int px = int(std::lround(screenLine * 0.85f / 2)) * 2;
    // The upper bound is raised to 8 for smaller font sizes because std::clamp needs its low bound
    // not above its high one.
    p.pixelSize = std::clamp(px, 8, std::max(8, t.fontSize));
    p.style = t.fontStyle;
    p.alignment = t.anchor;
    p.wrap = false;
    p.color = t.color;
    TextLayout layout;
    if (!FontAtlas::Get().Layout(p, layout) || layout.lineHeight <= 0) return;
    // Brings layout pixels back to local units, so a line is characterSize tall whatever pixel
    // size was chosen.
    float s = t.characterSize / float(layout.lineHeight);
    const Matrix4x4& w = t.transform()->localToWorldMatrix();
    for (auto& q : layout.quads) {
        const Vector3 corners[4] = {w.MultiplyPoint({q.x * s, q.y * s, 0}),
                                    w.MultiplyPoint({(q.x + q.w) * s, q.y * s, 0}),
                                    w.MultiplyPoint({(q.x + q.w) * s, (q.y + q.h) * s, 0}),
                                    w.MultiplyPoint({q.x * s, (q.y + q.h) * s, 0})};
        const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
        sink.Quad("#atlas", false, corners, uv, Pack(q.color));
    }
}

// Particles and 3D labels, far to near.
void AddQuads(const Camera& cam, const CameraPass& pass, const Frustum& frustum, FrameData& f) {
    // Exactly one of the two pointers is set; AddQuads picks the drawing function by it.
    struct Item {
        float dist;
        const ParticleSystem* ps;
        const TextMesh* text;
    };
    std::vector<Item> items;
    // Particle systems are not tested against the frustum. Each is sorted as a whole by its
    // transform's position, and its particles keep their list order.
    for (ParticleSystem* ps : ParticleSystem::All())
        if (ps->particleCount() > 0 && ps->gameObject()->activeInHierarchy())
            items.push_back({(ps->transform()->position() - pass.position).sqrMagnitude(), ps, nullptr});
    for (TextMesh* t : TextMesh::All())
        if (!t->text.empty() && t->gameObject()->activeInHierarchy()) {
            Vector3 p = t->transform()->position();
            // The radius grows with the text's byte count, so a long label is kept when its origin
            // is off screen: 5 bytes at size 0.5 give 2.5.
            if (frustum.SphereVisible(p, t->characterSize * float(t->text.size())))
                items.push_back({(p - pass.position).sqrMagnitude(), nullptr, t});
        }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.dist > b.dist; });
    Quaternion camRot = cam.transform()->rotation();
    Vector3 right = camRot * Vector3::right(), up = camRot * Vector3::up();
    QuadSink sink{f, pass};
    for (auto& it : items) {
        if (it.ps)
            AddParticles(*it.ps, right, up, sink);
        else
            AddLabel(*it.text, cam, pass, f, sink);
    }
}

}  // namespace

// Expects the frame's size and fog settings to be in place already, since the sky, mesh detail and
// label sizes read them.
void BuildWorldPass(const Camera& cam, const PoseCorrections& corrections, FrameData& f) {
    CameraPass pass = BeginPass(cam);
    FillSky(pass, f);
    pass.firstBatch = uint32_t(f.batches.size());
    pass.firstQuadBatch = uint32_t(f.quadBatches.size());
    Frustum frustum(pass.viewProj);

    std::vector<SolidGroup> groups;
    std::vector<SeeThrough> clear;
    GatherMeshes(pass, frustum, corrections, f.width, groups, clear);
    // Solids go in before see-through instances, and the batch count is taken after both so that
    // it covers the two.
    EmitSolids(groups, f);
    EmitSeeThrough(clear, pass, f);
    pass.batchCount = uint32_t(f.batches.size()) - pass.firstBatch;

    AddQuads(cam, pass, frustum, f);
    pass.quadBatchCount = uint32_t(f.quadBatches.size()) - pass.firstQuadBatch;
    // The pass is copied into the list here, so its counts must be final by now.
    f.passes.push_back(pass);
}

}  // namespace sl
