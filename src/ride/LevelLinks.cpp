/*
 * Reaches script components, their fields and their methods by name, through the registered type
 * information. Reads run a field's own writer and writes run its reader, each with a small context
 * that stands in for a real save or load. The Find functions return null when nothing matches,
 * while the Require ones and any unknown field or method name fail through FailNullRef.
 */
#include "ride/LevelLinks.h"

#include <functional>
#include <vector>

#include "platform/script/Registry.h"
#include "platform/script/Resources.h"

namespace sl {

namespace {

// Reads a reference field: the writer names the object through this context.
class CaptureReference : public SaveContext {
  public:
    Value Reference(const GameObject* go) const override {
        // The object is kept here because the returned value only tells set from empty; FieldValue
        // on a reference therefore gives 1, not the object.
        captured = go;
        return go ? Value(1.0) : Value{};
    }
    mutable const GameObject* captured = nullptr;
};

// Writes a plain field: nothing to defer, nothing to resolve.
class PlainLoad : public LoadContext {
  public:
    // Fixups are only stored here; SetField runs them once the reader returns.
    void Defer(std::function<bool(std::string&)> fixup) override { deferred.push_back(std::move(fixup)); }
    GameObject* Resolve(const Value&, std::string& error) override {
        error = "references cannot be written from the ride";
        return nullptr;
    }
    const std::string& ContentDir() const override { return dir; }
    std::vector<std::function<bool(std::string&)>> deferred;
    std::string dir = Resources::ContentDir();
};

const FieldInfo& RequireField(const Component& c, const std::string& field) {
    const TypeInfo* info = c.typeInfo();
    const FieldInfo* f = info ? info->findField(field) : nullptr;
    if (!f) FailNullRef((c.typeName() + "." + field).c_str());
    return *f;
}

}  // namespace

namespace links {

// Reset repeats these defaults, so change both together.
std::string Types::gameplay = "GamePlayDesign";
std::string Types::letterTyping = "LetterTyping";
std::string Types::probEnabler = "ProbEnabler";

void Types::Reset() {
    gameplay = "GamePlayDesign";
    letterTyping = "LetterTyping";
    probEnabler = "ProbEnabler";
}

Component* FindScript(const GameObject* go, const std::string& typeName) {
    if (!go) return nullptr;
    // Takes the first live match. The registered name must be equal, so a derived type registered
    // under another name is passed over.
    for (auto& c : go->components())
        if (c->IsAlive() && c->typeInfo() && c->typeInfo()->name == typeName) return c.get();
    return nullptr;
}

Component& RequireScript(const GameObject* go, const std::string& typeName) {
    Component* c = FindScript(go, typeName);
    if (!c) FailNullRef(typeName.c_str());
    return *c;
}

Component* Gameplay() {
    return FindScript(GameObject::FindWithTag("scripts"), Types::gameplay);
}

// Null means an empty reference or a field whose writer names no object; an unknown field fails
// instead.
GameObject* ObjectField(const Component& c, const std::string& field) {
    CaptureReference ctx;
    RequireField(c, field).write(&c, ctx);
    return const_cast<GameObject*>(ctx.captured);
}

GameObject& RequireObjectField(const Component& c, const std::string& field) {
    GameObject* go = ObjectField(c, field);
    if (!go) FailNullRef((c.typeName() + "." + field).c_str());
    return *go;
}

Value FieldValue(const Component& c, const std::string& field) {
    CaptureReference ctx;
    return RequireField(c, field).write(&c, ctx);
}

void SetField(Component& c, const std::string& field, const Value& v) {
    PlainLoad ctx;
    std::string err;
    bool ok = RequireField(c, field).read(&c, v, ctx, err);
    // The fixup is called before `ok` is tested, so a failed read or an earlier failed fixup does
    // not skip the rest.
    for (auto& fix : ctx.deferred) ok = fix(err) && ok;
    if (!ok) throw NullReferenceError(c.typeName() + "." + field + ": " + err);
}

void Call(Component& c, const std::string& method, const Value& arg) {
    const TypeInfo* info = c.typeInfo();
    const MethodInfo* m = info ? info->findMethod(method) : nullptr;
    if (!m) FailNullRef((c.typeName() + "." + method).c_str());
    m->call(&c, arg);
}

}  // namespace links
}  // namespace sl
