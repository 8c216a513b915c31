/*
 * Turns scene and prefab JSON into live game objects, and copies objects by serializing them to
 * the same form and building that again. A Builder creates the objects asleep, attaches components
 * and sets fields, while each FileCtx records paths and deferred fix-ups. RunDeferred applies the
 * fix-ups once the whole tree exists, and Finish then wakes the objects and calls OnLoaded. A
 * mistake in the data throws BuildError, which the public entry points catch and report after
 * abandoning the build. Parsed files stay in a cache shared by scenes and prefabs.
 */
#include "platform/script/SceneLoader.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/script/Registry.h"

namespace sl {

namespace {

// Parsed files by path. Each Value sits behind a unique_ptr, so pointers handed out by
// LoadFileCached survive growth of the map and last until ClearCache or ForgetFile drops the
// entry.
std::unordered_map<std::string, std::unique_ptr<Value>>& Cache() {
    static std::unordered_map<std::string, std::unique_ptr<Value>> cache;
    return cache;
}

// Carries a finished message from deep inside a build to the entry point that started it; it is
// not meant to leave this file.
struct BuildError {
    std::string message;
};

// One file's namespace of paths, and the fix-ups waiting for all of it to exist.
struct FileCtx : LoadContext {
    std::string file;
    GameObject* prefabRoot = nullptr;  // set for prefabs and copies
    std::unordered_map<std::string, GameObject*> paths;
    std::vector<std::pair<std::string, std::function<bool(std::string&)>>> deferred;
    std::string where;

    // Stores the fix-up with the current value of where, which SetFields sets before reading each
    // field. An error raised much later can thus still name the object and field it came from.
    void Defer(std::function<bool(std::string& error)> fixup) override {
        deferred.emplace_back(where, std::move(fixup));
    }
    const std::string& ContentDir() const override {
        static std::string dir;
        dir = Resources::ContentDir();
        return dir;
    }
    // Turns a reference into an object: a path within this file's namespace, or an object with an
    // "id" number for something outside a copied tree. It gives full answers only from a fix-up,
    // since paths and prefabRoot are incomplete while objects are still being built.
    GameObject* Resolve(const Value& ref, std::string& error) override {
        if (ref.isString()) {
            const std::string& p = ref.asString();
            if (prefabRoot && (p == "." || p.empty())) return prefabRoot;
            auto it = paths.find(p);
            if (it != paths.end() && it->second->IsAlive()) return it->second;
            error = "no object at \"" + p + "\" in " + file;
            return nullptr;
        }
        if (const Value* id = ref.find("id"); id && id->isNumber()) {
            uint64_t want = uint64_t(id->asNumber());
            // Searches the current scene's objects one by one, as ids are not indexed here.
            // CloneSave writes this form, and the target may have been destroyed since.
            for (GameObject* go : SceneManager::Current().Objects())
                if (go->IsAlive() && go->GetInstanceID() == want) return go;
            error = "the referenced object no longer exists";
            return nullptr;
        }
        error = std::string("expected a path string or null, found ") + ref.typeName();
        return nullptr;
    }
};

class Builder {
  public:
    // Held by unique_ptr because a nested prefab adds a context while callers still hold
    // references to earlier ones.
    std::vector<std::unique_ptr<FileCtx>> ctxs;
    std::vector<GameObject*> created;  // every object, pre-order
    int prefabDepth = 0;
    std::vector<std::string> prefabStack;

    // Builds messages such as "a.json: Car/Body: unknown key"; an empty object path leaves out the
    // middle part.
    [[noreturn]] void Fail(const FileCtx& ctx, const std::string& objPath, const std::string& msg) {
        std::string s = ctx.file;
        if (!objPath.empty()) s += ": " + objPath;
        throw BuildError{s + ": " + msg};
    }

    FileCtx& NewCtx(const std::string& file) {
        ctxs.push_back(std::make_unique<FileCtx>());
        ctxs.back()->file = file;
        return *ctxs.back();
    }

    // A path must name exactly one object or references would be ambiguous, so siblings with equal
    // names end the build.
    void Register(FileCtx& ctx, const std::string& path, GameObject* go) {
        if (!ctx.paths.emplace(path, go).second)
            Fail(ctx, path, "duplicate path: another object of the same name sits at the same place");
    }

    // Registers a built subtree's objects in a file namespace under `base`.
    void RegisterTree(FileCtx& ctx, const std::string& base, GameObject* go) {
        Register(ctx, base, go);
        for (Transform* c : go->transform()->children())
            RegisterTree(ctx, base + "/" + c->gameObject()->name(), c->gameObject());
    }

    static std::string Join(const std::string& base, const std::string& name) {
        return base.empty() ? name : base + "/" + name;
    }

    // Applies the keys an object has apart from its components and children, which the callers
    // handle. With allowStructure false, as for overrides, keys that would add or replace objects
    // are refused. Unknown keys are errors, so a misspelt one does not pass silently.
    void ApplyObjectProps(FileCtx& ctx, const std::string& path, GameObject* go, const Value& desc,
                          bool allowStructure) {
        static const std::unordered_set<std::string> known = {
            "name",  "tag",        "layer",    "active", "position", "rotation",
            "scale", "components", "children", "prefab", "overrides"};
        for (auto& [k, v] : desc.asObject()) {
            if (!known.count(k)) Fail(ctx, path, "unknown key \"" + k + "\"");
            std::string err;
            if (k == "name") {
                if (!v.isString()) Fail(ctx, path, "\"name\" must be a string");
                go->set_name(v.asString());
            } else if (k == "tag") {
                if (!v.isString()) Fail(ctx, path, "\"tag\" must be a string");
                go->set_tag(v.asString());
            } else if (k == "layer") {
                int layer = -1;
                if (v.isString()) layer = Layers::NameToLayer(v.asString());
                // The range is tested before the cast to int. The number 8 is taken as layer 8,
                // while 8.5 or 32 leaves layer at -1 and fails below.
                if (v.isNumber() && v.asNumber() >= 0 && v.asNumber() < 32 &&
                    v.asNumber() == int(v.asNumber()))
                    layer = int(v.asNumber());
                if (layer < 0) Fail(ctx, path, "\"layer\": unknown layer " + v.Dump());
                go->set_layer(layer);
            } else if (k == "active") {
                if (!v.isBool()) Fail(ctx, path, "\"active\" must be true or false");
                SetActiveSelf(go, v.asBool());
            } else if (k == "position" || k == "scale") {
                Vector3 p;
                // Reads three floats starting at x, so this relies on x, y and z lying next to
                // each other in Vector3.
                if (!ReadFloats(v, &p.x, 3, err)) Fail(ctx, path, "\"" + k + "\": " + err);
                if (!p.IsFinite()) Fail(ctx, path, "\"" + k + "\": not a finite number");
                if (k == "position")
                    go->transform()->set_localPosition(p);
                else
                    go->transform()->set_localScale(p);
            } else if (k == "rotation") {
                Vector3 e;
                if (!ReadFloats(v, &e.x, 3, err)) Fail(ctx, path, "\"rotation\": " + err);
                go->transform()->set_localRotation(Quaternion::Euler(e));
            } else if ((k == "children" || k == "prefab" || k == "overrides") && !allowStructure) {
                Fail(ctx, path, "\"" + k + "\" cannot be changed by an override");
            }
        }
    }

    static void SetActiveSelf(GameObject* go, bool a) { go->SetActive(a); }

    // Sets the listed fields through the type's FieldInfo readers; fields not listed keep the
    // values they have. "enabled" belongs to every component and so is handled apart from the
    // declared fields.
    void SetFields(FileCtx& ctx, const std::string& path, Component* c, const TypeInfo& info,
                   const Value& desc) {
        for (auto& [k, v] : desc.asObject()) {
            if (k == "type") continue;
            if (k == "enabled") {
                if (!v.isBool()) Fail(ctx, path, info.name + ".enabled: must be true or false");
                c->set_enabled(v.asBool());
                continue;
            }
            const FieldInfo* f = info.findField(k);
            if (!f) Fail(ctx, path, info.name + "." + k + ": no such field");
            std::string err;
            // Must be set before read, because a reader may call Defer, which copies it.
            ctx.where = path + ": " + info.name + "." + k;
            if (!f->read(c, v, ctx, err)) Fail(ctx, path, info.name + "." + k + ": " + err);
        }
    }

    // Builds one object and everything below it, parents before children, so created is in
    // pre-order. A description with a "prefab" key takes the other route. Throws BuildError on bad
    // data.
    GameObject* BuildObject(FileCtx& ctx, const Value& desc, Transform* parent, const std::string& parentPath,
                            int depth) {
        if (depth > SceneLoader::kMaxDepth) Fail(ctx, parentPath, "objects nested too deeply");
        if (!desc.isObject())
            Fail(ctx, parentPath, std::string("an object must be a JSON object, found ") + desc.typeName());
        if (const Value* pf = desc.find("prefab"))
            return BuildPrefabInstance(ctx, desc, *pf, parent, parentPath, depth);

        const Value* nameV = desc.find("name");
        // A name of the wrong type gets the default here only so that there is a path to report;
        // ApplyObjectProps then refuses it.
        std::string name = nameV && nameV->isString() ? nameV->asString() : "GameObject";
        std::string path = Join(parentPath, name);
        GameObject* go = SceneManager::Current().Add(std::make_unique<GameObject>(name));
        // Put to sleep before it gets a parent, an active state or components, so that no hook
        // runs on a half-built object.
        go->SetAsleep(true);
        // Recorded before the steps that can throw, since Finish and Abandon both work from this
        // list.
        created.push_back(go);
        if (parent) go->transform()->SetParent(parent, false);
        ApplyObjectProps(ctx, path, go, desc, true);
        Register(ctx, path, go);
        if (const Value* comps = desc.find("components")) {
            if (!comps->isArray()) Fail(ctx, path, "\"components\" must be an array");
            for (auto& cs : comps->asArray()) {
                const Value* type = cs.find("type");
                if (!cs.isObject() || !type || !type->isString())
                    Fail(ctx, path, "a component needs a \"type\" string");
                const TypeInfo* info = Registry::Find(type->asString());
                // A type without a factory, such as an abstract one, can be registered but not
                // named in a scene.
                if (!info || !info->create)
                    Fail(ctx, path, "unknown component type \"" + type->asString() + "\"");
                auto c = Registry::Create(*info);
                Component* raw = go->AttachComponent(std::move(c), info->type);
                SetFields(ctx, path, raw, *info, cs);
            }
        }
        BuildChildren(ctx, desc, go, path, depth);
        return go;
    }

    void BuildChildren(FileCtx& ctx, const Value& desc, GameObject* go, const std::string& path, int depth) {
        if (const Value* kids = desc.find("children")) {
            if (!kids->isArray()) Fail(ctx, path, "\"children\" must be an array");
            for (auto& k : kids->asArray()) BuildObject(ctx, k, go->transform(), path, depth + 1);
        }
    }

    // Builds the prefab in a namespace of its own, then applies the instance's keys, its overrides
    // and its extra children in the namespace of the including file.
    GameObject* BuildPrefabInstance(FileCtx& ctx, const Value& desc, const Value& pf, Transform* parent,
                                    const std::string& parentPath, int depth) {
        if (!pf.isString()) Fail(ctx, parentPath, "\"prefab\" must be a path string");
        auto full = Resources::ContentPath(pf.asString());
        if (!full)
            Fail(ctx, parentPath,
                 "\"prefab\": \"" + pf.asString() + "\" is not a path inside the content folder");
        // The stack holds the files being expanded at this moment. A prefab may be used many times
        // side by side, but a file that reaches itself again would never end.
        for (auto& s : prefabStack)
            if (s == *full) Fail(ctx, parentPath, "prefab \"" + pf.asString() + "\" includes itself");
        if (prefabStack.size() > 16) Fail(ctx, parentPath, "prefabs nested too deeply");
        std::string err;
        const Value* file = SceneLoader::LoadFileCached(*full, err);
        if (!file) Fail(ctx, parentPath, "prefab: " + err);
        const Value* root = file->find("root");
        if (!root) Fail(ctx, parentPath, "prefab " + *full + " has no \"root\" object");
        // A fresh context for each instance, so two instances of one prefab resolve the same inner
        // path to their own objects.
        FileCtx& pctx = NewCtx(*full);
        prefabStack.push_back(*full);
        size_t firstCreated = created.size();
        GameObject* go = BuildPrefabRoot(pctx, *root, parent, depth);
        prefabStack.pop_back();
        (void)firstCreated;
        // The instance's own keys, in the scene's namespace.
        std::string path = Join(parentPath, desc.find("name") && desc.find("name")->isString()
                                                ? desc.find("name")->asString()
                                                : go->name());
        ApplyObjectProps(ctx, path, go, desc, true);
        // Makes the prefab's objects reachable from the including file as well. With an instance
        // named "Door2" and a child "Handle", the prefab says "Handle" and the scene says
        // "Door2/Handle".
        RegisterTree(ctx, path, go);
        if (const Value* ov = desc.find("overrides")) {
            if (!ov->isObject()) Fail(ctx, path, "\"overrides\" must be an object of paths");
            // Each key is a path below the instance root, with "." for the root itself. Only
            // objects that came with the prefab can be found, as the instance's own children are
            // not built yet.
            for (auto& [rel, o] : ov->asObject()) {
                GameObject* target =
                    rel == "."
                        ? go
                        : (go->transform()->Find(rel) ? go->transform()->Find(rel)->gameObject() : nullptr);
                std::string tpath = rel == "." ? path : path + "/" + rel;
                if (!target) Fail(ctx, tpath, "override of an object the prefab does not have");
                if (!o.isObject()) Fail(ctx, tpath, "an override must be an object");
                ApplyObjectProps(ctx, tpath, target, o, false);
                if (const Value* cs = o.find("components")) {
                    if (!cs->isObject())
                        Fail(ctx, tpath, "override \"components\" must map type names to fields");
                    // Here components are keyed by type name, not listed in an array: an override
                    // changes fields of a component the object already has and cannot add one.
                    for (auto& [tname, fields] : cs->asObject()) {
                        const TypeInfo* info = Registry::Find(tname);
                        if (!info) Fail(ctx, tpath, "unknown component type \"" + tname + "\"");
                        Component* c = nullptr;
                        for (auto& comp : target->components())
                            if (comp->typeInfo() == info) c = comp.get();
                        if (!c) Fail(ctx, tpath, "the prefab's object has no " + tname + " to override");
                        if (!fields.isObject())
                            Fail(ctx, tpath, tname + ": override fields must be an object");
                        SetFields(ctx, tpath, c, *info, fields);
                    }
                }
            }
        }
        // Must come after RegisterTree. BuildObject registers these children itself, so building
        // them earlier would register them twice and fail as duplicate paths.
        BuildChildren(ctx, desc, go, path, depth);
        return go;
    }

    // Builds the root like any other object and then makes the paths relative to it. The depth
    // goes on counting from the caller, so the nesting limit covers prefabs inside prefabs.
    GameObject* BuildPrefabRoot(FileCtx& pctx, const Value& root, Transform* parent, int depth) {
        GameObject* go = BuildObject(pctx, root, parent, "", depth + 1);
        pctx.prefabRoot = go;
        // Inside a prefab, paths start below the root: re-key them.
        std::unordered_map<std::string, GameObject*> rekeyed;
        std::string rootName = go->name();
        for (auto& [p, o] : pctx.paths) {
            if (p == rootName) continue;
            // Cuts off the root's name and the slash. With the root "Door", "Door/Handle" loses
            // five characters and becomes "Handle". The root itself is skipped above, since
            // Resolve reaches it through prefabRoot.
            rekeyed.emplace(p.substr(rootName.size() + 1), o);
        }
        pctx.paths = std::move(rekeyed);
        return go;
    }

    // Runs only after the whole tree is built, so a reference may point to an object that comes
    // later in the file. The first failure ends the build.
    void RunDeferred() {
        for (auto& ctx : ctxs)
            for (auto& [where, fn] : ctx->deferred) {
                std::string err;
                if (!fn(err)) throw BuildError{ctx->file + ": " + where + ": " + err};
            }
    }

    // Works in three passes: no object is left asleep when the first OnLoaded runs, and the first
    // Wake comes after OnLoaded has been called across the whole build.
    void Finish(const std::vector<GameObject*>& roots) {
        for (GameObject* go : created) go->SetAsleep(false);
        for (GameObject* go : created)
            for (size_t i = 0; i < go->components().size(); ++i) {
                Component* c = go->components()[i].get();
                Engine::SafeCall(c, "OnLoaded", [c] { c->OnLoaded(); });
            }
        for (GameObject* r : roots) r->Wake();
    }

    void Abandon() {
        // Nothing was awake, so no hooks run; the objects just go.
        std::vector<GameObject*> roots;
        for (GameObject* g : created)
            if (!g->transform()->parent()) roots.push_back(g);
        if (Engine* e = Engine::Current())
            for (GameObject* r : roots) e->DestroyNow(r);
        created.clear();
    }
};

// Writes references so that a copy points to its own parts. A target inside the copied tree
// becomes a path relative to the root; one outside is kept by instance id and still means the
// original object.
class CloneSave : public SaveContext {
  public:
    explicit CloneSave(const GameObject* root) : root_(root) {}
    Value Reference(const GameObject* go) const override {
        if (!go) return Value{};
        if (go == root_) return ".";
        std::string rel;
        // Climbs from the target towards the root, putting each name in front. For a Wheel under
        // Body under the root, rel grows from "Wheel" to "Body/Wheel" and is returned on reaching
        // the root. Running out of parents means the target lies outside.
        for (const Transform* t = go->transform(); t; t = t->parent()) {
            if (t == root_->transform()) return rel;
            rel = rel.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + rel;
        }
        Value v = Value::MakeObject();
        v["id"] = double(go->GetInstanceID());
        return v;
    }

  private:
    const GameObject* root_;
};

// Writes the layout that BuildObject reads, so key names and value forms here must match those in
// ApplyObjectProps and SetFields. Destroyed components and children are left out.
Value SerializeObject(const GameObject* go, const SaveContext& save) {
    Value o = Value::MakeObject();
    o["name"] = go->name();
    o["tag"] = go->tag();
    o["layer"] = go->layer();
    o["active"] = go->activeSelf();
    Vector3 p = go->transform()->localPosition(), e = go->transform()->localEulerAngles(),
            s = go->transform()->localScale();
    o["position"] = WriteFloats(&p.x, 3);
    // Written as Euler angles because ApplyObjectProps reads "rotation" that way.
    o["rotation"] = WriteFloats(&e.x, 3);
    o["scale"] = WriteFloats(&s.x, 3);
    Value comps = Value::MakeArray();
    for (auto& c : go->components()) {
        if (!c->IsAlive()) continue;
        const TypeInfo* info = c->typeInfo();
        // BuildObject refuses a type it cannot create, so writing this component would make the
        // whole copy fail.
        if (!info || !info->create) {
            Log::Warningf("{}: a component of an unregistered type is not copied", go->path());
            continue;
        }
        Value cv = Value::MakeObject();
        cv["type"] = info->name;
        cv["enabled"] = c->enabled();
        for (auto& f : info->fields) cv[f.name] = f.write(c.get(), save);
        comps.push_back(std::move(cv));
    }
    o["components"] = std::move(comps);
    Value kids = Value::MakeArray();
    for (Transform* t : go->transform()->children())
        if (t->gameObject()->IsAlive()) kids.push_back(SerializeObject(t->gameObject(), save));
    o["children"] = std::move(kids);
    return o;
}

}  // namespace

// Returns a pointer owned by the cache, or nullptr with error set. Failures are not cached, so a
// corrected file is read again on the next call.
const Value* SceneLoader::LoadFileCached(const std::string& path, std::string& error) {
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();
    std::string text;
    if (!Resources::ReadFile(path, text, error, kMaxFileBytes)) return nullptr;
    auto v = std::make_unique<Value>();
    std::string perr;
    // One level of objects takes at least two levels of JSON, the "children" array and the object
    // in it, so the parser's cap must be higher than the object limit that BuildObject checks.
    if (!Value::Parse(text, *v, perr, kMaxDepth * 3)) {
        error = path + ": " + perr;
        return nullptr;
    }
    if (!v->isObject()) {
        error = path + ": expected a JSON object at the top";
        return nullptr;
    }
    return cache.emplace(path, std::move(v)).first->second.get();
}

void SceneLoader::ClearCache() {
    Cache().clear();
}

// The next load reads the file again. The path must be the same string LoadFileCached was given,
// and pointers from earlier loads of this file become invalid.
void SceneLoader::ForgetFile(const std::string& path) {
    Cache().erase(path);
}

// On failure error is set and roots is left as it was.
bool SceneLoader::BuildScene(const Value& scene, const std::string& file, std::vector<GameObject*>& roots,
                             std::string& error, const std::function<void()>& beforeWake) {
    Builder b;
    try {
        FileCtx& ctx = b.NewCtx(file);
        const Value* objs = scene.find("objects");
        if (!objs || !objs->isArray()) b.Fail(ctx, "", "a scene needs an \"objects\" array");
        for (auto& [k, v] : scene.asObject())
            if (k != "objects" && k != "comment")
                b.Fail(ctx, "", "unknown key \"" + k + "\" at the top of the scene");
        std::vector<GameObject*> built;
        for (auto& o : objs->asArray()) built.push_back(b.BuildObject(ctx, o, nullptr, "", 0));
        b.RunDeferred();
        // Filled before beforeWake runs, so the callback can already use the roots. By then
        // references are resolved, but no OnLoaded or Wake has been called by this build.
        roots = built;
        if (beforeWake) beforeWake();
        b.Finish(roots);
        return true;
    } catch (const BuildError& e) {
        error = e.message;
        b.Abandon();
        return false;
    }
}

bool SceneLoader::LoadScene(const std::string& path, std::vector<GameObject*>& roots, std::string& error) {
    const Value* v = LoadFileCached(path, error);
    if (!v) return false;
    return BuildScene(*v, path, roots, error);
}

// Reports a failure twice, in the log and through error when one is given, and returns nullptr.
GameObject* SceneLoader::InstantiatePrefab(const std::string& prefabPath, Transform* parent,
                                           std::string* error) {
    Builder b;
    std::string err;
    try {
        auto full = Resources::ContentPath(prefabPath);
        if (!full) throw BuildError{prefabPath + ": not a path inside the content folder"};
        const Value* file = LoadFileCached(*full, err);
        if (!file) throw BuildError{err};
        const Value* root = file->find("root");
        if (!root) throw BuildError{*full + ": a prefab needs a \"root\" object"};
        FileCtx& ctx = b.NewCtx(*full);
        // The file itself goes on the stack first, so a prefab that includes itself is caught at
        // the first nested use.
        b.prefabStack.push_back(*full);
        GameObject* go = b.BuildPrefabRoot(ctx, *root, parent, 0);
        b.RunDeferred();
        b.Finish({go});
        return go;
    } catch (const BuildError& e) {
        b.Abandon();
        if (error) *error = e.message;
        Log::Error(e.message);
        return nullptr;
    }
}

Value SceneLoader::Serialize(const GameObject* root) {
    CloneSave save(root);
    return SerializeObject(root, save);
}

// Copies by way of a Value: Serialize describes the original, and a new Builder makes objects from
// that description. Only registered fields are carried over.
GameObject* SceneLoader::Clone(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate: the original object does not exist");
        return nullptr;
    }
    Value desc = Serialize(original);
    Builder b;
    try {
        FileCtx& ctx = b.NewCtx("copy of " + original->path());
        // Built as a prefab root so that the "." and relative paths from CloneSave resolve to the
        // new objects. The parent is attached only after the fix-ups have succeeded.
        GameObject* go = b.BuildPrefabRoot(ctx, desc, nullptr, 0);
        b.RunDeferred();
        if (parent) {
            go->transform()->SetParent(parent, false);
            // The description holds local values. Take an original at local x 1 under a parent at
            // x 10, neither turned nor scaled. Under a new parent at x 5 the copy lands at world x
            // 6, or stays at 11 with worldPositionStays.
            if (worldPositionStays) {
                go->transform()->set_position(original->transform()->position());
                go->transform()->set_rotation(original->transform()->rotation());
            }
        } else {
            // Without a parent, local values would lose what the original's parents added, so the
            // world position, rotation and scale are used.
            go->transform()->set_position(original->transform()->position());
            go->transform()->set_rotation(original->transform()->rotation());
            go->transform()->set_localScale(original->transform()->lossyScale());
        }
        b.Finish({go});
        return go;
    } catch (const BuildError& e) {
        b.Abandon();
        Log::Error(e.message);
        return nullptr;
    }
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return SceneLoader::Clone(original, parent, worldPositionStays);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    GameObject* go = SceneLoader::Clone(original, parent, false);
    if (go) {
        // These replace the copied pose and are in world space, even when a parent is given.
        go->transform()->set_position(position);
        go->transform()->set_rotation(rotation);
    }
    return go;
}

GameObject* InstantiatePrefab(const std::string& prefabPath, Transform* parent) {
    return SceneLoader::InstantiatePrefab(prefabPath, parent);
}

}  // namespace sl
