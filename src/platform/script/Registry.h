#pragma once
// Every component type the scene files may name, with its declared fields (read by the
// scene loader, written by state dumps and copies) and its methods callable by name
// (button bindings, delayed calls). Each type declares them once:
//
//   static void Describe(TypeBuilder<MyScript>& t) {
//       t.field("speed", &MyScript::speed).field("target", &MyScript::target);
//       t.method("OnClick", &MyScript::OnClick);
//   }
//
// and the program registers every type in one explicit list (src/components.cpp).
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Value.h"
#include "platform/script/FieldCodec.h"

namespace sl {

struct FieldInfo {
    std::string name;
    // Reads the field from a scene value; false with a message when the value is wrong.
    std::function<bool(Component*, const Value&, LoadContext&, std::string&)> read;
    std::function<Value(const Component*, const SaveContext&)> write;
};

enum class ArgKind { None, Int, Float, String, Bool };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component*, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* findField(const std::string& n) const;
    const MethodInfo* findMethod(const std::string& n) const;
};

template <typename C>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <typename F>
    TypeBuilder& field(const char* name, F C::*member) {
        info_.fields.push_back({name,
                                [member](Component* c, const Value& v, LoadContext& ctx, std::string& err) {
                                    return FieldCodec<F>::Read(v, static_cast<C*>(c)->*member, ctx, err);
                                },
                                [member](const Component* c, const SaveContext& ctx) {
                                    return FieldCodec<F>::Write(static_cast<const C*>(c)->*member, ctx);
                                }});
        return *this;
    }
    // A field behind a getter and setter.
    // (The getter and setter are kept as they come, not in std::function: each of those costs
    // every file that describes a type a little more to compile.)
    template <typename F, typename Get, typename Set>
    TypeBuilder& property(const char* name, Get get, Set set) {
        info_.fields.push_back({name,
                                [set](Component* c, const Value& v, LoadContext& ctx, std::string& err) {
                                    F tmp{};
                                    if (!FieldCodec<F>::Read(v, tmp, ctx, err)) return false;
                                    set(*static_cast<C*>(c), std::move(tmp));
                                    return true;
                                },
                                [get](const Component* c, const SaveContext& ctx) {
                                    return FieldCodec<F>::Write(get(*static_cast<const C*>(c)), ctx);
                                }});
        return *this;
    }
    template <typename R>
    TypeBuilder& method(const char* name, R (C::*fn)()) {
        info_.methods.push_back(
            {name, ArgKind::None, [fn](Component* c, const Value&) { (static_cast<C*>(c)->*fn)(); }});
        return *this;
    }
    template <typename R>
    TypeBuilder& method(const char* name, R (C::*fn)(int)) {
        info_.methods.push_back({name, ArgKind::Int, [fn](Component* c, const Value& v) {
                                     (static_cast<C*>(c)->*fn)(v.isNumber() &&
                                                                       v.asNumber() >= -2147483648.0 &&
                                                                       v.asNumber() <= 2147483647.0
                                                                   ? int(v.asNumber())
                                                                   : 0);
                                 }});
        return *this;
    }
    template <typename R>
    TypeBuilder& method(const char* name, R (C::*fn)(float)) {
        info_.methods.push_back({name, ArgKind::Float, [fn](Component* c, const Value& v) {
                                     (static_cast<C*>(c)->*fn)(v.isNumber() ? float(v.asNumber()) : 0.0f);
                                 }});
        return *this;
    }
    template <typename R>
    TypeBuilder& method(const char* name, R (C::*fn)(bool)) {
        info_.methods.push_back({name, ArgKind::Bool, [fn](Component* c, const Value& v) {
                                     (static_cast<C*>(c)->*fn)(v.isBool() ? v.asBool() : false);
                                 }});
        return *this;
    }
    template <typename R>
    TypeBuilder& method(const char* name, R (C::*fn)(std::string)) {
        info_.methods.push_back({name, ArgKind::String, [fn](Component* c, const Value& v) {
                                     (static_cast<C*>(c)->*fn)(v.isString() ? v.asString() : std::string());
                                 }});
        return *this;
    }
    template <typename R>
    TypeBuilder& method(const char* name, R (C::*fn)(const std::string&)) {
        info_.methods.push_back({name, ArgKind::String, [fn](Component* c, const Value& v) {
                                     (static_cast<C*>(c)->*fn)(v.isString() ? v.asString() : std::string());
                                 }});
        return *this;
    }
    // Takes the fields and methods of a registered base type.
    template <typename B>
    TypeBuilder& base();

  private:
    TypeInfo& info_;
};

class Registry {
  public:
    template <typename C>
    static TypeInfo& Register(const std::string& name) {
        static_assert(std::is_base_of_v<Component, C>);
        TypeInfo& info = Add(name, std::type_index(typeid(C)));
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            info.create = [] { return std::unique_ptr<Component>(new C()); };
        if constexpr (requires(TypeBuilder<C> & b) { C::Describe(b); }) {
            TypeBuilder<C> b(info);
            C::Describe(b);
        }
        return info;
    }
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<const TypeInfo*> All();
    // Makes a component of a registered type (its typeInfo set), or nullptr.
    static std::unique_ptr<Component> Create(const TypeInfo& info);
    static void SetTypeInfo(Component* c, const TypeInfo* info) { c->typeInfo_ = info; }

  private:
    static TypeInfo& Add(const std::string& name, std::type_index type);
};

template <typename C>
template <typename B>
TypeBuilder<C>& TypeBuilder<C>::base() {
    static_assert(std::is_base_of_v<B, C>);
    if (const TypeInfo* b = Registry::Find(std::type_index(typeid(B)))) {
        for (auto& f : b->fields) info_.fields.push_back(f);
        for (auto& m : b->methods) info_.methods.push_back(m);
    }
    return *this;
}

// Registers the engine's own component types, folder by folder (PlatformComponents.cpp).
void RegisterPlatformComponents();
void RegisterPhysicsComponents();
void RegisterRenderComponents();
void RegisterUiComponents();
void RegisterAnimComponents();
void RegisterAudioComponents();
void RegisterDeviceComponents();
void RegisterSdkComponents();

}  // namespace sl
