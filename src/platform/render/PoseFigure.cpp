#include "platform/render/PoseFigure.h"

#include <algorithm>
#include <memory>

#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace sl {
namespace {

// Shown in the source: the renderer is enabled and nothing between it and the source is off.
bool Shown(const MeshRenderer& r, const GameObject& source) {
    if (!r.enabled()) return false;
    for (const Transform* t = r.gameObject()->transform(); t && t != source.transform(); t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

// The same shape with fewer facets, for a see-through copy: under a tint and a blend nobody
// counts them, and the round parts of a rider are most of a figure's triangles.
MeshField Coarser(const MeshField& field) {
    const Value& desc = field.desc;
    std::string shape = desc.isString() ? desc.asString() : "";
    if (desc.isObject())
        if (const Value* s = desc.find("shape"); s && s->isString()) shape = s->asString();
    int segments = shape == "sphere" || shape == "capsule"  ? 8
                   : shape == "cylinder" || shape == "tube" ? 12
                                                            : 0;
    if (segments == 0) return field;
    Value coarse = desc.isObject() ? desc : Value::MakeObject();
    coarse["shape"] = shape;
    if (const Value* now = coarse.find("segments"); now && now->isNumber() && now->asNumber() <= segments)
        return field;
    coarse["segments"] = segments;
    std::string error;
    std::shared_ptr<const Mesh> mesh = MeshLibrary::Get(coarse, error);
    if (!mesh) return field;
    return MeshField{coarse, mesh};
}

}  // namespace

void PoseFigure::Build(GameObject& source, const std::vector<std::string>& bodies, Color tint,
                       const std::string& name) {
    Destroy();
    root_ = GameObject::Create(name);
    std::vector<Transform*> sourceBodies;
    for (const std::string& path : bodies) {
        sourceBodies.push_back(source.transform()->Find(path));
        bodies_.push_back(GameObject::Create(path, root_->transform()));
    }
    // The parts of a body that look alike (one colour, texture and shader) become one mesh in
    // the body's frame: a see-through copy is drawn part by part, so fewer parts, fewer draws.
    std::vector<Group> groups;
    for (MeshRenderer* r : source.GetComponentsInChildren<MeshRenderer>(true)) {
        if (!Shown(*r, source) || !r->meshData()) continue;
        size_t owner = bodies.size();
        for (const Transform* t = r->gameObject()->transform(); t && owner == bodies.size();
             t = t->parent()) {
            for (size_t i = 0; i < sourceBodies.size(); ++i)
                if (sourceBodies[i] == t) owner = i;
            if (t == source.transform()) break;
        }
        if (owner == bodies.size()) continue;
        const Transform* body = sourceBodies[owner];
        const Transform* part = r->gameObject()->transform();
        Quaternion inverse = body->rotation().Inverse();
        Part p{tint.a < 1 ? Coarser(r->mesh) : r->mesh, inverse * (part->position() - body->position()),
               inverse * part->rotation(), part->lossyScale(), r->gameObject()->name()};
        // A see-through copy is one colour, the tint, so each body is one mesh and one draw; a
        // solid one keeps the source's looks.
        Material look;
        if (tint.a < 1) {
            look.color = tint;
            look.transparent = true;
        } else {
            if (r->sharedMaterial) look = *r->sharedMaterial;
            look.color = {look.color.r * tint.r, look.color.g * tint.g, look.color.b * tint.b, look.color.a};
        }
        auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.owner == owner && g.look.color == look.color && g.look.texture == look.texture &&
                   g.look.shader == look.shader && g.look.tiling == look.tiling &&
                   g.look.transparent == look.transparent;
        });
        if (same == groups.end()) same = groups.insert(groups.end(), Group{owner, look, {}});
        same->parts.push_back(std::move(p));
    }
    for (Group& g : groups) {
        auto material = std::make_shared<Material>(g.look);
        if (tint.a < 1) material->name += " (see-through)";
        const Part& first = g.parts.front();
        GameObject* copy = GameObject::Create(g.parts.size() == 1 ? first.name : first.name + " and others",
                                              bodies_[g.owner]->transform());
        auto* drawn = copy->AddComponent<MeshRenderer>();
        if (g.parts.size() == 1) {
            copy->transform()->set_localPosition(first.position);
            copy->transform()->set_localRotation(first.rotation);
            copy->transform()->set_localScale(first.scale);
            drawn->mesh = first.mesh;
        } else {
            drawn->mesh.desc = Value("merged");
            drawn->mesh.mesh = Merged(g.parts);
        }
        drawn->set_material(material);
        ++renderers_;
        parts_ += g.parts.size();
    }
}

// The parts as one mesh in their body's frame.
std::shared_ptr<const Mesh> PoseFigure::Merged(const std::vector<Part>& parts) {
    auto mesh = std::make_shared<Mesh>();
    for (const Part& p : parts) {
        const Mesh& m = *p.mesh.mesh;
        Matrix4x4 place = Matrix4x4::TRS(p.position, p.rotation, p.scale);
        uint32_t base = uint32_t(mesh->vertices.size());
        for (const Vertex& v : m.vertices) {
            // Normals take the inverse of the scale, so a flattened part stays lit right.
            Vector3 n{p.scale.x != 0 ? v.normal.x / p.scale.x : 0,
                      p.scale.y != 0 ? v.normal.y / p.scale.y : 0,
                      p.scale.z != 0 ? v.normal.z / p.scale.z : 0};
            mesh->vertices.push_back({place.MultiplyPoint(v.position), (p.rotation * n).normalized(), v.uv});
        }
        for (uint32_t i : m.indices) mesh->indices.push_back(base + i);
        mesh->key += (mesh->key.empty() ? "" : " + ") + m.key;
    }
    mesh->ComputeBounds();
    return mesh;
}

void PoseFigure::Pose(size_t i, float x, float y, float z, float angle) {
    if (i >= bodies_.size() || !bodies_[i]) return;
    Transform* t = bodies_[i]->transform();
    t->set_position({x, y, z});
    t->set_rotation(Quaternion::AngleAxis(angle * 57.29578f, Vector3::forward()));
}

void PoseFigure::SetVisible(bool visible) {
    if (root_ && root_->activeSelf() != visible) root_->SetActive(visible);
}

void PoseFigure::Destroy() {
    if (root_) Object::Destroy(root_.get());
    root_ = nullptr;
    bodies_.clear();
    renderers_ = parts_ = 0;
}

}  // namespace sl
