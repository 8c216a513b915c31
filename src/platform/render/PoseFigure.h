#pragma once
// A see-through, render-only copy of a jointed figure (a bike and its rider) that is posed
// from outside: each named body of a source tree becomes an object holding copies of the
// renderers it carries, drawn with see-through copies of their materials. No bodies, no
// colliders, no scripts: it only shows where something was.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace sl {

class PoseFigure {
  public:
    // Copies the renderers of `source` under the bodies named by their paths below it
    // (a renderer belongs to its nearest body above or at it; renderers under no body are
    // left out) into a new object tree named `name`, tinted `tint` (its alpha is the
    // see-through; 1 keeps the materials solid). Body paths that `source` lacks are kept as empty bodies.
    void Build(GameObject& source, const std::vector<std::string>& bodies, Color tint,
               const std::string& name);
    // Puts body `i` at (x, y, z) turned `angle` radians about z.
    void Pose(size_t i, float x, float y, float z, float angle);
    void SetVisible(bool visible);
    bool built() const { return root_ != nullptr; }
    GameObject* root() const { return root_.get(); }
    size_t rendererCount() const { return renderers_; }
    void Destroy();

  private:
    Ref<GameObject> root_;
    std::vector<Ref<GameObject>> bodies_;
    size_t renderers_ = 0;
};

}  // namespace sl
