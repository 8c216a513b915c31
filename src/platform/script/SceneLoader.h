#pragma once
// Builds objects from scene and prefab files, and copies live objects.
//
// A scene file:   {"objects": [OBJECT, ...]}
// A prefab file:  {"root": OBJECT}
// OBJECT:         {"name", "tag", "layer" (name or 0..31), "active", "position", "rotation"
//                  (Euler degrees), "scale", "components": [{"type": T, "enabled", FIELD: VALUE}],
//                  "children": [OBJECT, ...]}
//              or {"prefab": "prefabs/bike.json", and any of "name", "tag", "layer", "active",
//                  "position", "rotation", "scale", "children" (added below the copy), and
//                  "overrides": {"Child/Path": {"active", ..., "components": {T: {FIELD: VALUE}}}}}
// References to objects and components are paths from the file's roots ("Canvas/Panel");
// inside a prefab, from its root ("." is the root itself, "Wheel" its child).
// Assets are paths under content/.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Value.h"

namespace sl {

class SceneLoader {
  public:
    static constexpr size_t kMaxFileBytes = 32u << 20;
    static constexpr int kMaxDepth = 64;

    // Parses and builds a scene file's objects as roots of the active scene, awake and
    // active. On any error nothing is left behind and `error` names file, object path and field.
    static bool LoadScene(const std::string& path, std::vector<GameObject*>& roots, std::string& error);
    // Builds from an already parsed scene.
    // `beforeWake` runs once the new objects exist, before any of them wakes (scene switches
    // unload the old scene there, so a bad file leaves the old one in place).
    static bool BuildScene(const Value& scene, const std::string& file, std::vector<GameObject*>& roots,
                           std::string& error, const std::function<void()>& beforeWake = {});
    // A copy of a prefab file's root, under `parent` (or a root of the active scene).
    static GameObject* InstantiatePrefab(const std::string& prefabPath, Transform* parent = nullptr,
                                         std::string* error = nullptr);
    // A copy of a live object with its children, components and fields; references inside
    // the copied tree point into the copy, others stay.
    static GameObject* Clone(const GameObject* original, Transform* parent, bool worldPositionStays);
    // The declared fields of an object tree as a prefab-style OBJECT value.
    static Value Serialize(const GameObject* root);

    // Parsed files are cached by path (prefabs are instantiated often).
    static const Value* LoadFileCached(const std::string& path, std::string& error);
    static void ClearCache();
    // Drops one file's parsed tree (a scene left behind: its tree is several times its text).
    static void ForgetFile(const std::string& path);
};

// Spawning copies, as the scripts call it.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
GameObject* InstantiatePrefab(const std::string& prefabPath, Transform* parent = nullptr);

}  // namespace sl
