#include "platform/render/PoseFigure.h"

#include <memory>

#include "platform/core/Transform.h"
#include "platform/render/Material.h"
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
        GameObject* copy = GameObject::Create(r->gameObject()->name(), bodies_[owner]->transform());
        copy->transform()->set_localPosition(inverse * (part->position() - body->position()));
        copy->transform()->set_localRotation(inverse * part->rotation());
        copy->transform()->set_localScale(part->lossyScale());
        auto material =
            r->sharedMaterial ? std::make_shared<Material>(*r->sharedMaterial) : std::make_shared<Material>();
        if (tint.a < 1) {
            material->name += " (see-through)";
            material->transparent = true;
        }
        material->color = {material->color.r * tint.r, material->color.g * tint.g, material->color.b * tint.b,
                           material->color.a * tint.a};
        auto* drawn = copy->AddComponent<MeshRenderer>();
        drawn->mesh = r->mesh;
        drawn->set_material(material);
        ++renderers_;
    }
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
    renderers_ = 0;
}

}  // namespace sl
