#pragma once
// A component sits on one GameObject and follows its life cycle. Engine components
// (bodies, colliders, sources, renderers) override the same hooks as scripts:
//   Awake      once, when the object is first active in the hierarchy (even if disabled)
//   OnEnable   each time it becomes enabled with its object active
//   OnDisable  each time that stops (also before OnDestroy)
//   OnDestroy  once, when it or its object is destroyed, if Awake ran
// Behaviour adds the per-frame hooks and timed sequences.
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace sl {

class GameObject;
class Transform;
struct TypeInfo;
class Value;

class Component : public Object {
  public:
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;
    const std::string& name() const;

    // Only meaningful for components that can be switched off (scripts, colliders, ...).
    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    bool isActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After a scene file or a copy set the fields, before Awake.
    virtual void OnLoaded() {}
    // What a state dump shows of this component (text, fill, ...). Default: nothing.
    virtual void DumpState(Value& out) const;

    // The registered type of this component (nullptr for unregistered types).
    const TypeInfo* typeInfo() const { return typeInfo_; }
    const std::string& typeName() const;
    bool awoken() const { return awoken_; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Registry;
    friend class Engine;
    friend class Behaviour;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable delivered and OnDisable not yet
};

}  // namespace sl
