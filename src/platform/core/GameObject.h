#pragma once
// A scene object: name, tag, layer, active flag, a Transform and components.
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sl {

struct Scene;

class GameObject : public Object {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // A new object in the active scene, active, at the origin.
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void set_name(const std::string& n) { name_ = n; }
    const std::string& tag() const { return tag_; }
    void set_tag(const std::string& t);
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation cascades: OnEnable/Awake go parent first, then children in order;
    // OnDisable goes parent first as well. Deactivating ends the timed sequences.
    void SetActive(bool active);

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    Scene* scene() const;
    // "Parent/Child/Name", from the root of the scene.
    std::string path() const;

    template <typename T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c), std::type_index(typeid(T)));
        return raw;
    }
    // Adds a component made elsewhere (the registry); runs Awake/OnEnable when active.
    Component* AttachComponent(std::unique_ptr<Component> c, std::type_index type);

    template <typename T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) return const_cast<Transform*>(&transform_);
        for (auto& c : components_) {
            if (!c->IsAlive()) continue;
            // A final type is matched by its type alone, much cheaper than a cast that may
            // have to walk a hierarchy (the UI asks for groups up every button's parents each frame).
            if constexpr (std::is_final_v<T>) {
                const Component& any = *c;
                if (typeid(any) == typeid(T)) return static_cast<T*>(c.get());
            } else if (T* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->IsAlive())
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Look-ups over the loaded scenes (active objects only, like the game expects).
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static GameObject* FindGameObjectWithTag(const std::string& tag) { return FindWithTag(tag); }
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    bool destroyRequested() const { return destroyRequested_; }
    // Internal: delivers the life cycle when the object's state in the hierarchy changes.
    void ApplyActive(bool nowActive);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    // The loader builds objects asleep (no life cycle) and wakes them once every field is set.
    void Wake();
    void SetAsleep(bool a) { asleep_ = a; }
    bool asleep() const { return asleep_; }

  private:
    friend class SceneManager;
    friend class Engine;
    friend class Object;
    friend class Transform;
    size_t slot_ = 0;  // place in the scene manager's list
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool asleep_ = false;
    bool destroyRequested_ = false;
    Scene* scene_ = nullptr;  // meaningful on roots; children use their root's
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Finders over the loaded scenes by component type.
template <typename T>
T* FindObjectOfType(bool includeInactive = false);
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// Copies of an object or prefab root, with all components and fields (see Instantiate.h).

// ---- template bodies ----
namespace detail {
template <typename T>
void CollectInChildren(const GameObject* go, bool includeInactive, std::vector<T*>& out, bool firstOnly) {
    if (!includeInactive && !go->activeInHierarchy()) return;
    for (auto& c : go->components())
        if (c->IsAlive())
            if (T* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
    for (Transform* ch : go->transform()->children()) {
        CollectInChildren<T>(ch->gameObject(), includeInactive, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace detail

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::CollectInChildren<T>(this, includeInactive, out, true);
    return out.empty() ? nullptr : out.front();
}
template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::CollectInChildren<T>(this, includeInactive, out, false);
    return out;
}
template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace sl
