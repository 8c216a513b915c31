#pragma once
// Meshes made in code: box, wedge (a ramp rising towards +x), cylinder, sphere, capsule,
// tube (a pipe, whole or part of a turn), plane, quad, and a ground strip extruded along z
// from a side-on polyline. A renderer names its mesh in the scene file:
//
//   "mesh": "box"                                   (a unit cube)
//   "mesh": {"shape": "box", "size": [4, 1, 2]}
//   "mesh": {"shape": "wedge", "size": [4, 1.5, 2]}
//   "mesh": {"shape": "cylinder", "radius": 0.5, "height": 1, "segments": 24, "axis": "z"}
//   "mesh": {"shape": "sphere", "radius": 0.5, "segments": 24}
//   "mesh": {"shape": "capsule", "radius": 0.3, "height": 1.5, "axis": "y"}
//   "mesh": {"shape": "tube", "radius": 2, "innerRadius": 1.7, "length": 6, "arc": 180, "axis": "z"}
//   "mesh": {"shape": "plane", "size": [10, 10]}   (in x-z, facing up)
//   "mesh": {"shape": "quad", "size": [1, 1]}      (in x-y, facing -z, towards the camera)
//   "mesh": {"shape": "ground", "points": [[0, 0], [10, 0], [14, 2]], "depth": 4, "bottom": -6}
//
// Shapes are centred on their object except the ground strip, whose points are local.
// Equal specs share one mesh, so many boxes draw as one batch. The data is plain CPU
// arrays, usable headless (colliders can be built from it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/script/FieldCodec.h"

namespace sl {

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

struct Bounds {
    Vector3 min, max;
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 extents() const { return (max - min) * 0.5f; }
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
    Bounds bounds;
    std::string key;  // the desc it was made from
    void ComputeBounds();
};

// The mesh field of a renderer: the mesh as the scene names it, with the mesh made from it.
struct MeshField {
    Value desc;  // "box" or {"shape": ...}
    std::shared_ptr<const Mesh> mesh;
};

class MeshLibrary {
  public:
    // The mesh of a desc (made once and shared), or nullptr with what is wrong.
    static std::shared_ptr<const Mesh> Get(const Value& desc, std::string& error);
    // The same round shape (sphere, capsule, cylinder) with `segments` round it, for one drawn
    // too small to show more; the mesh itself when it has no more than that or is not round.
    static const std::shared_ptr<const Mesh>& Coarser(const std::shared_ptr<const Mesh>& mesh, int segments);
    // Forgets meshes nothing uses any more.
    static void Trim();
    static size_t size();
};

template <>
struct FieldCodec<MeshField> {
    static bool Read(const Value& v, MeshField& out, LoadContext& ctx, std::string& err);
    static Value Write(const MeshField& m, const SaveContext&) { return m.desc; }
};

}  // namespace sl
