#pragma once
// Owns every object, knows the scene list and carries out loads at the end of a frame.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace sl {

class SceneManager {
  public:
    SceneManager();
    ~SceneManager();

    static SceneManager& Current();

    // The scene list: index -> name; files are content/scenes/<name>.json.
    void SetSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
    const std::vector<std::string>& SceneList() const { return sceneList_; }
    int IndexOf(const std::string& name) const;

    // Requests take effect at the end of the frame. An unknown scene is refused with a log line.
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene GetActiveScene();
    static void DontDestroyOnLoad(GameObject* go);

    // Loads now (tools, tests, start-up). False, with the error logged, when the file is bad;
    // the scene that was loaded stays.
    bool LoadNow(const std::string& nameOrPath, std::string* error = nullptr);

    // Called by the engine at the end of a frame.
    bool ProcessLoads(std::string* error = nullptr);
    void AdvanceAsync();  // one stage of a pending asynchronous load, once a frame
    // Once a frame: a while after a scene switch (the old scene freed, the new one's pictures
    // and sounds loaded), the heap's free pages go back to the system.
    void AfterFrame();
    static constexpr int kTrimAfterFrames = 30;
    bool HasPendingLoad() const;
    // Wall time of the last scene switch (build, unload, wake), in milliseconds.
    double lastLoadMs() const { return lastLoadMs_; }

    // Objects.
    GameObject* Add(std::unique_ptr<GameObject> go);
    const std::vector<GameObject*>& Objects() const;
    // Objects by tag, in the order they got it (scripts look tags up every frame).
    const std::vector<GameObject*>& Tagged(const std::string& tag) const;
    void Retag(GameObject* go, const std::string& oldTag);
    size_t Count() const { return owned_.size() - holes_; }
    void Remove(GameObject* go);  // frees it (children are removed by the caller)
    Scene& active() { return active_; }
    Scene& persistent() { return persistent_; }
    void Clear();  // destroys every object, survivors too (engine shutdown)

  private:
    struct Pending;
    bool Resolve(const std::string& nameOrPath, std::string& name, std::string& path, int& index) const;
    std::vector<Ref<GameObject>> ActiveRoots() const;
    void Unload(const std::vector<Ref<GameObject>>& roots);
    std::vector<std::string> sceneList_{"MainMenu", "scene2"};
    std::vector<std::unique_ptr<GameObject>> owned_;  // null where an object was removed
    size_t holes_ = 0;
    mutable std::vector<GameObject*> order_;
    mutable bool orderDirty_ = false;
    std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
    Scene active_;
    Scene persistent_;
    std::unique_ptr<Pending> pending_;
    double lastLoadMs_ = 0;
    int trimIn_ = 0;
};

template <typename T>
T* FindObjectOfType(bool includeInactive) {
    for (GameObject* go : SceneManager::Current().Objects())
        if (go->IsAlive() && (includeInactive || go->activeInHierarchy()))
            if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : SceneManager::Current().Objects())
        if (go->IsAlive() && (includeInactive || go->activeInHierarchy()))
            for (T* t : go->GetComponents<T>()) out.push_back(t);
    return out;
}

}  // namespace sl
