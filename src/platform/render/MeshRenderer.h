#pragma once
// Draws a mesh made in code with a material. Renderers that share a mesh, a texture and a
// shader draw together in one batch whatever their colours, so recolouring costs nothing.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/script/Registry.h"

namespace sl {

class MeshRenderer : public Component {
  public:
    MeshField mesh;
    std::shared_ptr<Material> sharedMaterial;  // "material" in scene files

    // This renderer's own material: a copy of the shared one, made on first use.
    Material* material();
    void set_material(std::shared_ptr<Material> m);  // shares `m` from now on
    // Where it is: its mesh's bounds, in world space.
    Bounds worldBounds() const;
    // Some enabled camera sees it (tested when asked; headless runs answer too).
    bool isVisible() const;
    const Mesh* meshData() const { return mesh.mesh.get(); }

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<MeshRenderer>& t);
    static const std::vector<MeshRenderer*>& All();  // enabled renderers

  private:
    bool ownsMaterial_ = false;
};

}  // namespace sl
