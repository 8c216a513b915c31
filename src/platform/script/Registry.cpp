/*
 * Keeps the process-wide table of component types and answers lookups by name or by C++ type. Add,
 * called from Registry::Register, creates or resets an entry; the type's Describe then fills it,
 * and Create uses its factory to make components tied back to that entry.
 */
#include "platform/script/Registry.h"

#include <cstdio>

#include "platform/core/Log.h"

namespace sl {

namespace {
struct Tables {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

const FieldInfo* TypeInfo::findField(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::findMethod(const std::string& n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

TypeInfo& Registry::Add(const std::string& name, std::type_index type) {
    auto& t = T();
    if (auto it = t.byName.find(name); it != t.byName.end()) {
        // Registering again (a second engine in one process) starts the type afresh.
        TypeInfo& info = *it->second;
        // The entry keeps its address, so pointers handed out earlier stay valid. Without
        // clearing, Describe would list each field twice.
        info.fields.clear();
        info.methods.clear();
        return info;
    }
    // Held by unique_ptr so that growth of the vector does not move entries the maps point to.
    t.types.push_back(std::make_unique<TypeInfo>());
    TypeInfo& info = *t.types.back();
    info.name = name;
    info.type = type;
    t.byName[name] = &info;
    t.byType[type] = &info;
    return info;
}

const TypeInfo* Registry::Find(const std::string& name) {
    auto& t = T();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
    auto& t = T();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& t : T().types) out.push_back(t.get());
    return out;
}

std::unique_ptr<Component> Registry::Create(const TypeInfo& info) {
    if (!info.create) return nullptr;
    auto c = info.create();
    // Lets code that holds only the component find its fields.
    c->typeInfo_ = &info;
    return c;
}

}  // namespace sl
