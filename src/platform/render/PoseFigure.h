#pragma once
// A see-through, render-only copy of a jointed figure (a bike and its rider) that is posed
// from outside: each named body of a source tree becomes an object holding copies of the
// renderers it carries. See-through, it is drawn in one colour, the tint, with coarser round
// parts (8 facets round for spheres and capsules, 12 for cylinders), and each body's parts
// are merged into one mesh (a see-through draw is not batched with others, so this keeps the
// copy at one draw a body); solid, it keeps the source's materials, and the parts of a body
// that look alike are merged. No bodies, no colliders, no scripts: it only shows where
// something was.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace sl {

class PoseFigure {
  public:
    // Copies the renderers of `source` under the bodies named by their paths below it
    // (a renderer belongs to its nearest body above or at it; renderers under no body are
    // left out) into a new object tree named `name`: see-through in the colour `tint` when its
    // alpha is below 1, else solid with the source's colours times `tint`. Body paths that
    // `source` lacks are kept as empty bodies.
    void Build(GameObject& source, const std::vector<std::string>& bodies, Color tint,
               const std::string& name);
    // Puts body `i` at (x, y, z) turned `angle` radians about z.
    void Pose(size_t i, float x, float y, float z, float angle);
    void SetVisible(bool visible);
    bool built() const { return root_ != nullptr; }
    GameObject* root() const { return root_.get(); }
    size_t rendererCount() const { return renderers_; }
    size_t partCount() const { return parts_; }  // the source's renderers copied
    void Destroy();

  private:
    struct Part {
        MeshField mesh;
        Vector3 position;  // in the body's frame
        Quaternion rotation;
        Vector3 scale;
        std::string name;
    };
    struct Group {
        size_t owner;  // the body
        Material look;
        std::vector<Part> parts;
    };
    static std::shared_ptr<const Mesh> Merged(const std::vector<Part>& parts);

    Ref<GameObject> root_;
    std::vector<Ref<GameObject>> bodies_;
    size_t renderers_ = 0, parts_ = 0;
};

}  // namespace sl
