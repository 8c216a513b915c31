/*
 * Keeps each object's active state in step with its ancestors and delivers Awake, OnEnable and
 * OnDisable to its components when that state changes. SetActive and Wake decide whether a change
 * takes effect, ApplyActive spreads it down the tree, and ActivateComponent and
 * DeactivateComponent call the hooks; Start is left to the engine's queue. The look-ups at the end
 * go through the scene manager's lists and return active objects only.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/script/Registry.h"

namespace sl {

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    transform_.gameObject_ = this;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    GameObject* go = SceneManager::Current().Add(std::make_unique<GameObject>(name));
    // Parented before waking, so Awake already sees the parent, and an object made under an
    // inactive parent stays inactive.
    if (parent) go->transform()->SetParent(parent, false);
    go->Wake();
    return go;
}

void GameObject::Wake() {
    bool parentActive = !transform_.parent() || transform_.parent()->gameObject()->activeInHierarchy();
    if (activeSelf_ && parentActive && !activeInHierarchy_) ApplyActive(true);
}

Scene* GameObject::scene() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    // Only the root's scene pointer counts, so moving a subtree under another root needs no update
    // of its children.
    return t->gameObject()->scene_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, std::type_index type) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    // Type information already set by whoever made the component is kept.
    if (!raw->typeInfo_) raw->typeInfo_ = Registry::Find(type);
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw))
        if (Engine* e = Engine::Current()) e->RegisterBehaviour(b);
    // On an inactive object the hooks wait; ApplyActive delivers them when the object first
    // becomes active.
    if (activeInHierarchy_) ActivateComponent(raw);
    return raw;
}

void GameObject::ActivateComponent(Component* c) {
    if (!c->IsAlive() || !activeInHierarchy_) return;
    if (!c->awoken_) {
        // Set before the call, so Awake runs at most once even if it toggles its own object.
        c->awoken_ = true;
        Engine::SafeCall(c, "Awake", [c] { c->Awake(); });
        if (!activeInHierarchy_ || !c->IsAlive()) return;  // Awake may deactivate its own object
    }
    // enabled_ is the component's own setting, while enabledState_ records that OnEnable was
    // delivered. Comparing the two keeps OnEnable and OnDisable paired.
    if (c->enabled_ && !c->enabledState_) {
        c->enabledState_ = true;
        Engine::SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
        if (auto* b = dynamic_cast<Behaviour*>(c))
            if (!b->started_ && !b->startQueued_)
                if (Engine* e = Engine::Current()) e->QueueStart(b);
    }
}

void GameObject::DeactivateComponent(Component* c) {
    if (c->enabledState_) {
        c->enabledState_ = false;
        Engine::SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
    }
    // Outside the check above, so sequences of a script that was already disabled end too when its
    // object is deactivated.
    if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllCoroutines();
}

void GameObject::ApplyActive(bool nowActive) {
    if (asleep_ || activeInHierarchy_ == nowActive) return;
    activeInHierarchy_ = nowActive;
    // Components in order (index loop: Awake may add more), then children in order.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (activeInHierarchy_ != nowActive) return;  // a hook flipped us back; it already cascaded
        Component* c = components_[i].get();
        if (nowActive)
            ActivateComponent(c);
        else
            DeactivateComponent(c);
    }
    // A copy, because hooks may reparent or add children during the walk. The parent check below
    // then skips a child that has moved elsewhere.
    std::vector<Transform*> kids = transform_.children();
    for (Transform* t : kids) {
        if (activeInHierarchy_ != nowActive) return;
        GameObject* child = t->gameObject();
        if (child->IsAlive() && child->activeSelf_ && t->parent() == &transform_)
            child->ApplyActive(nowActive);
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    bool parentActive = !transform_.parent() || transform_.parent()->gameObject()->activeInHierarchy_;
    // Under an inactive parent only the flag changes; the parent's own activation later passes
    // over children whose flag is off.
    if (!parentActive) return;
    ApplyActive(active);
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    auto& objs = SceneManager::Current().Objects();
    if (nameOrPath.find('/') != std::string::npos) {
        // A leading slash is dropped and the rest must equal the full path from the root. So "/A"
        // finds only a root named A, while plain "A" matches an active object at any depth.
        std::string p = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
        for (GameObject* go : objs)
            if (go->IsAlive() && go->activeInHierarchy_ && go->path() == p) return go;
        return nullptr;
    }
    for (GameObject* go : objs)
        if (go->IsAlive() && go->activeInHierarchy_ && go->name_ == nameOrPath) return go;
    return nullptr;
}

void GameObject::set_tag(const std::string& t) {
    if (t == tag_) return;
    std::string old = std::move(tag_);
    tag_ = t;
    // Called after the new tag is stored and given the old one, so the scene manager has both for
    // its tag lists.
    SceneManager::Current().Retag(this, old);
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (GameObject* go : SceneManager::Current().Tagged(tag))
        if (go->IsAlive() && go->activeInHierarchy_) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : SceneManager::Current().Tagged(tag))
        if (go->IsAlive() && go->activeInHierarchy_) out.push_back(go);
    return out;
}

}  // namespace sl
