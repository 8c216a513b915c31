/*
 * Holds the game's objects in slots and swaps one scene for another. A load request is resolved to
 * a file and parked in pending_, a single place, so a newer request replaces an older one.
 * Asynchronous requests must first pass through AdvanceAsync; ProcessLoads then builds the new
 * scene, drops the old roots and updates active_. Objects point at active_ or persistent_ by
 * address, and for a root this decides whether a switch destroys it.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Memory.h"
#include "platform/core/Resources.h"
#include "platform/core/Settle.h"
#include "platform/core/Time.h"
#include "platform/script/SceneLoader.h"

namespace sl {

// parsed is borrowed from the loader's cache and stays null until AdvanceAsync has read the file;
// ProcessLoads loads the file itself when it is null.
struct SceneManager::Pending {
    std::string name, path;
    int index = -1;
    std::shared_ptr<AsyncOperation> op;  // null for a synchronous load
    int stage = 0;                       // async: 0 read, 1 parsed, 2 ready to switch
    const Value* parsed = nullptr;
};

namespace {
SceneManager& Fallback() {
    static SceneManager s;
    return s;
}
}  // namespace

SceneManager::SceneManager() {
    persistent_.name = "DontDestroyOnLoad";
    persistent_.persistent = true;
    persistent_.isLoaded = true;
}

SceneManager::~SceneManager() {
    Clear();
}

SceneManager& SceneManager::Current() {
    Engine* e = Engine::Current();
    return e ? e->scenes() : Fallback();
}

// Linear search; -1 also marks a scene that has a file but is not in the list, which can still be
// loaded.
int SceneManager::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == name) return int(i);
    return -1;
}

// Rebuilds the list only after a removal. The reference is to the live list: Add may grow it, and
// Remove leaves a stale pointer in it until the next call, so copy it before creating or
// destroying objects in a loop.
const std::vector<GameObject*>& SceneManager::Objects() const {
    if (orderDirty_) {
        order_.clear();
        for (auto& o : owned_)
            if (o) order_.push_back(o.get());
        orderDirty_ = false;
    }
    return order_;
}

namespace {
// Most objects carry no tag; keeping them out of the index keeps unloading linear.
const std::string kUntagged = "Untagged";
}  // namespace

const std::vector<GameObject*>& SceneManager::Tagged(const std::string& tag) const {
    static const std::vector<GameObject*> none;
    // Untagged objects are found by a full scan into one shared vector, which the next such call
    // overwrites.
    if (tag == kUntagged) {
        static std::vector<GameObject*> untagged;
        untagged.clear();
        for (GameObject* go : Objects())
            if (go->tag() == kUntagged) untagged.push_back(go);
        return untagged;
    }
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? none : it->second;
}

// Call after the tag has changed: the old one comes from the argument, the new one from the
// object. An object not yet added is ignored here, and Add indexes it by the tag it then has.
void SceneManager::Retag(GameObject* go, const std::string& oldTag) {
    if (go->slot_ >= owned_.size() || owned_[go->slot_].get() != go) return;  // not ours (yet)
    if (auto it = byTag_.find(oldTag); it != byTag_.end()) std::erase(it->second, go);
    if (go->tag() != kUntagged) byTag_[go->tag()].push_back(go);
}

GameObject* SceneManager::Add(std::unique_ptr<GameObject> go) {
    GameObject* raw = go.get();
    if (raw->tag() != kUntagged) byTag_[raw->tag()].push_back(raw);
    raw->scene_ = &active_;
    raw->slot_ = owned_.size();
    owned_.push_back(std::move(go));
    if (!orderDirty_) order_.push_back(raw);
    return raw;
}

void SceneManager::Remove(GameObject* go) {
    size_t slot = go->slot_;
    if (slot >= owned_.size() || owned_[slot].get() != go) return;
    // The tag is read from the object, so the index must be cleaned before the reset frees it.
    if (go->tag() != kUntagged)
        if (auto it = byTag_.find(go->tag()); it != byTag_.end()) std::erase(it->second, go);
    owned_[slot].reset();
    ++holes_;
    orderDirty_ = true;
    // Compacts when more than 256 slots and over half of them are empty: 600 slots with 300 holes
    // stay as they are, while with 301 the 299 objects left move up in their old order and get new
    // slot numbers.
    if (holes_ > 256 && holes_ * 2 > owned_.size()) {
        // Compact; slots move.
        std::vector<std::unique_ptr<GameObject>> kept;
        kept.reserve(owned_.size() - holes_);
        for (auto& o : owned_)
            if (o) {
                o->slot_ = kept.size();
                kept.push_back(std::move(o));
            }
        owned_ = std::move(kept);
        holes_ = 0;
    }
}

void SceneManager::Clear() {
    // Shutdown: run the destroy hooks of what is awake, then free everything.
    if (Engine* e = Engine::Current(); e && &e->scenes() == this) {
        // Roots are gathered first because destroying objects may change owned_ during the walk.
        std::vector<GameObject*> roots;
        for (auto& o : owned_)
            if (o && !o->transform()->parent()) roots.push_back(o.get());
        for (GameObject* r : roots)
            if (r->IsAlive()) e->DestroyNow(r);
    }
    owned_.clear();
    byTag_.clear();
    holes_ = 0;
    order_.clear();
    orderDirty_ = false;
}

// Accepts the path of an existing .json file or a bare scene name. The outputs may be filled even
// when it returns false, so use them only on true.
bool SceneManager::Resolve(const std::string& nameOrPath, std::string& name, std::string& path,
                           int& index) const {
    std::error_code ec;
    if (nameOrPath.size() > 5 && nameOrPath.ends_with(".json") &&
        std::filesystem::is_regular_file(nameOrPath, ec)) {
        path = nameOrPath;
        name = std::filesystem::path(nameOrPath).stem().string();
        index = IndexOf(name);
        return true;
    }
    // Slashes and .. are refused to keep bare names within the scenes folder.
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.find("..") != std::string::npos) return false;
    name = nameOrPath;
    index = IndexOf(name);
    path = Resources::ContentDir() + "/scenes/" + name + ".json";
    return std::filesystem::is_regular_file(path, ec);
}

void SceneManager::LoadScene(int buildIndex) {
    auto& sm = Current();
    if (buildIndex < 0 || buildIndex >= int(sm.sceneList_.size())) {
        Log::Errorf("Scene with build index {} could not be loaded: the scene list has {} scenes", buildIndex,
                    sm.sceneList_.size());
        return;
    }
    LoadScene(sm.sceneList_[size_t(buildIndex)]);
}

void SceneManager::LoadScene(const std::string& name) {
    auto& sm = Current();
    auto p = std::make_unique<Pending>();
    if (!sm.Resolve(name, p->name, p->path, p->index)) {
        Log::Errorf("Scene \"{}\" could not be loaded: there is no such scene file", name);
        return;
    }
    sm.pending_ = std::move(p);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto& sm = Current();
    if (buildIndex < 0 || buildIndex >= int(sm.sceneList_.size())) {
        Log::Errorf("Scene with build index {} could not be loaded: the scene list has {} scenes", buildIndex,
                    sm.sceneList_.size());
        auto op = std::make_shared<AsyncOperation>();
        // Marked done as well as failed, so a script that waits on isDone does not wait forever.
        op->failed = true;
        op->isDone = true;
        return op;
    }
    return LoadSceneAsync(sm.sceneList_[size_t(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto& sm = Current();
    auto op = std::make_shared<AsyncOperation>();
    auto p = std::make_unique<Pending>();
    if (!sm.Resolve(name, p->name, p->path, p->index)) {
        Log::Errorf("Scene \"{}\" could not be loaded: there is no such scene file", name);
        op->failed = true;
        op->isDone = true;
        return op;
    }
    p->op = op;
    sm.pending_ = std::move(p);
    return op;
}

Scene SceneManager::GetActiveScene() {
    return Current().active_;
}

// Only the root is moved, since ActiveRoots looks at roots alone; its children survive with it.
void SceneManager::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    GameObject* root = go->transform()->root()->gameObject();
    root->scene_ = &Current().persistent_;
}

// With allowSceneActivation false, an asynchronous load waits at stage 2 with progress 0.9 until a
// script sets it.
bool SceneManager::HasPendingLoad() const {
    return pending_ && (!pending_->op || (pending_->stage >= 2 && pending_->op->allowSceneActivation));
}

void SceneManager::AfterFrame() {
    // Counts down from kTrimAfterFrames and fires once, on the 30th call; another scene switch
    // restarts the count.
    if (trimIn_ > 0 && --trimIn_ == 0) ReturnFreedMemory();
}

void SceneManager::AdvanceAsync() {
    // One real stage a frame, so the loading screen keeps drawing: read+parse, then switch.
    if (!pending_ || !pending_->op) return;
    Pending& p = *pending_;
    if (p.stage == 0) {
        std::string err;
        p.parsed = SceneLoader::LoadFileCached(p.path, err);
        if (!p.parsed) {
            Log::Errorf("Scene \"{}\" could not be loaded: {}", p.name, err);
            p.op->failed = true;
            p.op->isDone = true;
            // p refers into pending_, so nothing may use it after this reset.
            pending_.reset();
            return;
        }
        p.stage = 1;
        p.op->progress = 0.5f;
    } else if (p.stage == 1) {
        p.stage = 2;
        p.op->progress = 0.9f;
    }
}

std::vector<Ref<GameObject>> SceneManager::ActiveRoots() const {
    std::vector<Ref<GameObject>> roots;
    for (auto& o : owned_)
        if (o && !o->transform()->parent() && o->scene_ == &active_ && o->IsAlive()) roots.push_back(o.get());
    return roots;
}

void SceneManager::Unload(const std::vector<Ref<GameObject>>& roots) {
    if (Engine* e = Engine::Current())
        for (auto& r : roots)
            if (GameObject* g = r.get()) e->DestroyNow(g);
}

bool SceneManager::LoadNow(const std::string& nameOrPath, std::string* error) {
    auto p = std::make_unique<Pending>();
    if (!Resolve(nameOrPath, p->name, p->path, p->index)) {
        std::string msg = "Scene \"" + nameOrPath + "\" could not be loaded: there is no such scene file";
        Log::Error(msg);
        if (error) *error = msg;
        return false;
    }
    pending_ = std::move(p);
    std::string err;
    bool ok = ProcessLoads(&err);
    if (error) *error = err;
    return ok;
}

bool SceneManager::ProcessLoads(std::string* error) {
    if (!pending_) return false;
    // Taken out first, so a load requested while this one runs lands in an empty pending_ and
    // waits for the next call.
    std::unique_ptr<Pending> p = std::move(pending_);
    auto started = std::chrono::steady_clock::now();
    std::string err;
    const Value* parsed = p->parsed ? p->parsed : SceneLoader::LoadFileCached(p->path, err);
    Engine* e = Engine::Current();
    bool ok = false;
    if (parsed) {
        std::vector<GameObject*> roots;
        // Must precede the build, since new objects also belong to active_ and would be unloaded
        // with the old ones.
        auto oldRoots = ActiveRoots();
        // The callback does the switch at the moment BuildScene calls it; if the build fails
        // without calling it, the old scene stays. Systems are told before the old objects go, and
        // active_ is rewritten in place because objects hold its address.
        ok = SceneLoader::BuildScene(*parsed, p->path, roots, err, [&] {
            if (e)
                for (auto& s : e->GetSystems()) s->OnSceneUnloading();
            Settle::Reset();  // the next scene asks for its own
            Unload(oldRoots);
            active_.name = p->name;
            active_.path = p->path;
            active_.buildIndex = p->index;
            active_.isLoaded = true;
        });
    }
    if (!ok) {
        Log::Errorf("Scene \"{}\" could not be loaded: {}", p->name, err);
        if (error) *error = err;
        if (p->op) {
            p->op->failed = true;
            p->op->isDone = true;
        }
        return false;
    }
    if (e)
        for (auto& s : e->GetSystems()) s->OnSceneLoaded();
    // A built scene's parsed tree is five times its text (7 MiB for the levels): it is
    // parsed again when the scene comes back (20-40 ms, a restart included). Prefabs stay.
    SceneLoader::ForgetFile(p->path);
    trimIn_ = kTrimAfterFrames;
    lastLoadMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (p->op) {
        p->op->progress = 1.0f;
        p->op->isDone = true;
    }
    return true;
}

}  // namespace sl
