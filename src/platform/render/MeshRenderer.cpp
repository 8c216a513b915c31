/*
 * Answers three things for a renderer: which material it draws with, what box its mesh fills in
 * the world, and whether a camera sees that box. OnEnable and OnDisable keep the shared list that
 * All hands out. isVisible asks worldBounds, which works the box out afresh from the mesh and the
 * transform on each call.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace sl {

namespace {
std::vector<MeshRenderer*>& List() {
    static std::vector<MeshRenderer*> v;
    return v;
}
}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return List();
}

Material* MeshRenderer::material() {
    if (!ownsMaterial_) {
        // Other holders of the shared material keep it unchanged. After set_material clears the
        // flag, the next call copies again.
        sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        sharedMaterial->file.clear();
        ownsMaterial_ = true;
    }
    return sharedMaterial.get();
}

void MeshRenderer::set_material(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    ownsMaterial_ = false;
}

Bounds MeshRenderer::worldBounds() const {
    const Mesh* m = mesh.mesh.get();
    if (!m) {
        Vector3 p = transform()->position();
        return {p, p};
    }
    const Matrix4x4& w = transform()->localToWorldMatrix();
    Bounds out;
    // Bits 0, 1 and 2 of i pick max or min on x, y and z, so i = 5 is max x, min y, max z.
    for (int i = 0; i < 8; ++i) {
        Vector3 c{i & 1 ? m->bounds.max.x : m->bounds.min.x, i & 2 ? m->bounds.max.y : m->bounds.min.y,
                  i & 4 ? m->bounds.max.z : m->bounds.min.z};
        Vector3 p = w.MultiplyPoint(c);
        // The first corner seeds both ends, so the box does not stretch to the origin.
        if (i == 0) out.min = out.max = p;
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
    return out;
}

bool MeshRenderer::isVisible() const {
    if (!isActiveAndEnabled() || !mesh.mesh) return false;
    Bounds b = worldBounds();
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled() && c->SeesBox(b.min, b.max)) return true;
    return false;
}

void MeshRenderer::OnEnable() {
    List().push_back(this);
}
void MeshRenderer::OnDisable() {
    std::erase(List(), this);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::sharedMaterial);
}

}  // namespace sl
