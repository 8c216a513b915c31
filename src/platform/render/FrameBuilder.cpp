#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Interpolation.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace sl {

namespace {

uint32_t Pack(Color c) {
    auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

uint64_t HashBytes(uint64_t h, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

template <typename T>
uint64_t HashVec(uint64_t h, const std::vector<T>& v) {
    h = HashBytes(h, v.data(), v.size() * sizeof(T));
    return h ^ v.size();
}

struct Plane {
    float a, b, c, d;
};

void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    auto row = [&](int r) { return std::array<float, 4>{m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r]}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    for (int i = 0; i < 6; ++i) {
        const auto& r = i < 2 ? r0 : i < 4 ? r1 : r2;
        float s = (i % 2 == 0) ? 1.0f : -1.0f;
        Plane p{r3[0] + s * r[0], r3[1] + s * r[1], r3[2] + s * r[2], r3[3] + s * r[3]};
        float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
        out[i] = p;
    }
}

bool SphereVisible(const Plane planes[6], Vector3 c, float r) {
    for (int i = 0; i < 6; ++i)
        if (planes[i].a * c.x + planes[i].b * c.y + planes[i].c * c.z + planes[i].d < -r) return false;
    return true;
}

void FillInstance(const Matrix4x4& m, Color color, MeshInstance& out) {
    std::memcpy(out.model, m.m, sizeof out.model);
    Vector3 a{m.m[0], m.m[1], m.m[2]}, b{m.m[4], m.m[5], m.m[6]}, c{m.m[8], m.m[9], m.m[10]};
    Vector3 x = Vector3::Cross(b, c), y = Vector3::Cross(c, a), z = Vector3::Cross(a, b);
    float det = Vector3::Dot(a, x);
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

float MaxScale(const Matrix4x4& m) {
    auto len = [&](int c) {
        return std::sqrt(m.m[c] * m.m[c] + m.m[c + 1] * m.m[c + 1] + m.m[c + 2] * m.m[c + 2]);
    };
    return std::max({len(0), len(4), len(8)});
}

// The batches of the UI and of world quads: a new one whenever the texture changes.
void AddToBatches(std::vector<QuadBatch>& batches, const std::string& tex, bool additive, uint32_t firstIndex,
                  uint32_t count, uint32_t minFirst) {
    if (!batches.empty() && batches.size() > minFirst && batches.back().texture == tex &&
        batches.back().additive == additive && batches.back().first + batches.back().count == firstIndex) {
        batches.back().count += count;
        return;
    }
    batches.push_back({tex, additive, firstIndex, count});
}

struct UiSink {
    FrameData& f;
    void Quad(const std::string& tex, const Vector2 p[4], const Vector2 uv[4], uint32_t rgba,
              const Vector2 local[4], Vector2 half, float radius) {
        uint32_t base = uint32_t(f.uiVertices.size());
        for (int i = 0; i < 4; ++i)
            f.uiVertices.push_back(
                {p[i].x, p[i].y, uv[i].x, uv[i].y, rgba, local[i].x, local[i].y, half.x, half.y, radius});
        uint32_t first = uint32_t(f.uiIndices.size());
        f.uiIndices.insert(f.uiIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        AddToBatches(f.uiBatches, tex, false, first, 6, 0);
    }
    void Fan(const std::string& tex, Vector2 center, const std::vector<Vector2>& ring, const Affine2& a,
             Rect r, const Vector2 uv0, const Vector2 uv1, uint32_t rgba, Vector2 half, float radius) {
        auto uvOf = [&](Vector2 l) {
            float u = (l.x - r.x) / std::max(r.width, 1e-6f), v = (l.y - r.y) / std::max(r.height, 1e-6f);
            return Vector2(uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v);
        };
        float sx = a.scaleX(), sy = a.scaleY();
        Vector2 c = r.center();
        auto vert = [&](Vector2 l) {
            Vector2 s = a * l, uv = uvOf(l);
            f.uiVertices.push_back(
                {s.x, s.y, uv.x, uv.y, rgba, (l.x - c.x) * sx, (l.y - c.y) * sy, half.x, half.y, radius});
        };
        uint32_t base = uint32_t(f.uiVertices.size());
        vert(center);
        for (auto& p : ring) vert(p);
        uint32_t first = uint32_t(f.uiIndices.size());
        for (uint32_t i = 0; i + 1 < ring.size(); ++i)
            f.uiIndices.insert(f.uiIndices.end(), {base, base + 1 + i, base + 2 + i});
        if (ring.size() >= 2)
            AddToBatches(f.uiBatches, tex, false, first, uint32_t(3 * (ring.size() - 1)), 0);
    }
};

// Where a ray from `c` at angle `t` leaves the rectangle.
Vector2 Exit(Vector2 c, float t, Rect r) {
    Vector2 d{std::cos(t), std::sin(t)};
    float best = 1e30f;
    if (d.x > 1e-6f) best = std::min(best, (r.x + r.width - c.x) / d.x);
    if (d.x < -1e-6f) best = std::min(best, (r.x - c.x) / d.x);
    if (d.y > 1e-6f) best = std::min(best, (r.y + r.height - c.y) / d.y);
    if (d.y < -1e-6f) best = std::min(best, (r.y - c.y) / d.y);
    if (best > 1e29f) best = 0;
    return c + d * std::max(0.0f, best);
}

// The outline of a radial fill: from the start direction, `sweep` radians round `c`.
std::vector<Vector2> RadialRing(Vector2 c, float start, float sweep, float dir, Rect r) {
    std::vector<std::pair<float, Vector2>> pts;
    pts.push_back({0, Exit(c, start, r)});
    Vector2 corners[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    for (auto& k : corners) {
        Vector2 d = k - c;
        if (d.magnitude() < 1e-5f) continue;
        float a = std::atan2(d.y, d.x);
        float rel = std::fmod((a - start) * dir + 4 * kPi, 2 * kPi);
        if (rel > 1e-5f && rel < sweep - 1e-5f) pts.push_back({rel, k});
    }
    pts.push_back({sweep, Exit(c, start + dir * sweep, r)});
    std::sort(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Vector2> out;
    for (auto& p : pts) out.push_back(p.second);
    return out;
}

}  // namespace

uint64_t FrameData::Hash() const {
    uint64_t h = 0x12345;
    h = HashBytes(h, &width, sizeof width);
    h = HashBytes(h, &height, sizeof height);
    for (auto& p : passes) {
        h = HashBytes(h, p.viewProj.m, sizeof p.viewProj.m);
        h = HashBytes(h, &p.background, sizeof(Color) * 4);
        h = HashBytes(h, &p.clear, sizeof p.clear);
    }
    h = HashBytes(h, &lightDir, sizeof lightDir);
    h = HashBytes(h, &fogColor, sizeof fogColor);
    h = HashBytes(h, &ambient, sizeof ambient);
    h ^= fog;
    h = HashVec(h, instances);
    for (auto& b : batches) {
        const Mesh* m = b.mesh.get();
        h = HashBytes(h, &m, sizeof m);
        h = HashBytes(h, b.texture.data(), b.texture.size());
        h = HashBytes(h, &b.first, sizeof b.first * 2);
    }
    h = HashVec(h, quadVertices);
    h = HashVec(h, uiVertices);
    h = HashVec(h, uiIndices);
    for (auto* v : {&quadBatches, &uiBatches})
        for (auto& b : *v) {
            h = HashBytes(h, b.texture.data(), b.texture.size());
            h = HashBytes(h, &b.first, sizeof b.first * 2);
        }
    return h;
}

size_t FrameData::drawCalls() const {
    size_t n = batches.size() + quadBatches.size() + uiBatches.size();
    for (auto& p : passes)
        if (p.clear == int(CameraClearFlags::Skybox)) ++n;
    return n;
}

void FrameBuilder::Build(FrameData& f) {
    ++frame_;
    f.width = Screen::width();
    f.height = Screen::height();
    f.passes.clear();
    f.instances.clear();
    f.batches.clear();
    f.quadVertices.clear();
    f.quadIndices.clear();
    f.quadBatches.clear();
    f.uiVertices.clear();
    f.uiIndices.clear();
    f.uiBatches.clear();
    if (Light* sun = Light::sun()) {
        f.lightDir = sun->direction().normalized();
        f.lightColor = sun->color;
        f.lightColor.r *= sun->intensity;
        f.lightColor.g *= sun->intensity;
        f.lightColor.b *= sun->intensity;
    } else {
        f.lightDir = Vector3(0.35f, -1, 0.45f).normalized();
        f.lightColor = {0.9f, 0.88f, 0.82f, 1};
    }
    f.ambient = RenderSettings::ambientLight;
    f.fog = RenderSettings::fog;
    f.fogColor = RenderSettings::fogColor;
    f.fogStart = RenderSettings::fogStartDistance;
    f.fogEnd = std::max(RenderSettings::fogEndDistance, RenderSettings::fogStartDistance + 0.01f);

    corrections_.clear();
    if (auto& src = RenderInterpolation::source()) {
        static std::vector<InterpolatedPose> poses;
        poses.clear();
        src(Time::fixedAlpha, poses);
        for (auto& p : poses) {
            const Transform* t = p.transform;
            Matrix4x4 now = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
            Matrix4x4 then = Matrix4x4::TRS(p.position, p.rotation, Vector3::one());
            corrections_[t] = then * now.Inverse();
        }
    }
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) BuildCamera(*c, f);
    BuildUi(f);
    if (frame_ % 600 == 0) Trim();
}

void FrameBuilder::BuildCamera(const Camera& cam, FrameData& f) {
    CameraPass pass;
    pass.viewProj = cam.viewProjection();
    pass.invViewProj = pass.viewProj.Inverse();
    pass.position = cam.transform()->position();
    pass.clear = int(cam.clearFlags);
    pass.background = cam.backgroundColor;
    const Material* sky = RenderSettings::skybox.get();
    Material defaultSky;
    if (!sky || sky->shader != ShaderKind::Sky) sky = &defaultSky;
    pass.skyTop = sky->skyTop;
    pass.skyHorizon = sky->skyHorizon;
    pass.skyBottom = sky->skyBottom;
    for (int row = 0; row < kSkyRows; ++row)
        for (int col = 0; col < kSkyColumns; ++col) {
            float x = float(col) / (kSkyColumns - 1) * 2 - 1, y = float(row) / (kSkyRows - 1) * 2 - 1;
            float w;
            Vector3 far = TransformHomogeneous(pass.invViewProj, {x, y, 1}, &w);
            Vector3 dir = (far / w - pass.position).normalized();
            float t = dir.y;
            Color c = t > 0 ? Color::Lerp(pass.skyHorizon, pass.skyTop, std::pow(t, 0.55f))
                            : Color::Lerp(pass.skyHorizon, pass.skyBottom, std::pow(-t, 0.45f));
            if (f.fog) c = Color::Lerp(c, f.fogColor, std::pow(1 - std::fabs(t), 12.0f) * 0.85f);
            pass.sky[row * kSkyColumns + col] = {x, y, c.r, c.g, c.b};
        }
    pass.firstBatch = uint32_t(f.batches.size());
    pass.firstQuadBatch = uint32_t(f.quadBatches.size());
    Plane planes[6];
    FrustumPlanes(pass.viewProj, planes);

    struct Key {
        const std::shared_ptr<const Mesh>* mesh;
        const std::string* texture;
        bool unlit;
        Vector2 tiling;
        bool operator==(const Key& o) const {
            return mesh->get() == o.mesh->get() && unlit == o.unlit && tiling == o.tiling &&
                   *texture == *o.texture;
        }
    };
    struct Group {
        Key key;
        std::vector<MeshInstance> items;
    };
    std::vector<Group> groups;
    size_t lastGroup = 0;
    struct Clear {
        Key key;
        float dist;
        MeshInstance inst;
    };
    std::vector<Clear> clear;
    static const std::string none;
    for (MeshRenderer* r : MeshRenderer::All()) {
        const Mesh* mesh = r->meshData();
        if (!mesh || !r->gameObject()->activeInHierarchy()) continue;
        const Material* mat = r->sharedMaterial.get();
        static const Material plain;
        if (!mat) mat = &plain;
        if (mat->shader == ShaderKind::Sky) continue;
        Matrix4x4 m = r->transform()->localToWorldMatrix();
        if (!corrections_.empty())
            for (const Transform* t = r->transform(); t; t = t->parent())
                if (auto it = corrections_.find(t); it != corrections_.end()) {
                    m = it->second * m;
                    break;
                }
        Vector3 center = m.MultiplyPoint(mesh->bounds.center());
        float radius = mesh->bounds.extents().magnitude() * MaxScale(m);
        if (!SphereVisible(planes, center, radius)) continue;
        Key key{&r->mesh.mesh, mat->texture.empty() ? &none : &mat->texture, mat->shader == ShaderKind::Unlit,
                mat->texture.empty() ? Vector2(1, 1) : mat->tiling};
        if (mat->transparent || mat->color.a < 0.999f) {
            Clear c{key, (center - pass.position).sqrMagnitude(), {}};
            FillInstance(m, mat->color, c.inst);
            clear.push_back(c);
            continue;
        }
        // Neighbours in the scene mostly share a batch: try the last one first.
        if (lastGroup >= groups.size() || !(groups[lastGroup].key == key)) {
            auto it =
                std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; });
            if (it == groups.end()) it = groups.insert(groups.end(), Group{key, {}});
            lastGroup = size_t(it - groups.begin());
        }
        auto& items = groups[lastGroup].items;
        items.emplace_back();
        FillInstance(m, mat->color, items.back());
    }
    for (auto& g : groups) {
        if (g.items.empty()) continue;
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
    std::stable_sort(clear.begin(), clear.end(),
                     [](const Clear& a, const Clear& b) { return a.dist > b.dist; });
    for (auto& c : clear) {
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
    pass.batchCount = uint32_t(f.batches.size()) - pass.firstBatch;

    // Particles and 3D labels, far to near.
    struct Item {
        float dist;
        const ParticleSystem* ps;
        const TextMesh* text;
    };
    std::vector<Item> items;
    for (ParticleSystem* ps : ParticleSystem::All())
        if (ps->particleCount() > 0 && ps->gameObject()->activeInHierarchy())
            items.push_back({(ps->transform()->position() - pass.position).sqrMagnitude(), ps, nullptr});
    for (TextMesh* t : TextMesh::All())
        if (!t->text.empty() && t->gameObject()->activeInHierarchy()) {
            Vector3 p = t->transform()->position();
            if (SphereVisible(planes, p, t->characterSize * float(t->text.size())))
                items.push_back({(p - pass.position).sqrMagnitude(), nullptr, t});
        }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.dist > b.dist; });
    Quaternion camRot = cam.transform()->rotation();
    Vector3 right = camRot * Vector3::right(), up = camRot * Vector3::up();
    auto quad = [&](const std::string& tex, bool additive, const Vector3 p[4], const float uv[4],
                    uint32_t rgba) {
        uint32_t base = uint32_t(f.quadVertices.size());
        f.quadVertices.push_back({p[0].x, p[0].y, p[0].z, uv[0], uv[3], rgba});
        f.quadVertices.push_back({p[1].x, p[1].y, p[1].z, uv[2], uv[3], rgba});
        f.quadVertices.push_back({p[2].x, p[2].y, p[2].z, uv[2], uv[1], rgba});
        f.quadVertices.push_back({p[3].x, p[3].y, p[3].z, uv[0], uv[1], rgba});
        uint32_t first = uint32_t(f.quadIndices.size());
        f.quadIndices.insert(f.quadIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        AddToBatches(f.quadBatches, tex, additive, first, 6, pass.firstQuadBatch);
    };
    for (auto& it : items) {
        if (it.ps) {
            const ParticleSystem& ps = *it.ps;
            std::string tex = ps.texture.empty() ? "#particle" : ps.texture.path;
            const float uv[4] = {0, 0, 1, 1};
            bool local = ps.simulationSpace == SimulationSpace::Local;
            const Matrix4x4& w = ps.transform()->localToWorldMatrix();
            for (const Particle& p : ps.particles()) {
                float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
                Color tint = Color::Lerp(Color::white(), ps.endColor, t);
                Color c{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
                float s = p.size * (1 + (ps.endSize - 1) * t) * 0.5f;
                float a = p.rotation * kDeg2Rad;
                Vector3 r = (right * std::cos(a) + up * std::sin(a)) * s;
                Vector3 u = (up * std::cos(a) - right * std::sin(a)) * s;
                Vector3 center = local ? w.MultiplyPoint(p.position) : p.position;
                const Vector3 corners[4] = {center - r - u, center + r - u, center + r + u, center - r + u};
                quad(tex, ps.additive, corners, uv, Pack(c));
            }
        } else {
            const TextMesh& t = *it.text;
            TextLayoutParams p;
            p.text = t.text;
            // Letters are set at about the size they appear on screen, so labels stay sharp
            // near and far; `fontSize` caps it.
            float depth = Vector3::Dot(t.transform()->position() - pass.position, cam.transform()->forward());
            float screenLine =
                cam.orthographic
                    ? t.characterSize * float(f.height) / (2 * cam.orthographicSize)
                    : t.characterSize * float(f.height) /
                          (2 * std::tan(cam.fieldOfView * kDeg2Rad * 0.5f) * std::max(depth, 0.1f));
            int px = int(std::lround(screenLine * 0.85f / 2)) * 2;
            p.pixelSize = std::clamp(px, 8, std::max(8, t.fontSize));
            p.style = t.fontStyle;
            p.alignment = t.anchor;
            p.wrap = false;
            p.color = t.color;
            TextLayout layout;
            if (!FontAtlas::Get().Layout(p, layout) || layout.lineHeight <= 0) continue;
            float s = t.characterSize / float(layout.lineHeight);
            const Matrix4x4& w = t.transform()->localToWorldMatrix();
            for (auto& q : layout.quads) {
                const Vector3 corners[4] = {w.MultiplyPoint({q.x * s, q.y * s, 0}),
                                            w.MultiplyPoint({(q.x + q.w) * s, q.y * s, 0}),
                                            w.MultiplyPoint({(q.x + q.w) * s, (q.y + q.h) * s, 0}),
                                            w.MultiplyPoint({q.x * s, (q.y + q.h) * s, 0})};
                const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
                quad("#atlas", false, corners, uv, Pack(q.color));
            }
        }
    }
    pass.quadBatchCount = uint32_t(f.quadBatches.size()) - pass.firstQuadBatch;
    f.passes.push_back(pass);
}

const std::vector<TextQuad>* FrameBuilder::TextFor(uint64_t id, uint64_t key, const TextLayoutParams& p) {
    CachedText& c = texts_[id];
    c.frame = frame_;
    // A layout is only as good as the atlas it points into.
    uint64_t full = key ^ (FontAtlas::Get().generation() * 0x9e3779b97f4a7c15ull);
    if (c.key != full) {
        TextLayout layout;
        if (!FontAtlas::Get().Layout(p, layout)) return nullptr;
        c.quads = std::move(layout.quads);
        c.key = key ^ (FontAtlas::Get().generation() * 0x9e3779b97f4a7c15ull);
    }
    return &c.quads;
}

void FrameBuilder::Trim() {
    std::erase_if(texts_, [&](const auto& kv) { return kv.second.frame + 2 < frame_; });
}

void FrameBuilder::BuildUi(FrameData& f) {
    UiSink sink{f};
    Vector2 white = FontAtlas::whiteUv();
    std::function<void(const GameObject*, float)> visit = [&](const GameObject* go, float canvasScale) {
        if (!go->activeSelf()) return;
        for (auto& comp : go->components()) {
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (!g || !g->IsAlive() || !g->enabled()) continue;
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            Color col = g->drawColor();
            if (col.a <= 0.001f) continue;
            uint32_t rgba = Pack(col);
            const Affine2& a = rt->localToScreen();
            Rect r = rt->rect();
            if (auto* img = dynamic_cast<Image*>(g)) {
                std::string tex = img->sprite.empty() ? "#atlas" : img->sprite.path;
                Vector2 uv0 = img->sprite.empty() ? white : Vector2(0, 1),
                        uv1 = img->sprite.empty() ? white : Vector2(1, 0);
                if (img->preserveAspect && !img->sprite.empty() && textureSize) {
                    Vector2 ts = textureSize(img->sprite.path);
                    if (ts.x > 0 && ts.y > 0 && r.width > 0 && r.height > 0) {
                        float k = std::min(r.width / ts.x, r.height / ts.y);
                        Vector2 size{ts.x * k, ts.y * k};
                        r = Rect(r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f, size.x,
                                 size.y);
                    }
                }
                float sx = a.scaleX(), sy = a.scaleY();
                Vector2 half{r.width * 0.5f * sx, r.height * 0.5f * sy};
                float radius = std::min(img->cornerRadius * std::min(sx, sy), std::min(half.x, half.y));
                float fill = img->type == ImageType::Filled ? img->fillAmount() : 1.0f;
                if (fill <= 0) continue;
                if (img->type == ImageType::Filled && fill < 1 &&
                    (img->fillMethod == FillMethod::Horizontal || img->fillMethod == FillMethod::Vertical)) {
                    bool h = img->fillMethod == FillMethod::Horizontal;
                    bool fromEnd = img->fillOrigin == 1;
                    Rect cut = r;
                    Vector2 c0 = uv0, c1 = uv1;
                    if (h) {
                        cut.width = r.width * fill;
                        if (fromEnd) cut.x = r.x + r.width - cut.width;
                        float u0 = uv0.x + (uv1.x - uv0.x) * (fromEnd ? 1 - fill : 0);
                        float u1 = uv0.x + (uv1.x - uv0.x) * (fromEnd ? 1 : fill);
                        c0.x = u0, c1.x = u1;
                    } else {
                        cut.height = r.height * fill;
                        if (fromEnd) cut.y = r.y + r.height - cut.height;
                        float v0 = uv0.y + (uv1.y - uv0.y) * (fromEnd ? 1 - fill : 0);
                        float v1 = uv0.y + (uv1.y - uv0.y) * (fromEnd ? 1 : fill);
                        c0.y = v0, c1.y = v1;
                    }
                    Vector2 c = r.center();
                    Vector2 l[4] = {
                        cut.min(), {cut.x + cut.width, cut.y}, cut.max(), {cut.x, cut.y + cut.height}};
                    Vector2 p[4], lp[4];
                    for (int i = 0; i < 4; ++i)
                        p[i] = a * l[i], lp[i] = {(l[i].x - c.x) * sx, (l[i].y - c.y) * sy};
                    Vector2 uv[4] = {c0, {c1.x, c0.y}, c1, {c0.x, c1.y}};
                    sink.Quad(tex, p, uv, rgba, lp, half, radius);
                } else if (img->type == ImageType::Filled && fill < 1) {
                    Vector2 center = r.center();
                    float start = 0, sweep = 0;
                    float dir = img->fillClockwise ? -1.0f : 1.0f;
                    int o = img->fillOrigin & 3;
                    if (img->fillMethod == FillMethod::Radial360) {
                        const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
                        start = starts[o];
                        sweep = fill * 2 * kPi;
                    } else if (img->fillMethod == FillMethod::Radial180) {
                        // Round the middle of an edge: bottom, left, top, right.
                        const Vector2 mids[4] = {{center.x, r.y},
                                                 {r.x, center.y},
                                                 {center.x, r.y + r.height},
                                                 {r.x + r.width, center.y}};
                        const float from[4] = {kPi, kPi / 2, 0, -kPi / 2};
                        center = mids[o];
                        start = img->fillClockwise ? from[o] : from[o] + kPi;
                        sweep = fill * kPi;
                    } else {
                        // Round a corner: bottom-left, top-left, top-right, bottom-right.
                        const Vector2 corners[4] = {
                            r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
                        const float from[4] = {kPi / 2, 0, -kPi / 2, kPi};
                        center = corners[o];
                        start = img->fillClockwise ? from[o] : from[o] - kPi / 2;
                        sweep = fill * kPi / 2;
                    }
                    sink.Fan(tex, center, RadialRing(center, start, sweep, dir, r), a, r, uv0, uv1, rgba,
                             half, radius);
                } else {
                    Vector2 c = r.center();
                    Vector2 l[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
                    Vector2 p[4], lp[4];
                    for (int i = 0; i < 4; ++i)
                        p[i] = a * l[i], lp[i] = {(l[i].x - c.x) * sx, (l[i].y - c.y) * sy};
                    Vector2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
                    sink.Quad(tex, p, uv, rgba, lp, half, radius);
                }
            } else if (auto* text = dynamic_cast<Text*>(g)) {
                if (text->text.empty()) continue;
                float s = canvasScale;
                TextLayoutParams p;
                p.text = text->text;
                p.pixelSize = int(std::lround(float(text->fontSize) * s));
                p.style = text->fontStyle;
                p.width = std::round(r.width * s);
                p.height = std::round(r.height * s);
                p.alignment = text->alignment;
                p.wrap = text->wrap;
                p.lineSpacing = text->lineSpacing;
                p.richText = text->richText;
                p.color = col;
                uint64_t key = std::hash<std::string>{}(p.text);
                for (float v : {float(p.pixelSize), p.width, p.height, float(p.alignment), float(p.wrap),
                                p.lineSpacing, float(p.richText), float(p.style), col.r, col.g, col.b, col.a})
                    key = (key ^ std::hash<float>{}(v)) * 0x100000001b3ull;
                const std::vector<TextQuad>* quads = TextFor(text->GetInstanceID(), key, p);
                if (!quads) continue;
                // Axis-aligned at the canvas scale: letters land on whole pixels, so they stay crisp.
                bool snap = std::fabs(a.b) < 1e-4f && std::fabs(a.c) < 1e-4f && std::fabs(a.a - s) < 1e-3f &&
                            std::fabs(a.d - s) < 1e-3f;
                Vector2 origin = a * r.min();
                if (snap) origin = {std::round(origin.x), std::round(origin.y)};
                auto place = [&](float x, float y) {
                    return snap ? Vector2(origin.x + x, origin.y + y) : a * Vector2(r.x + x / s, r.y + y / s);
                };
                const Vector2 zero[4] = {};
                auto emit = [&](const TextQuad& q, float dx, float dy, uint32_t color) {
                    Vector2 pts[4] = {place(q.x + dx, q.y + dy), place(q.x + q.w + dx, q.y + dy),
                                      place(q.x + q.w + dx, q.y + q.h + dy), place(q.x + dx, q.y + q.h + dy)};
                    Vector2 uv[4] = {{q.u0, q.v1}, {q.u1, q.v1}, {q.u1, q.v0}, {q.u0, q.v0}};
                    sink.Quad("#atlas", pts, uv, color, zero, {0, 0}, 0);
                };
                if (text->outlineColor.a > 0 && text->outlineWidth > 0) {
                    Color oc = text->outlineColor;
                    oc.a *= col.a;
                    uint32_t orgba = Pack(oc);
                    float w = std::max(1.0f, std::round(text->outlineWidth * s));
                    const float d[8][2] = {{-1, 0},        {1, 0},        {0, -1},       {0, 1},
                                           {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}, {0.7f, 0.7f}};
                    for (auto& q : *quads)
                        for (auto& o : d) emit(q, std::round(o[0] * w), std::round(o[1] * w), orgba);
                }
                for (auto& q : *quads) emit(q, 0, 0, Pack(q.color));
            }
        }
        for (Transform* c : go->transform()->children()) visit(c->gameObject(), canvasScale);
    };
    for (Canvas* c : Canvas::RootCanvases())
        if (c->gameObject()->activeInHierarchy()) visit(c->gameObject(), c->scaleFactor());
}

}  // namespace sl
