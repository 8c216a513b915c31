/*
 * Turns bindings from a scene file into method calls, and runs them together with listeners added
 * by code. Read fills `calls` and defers the check of each target, method and argument; Invoke
 * looks the receiver up again with the same FindReceiver, so a binding follows the components its
 * object has at that moment. Write gives back the list form that Read accepts. Listeners live only
 * in memory and are not saved.
 */
#include "platform/ui/UiEvent.h"

#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"
#include "platform/script/Registry.h"

namespace sl {

void UiEvent::AddListener(std::function<void()> fn) {
    // The wrapper drops the value, so one list holds both kinds of listener and they run in the
    // order they were added.
    listeners_.push_back([fn = std::move(fn)](float) { fn(); });
}
void UiEvent::AddListener(std::function<void(float)> fn) {
    listeners_.push_back(std::move(fn));
}
void UiEvent::RemoveAllListeners() {
    listeners_.clear();
}

Component* UiEvent::FindReceiver(const PersistentCall& c, std::string& why) {
    GameObject* go = c.target.get();
    if (!go) {
        why = "its target object is gone";
        return nullptr;
    }
    // The first live component in the object's order that has the method wins, so with no type
    // name that order decides. Components without type info have no methods to look up and are
    // skipped.
    for (auto& comp : go->components()) {
        if (!comp->IsAlive() || !comp->typeInfo()) continue;
        if (!c.component.empty() && comp->typeName() != c.component) continue;
        if (comp->typeInfo()->findMethod(c.method)) return comp.get();
    }
    why = "\"" + go->path() + "\" has no " + (c.component.empty() ? "component" : c.component) +
          " with a method \"" + c.method + "\"";
    return nullptr;
}

void UiEvent::Invoke(float value) const {
    // Copies: a call may rebind this very event (a button changing its own listeners).
    auto callsNow = calls;
    auto listeners = listeners_;
    for (auto& c : callsNow) {
        std::string why;
        Component* r = FindReceiver(c, why);
        if (!r) {
            Log::Warningf("UI event not delivered to {}: {}", c.method, why);
            // A binding with no receiver is logged and passed over; the calls and listeners after
            // it still run.
            continue;
        }
        const MethodInfo* m = r->typeInfo()->findMethod(c.method);
        // A fixed argument wins over the event's value. With a slider at 0.7, a float method bound
        // without `arg` gets 0.7, and one bound with 0.2 gets 0.2. Methods of other kinds get the
        // argument as stored, null included.
        Value arg = c.arg.isNull() && m->arg == ArgKind::Float ? Value(value) : c.arg;
        Engine::SafeCall(r, c.method.c_str(), [&] { m->call(r, arg); });
    }
    for (auto& l : listeners) Engine::SafeCall(nullptr, "UI listener", [&] { l(value); });
}

namespace {

// On a mismatch `err` is worded to follow the method's name in Read's message. Null passes for
// None, and for Float because Invoke fills in the event's value; the other kinds need an argument.
bool ArgFits(ArgKind k, const Value& a, std::string& err) {
    switch (k) {
        case ArgKind::None:
            if (a.isNull()) return true;
            err = "takes no argument";
            return false;
        case ArgKind::Int:
            // 3.0 passes and 2.5 does not, since the conversion to an integer drops the fraction.
            if (a.isNumber() && a.asNumber() == double(int64_t(a.asNumber()))) return true;
            err = "takes a whole number";
            return false;
        case ArgKind::Float:
            if (a.isNull() || a.isNumber()) return true;
            err = "takes a number";
            return false;
        case ArgKind::String:
            if (a.isString()) return true;
            err = "takes a string";
            return false;
        case ArgKind::Bool:
            if (a.isBool()) return true;
            err = "takes true or false";
            return false;
    }
    return false;
}

}  // namespace

bool FieldCodec<UiEvent>::Read(const Value& v, UiEvent& out, LoadContext& ctx, std::string& err) {
    // Old bindings go first, so null means an event with none. Listeners added by code stay.
    out.calls.clear();
    if (v.isNull()) return true;
    Value list = v;
    // A single call may be written without the list; it is wrapped so the loop below handles one
    // form.
    if (v.isObject()) {
        list = Value::MakeArray();
        list.push_back(v);
    }
    if (!list.isArray()) {
        err = std::string("expected a call {\"target\", \"method\", \"arg\"} or a list of them, found ") +
              v.typeName();
        return false;
    }
    // Sized once, before the loop takes addresses of the elements. The deferred checks hold those
    // pointers, so `calls` must not grow, shrink or move until they have run.
    out.calls.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const Value& c = list.asArray()[i];
        std::string at = "[" + std::to_string(i) + "]: ";
        const Value* target = c.find("target");
        const Value* method = c.find("method");
        if (!c.isObject() || !target || !method || !method->isString()) {
            err = at + "a call needs \"target\" (an object path) and \"method\"";
            return false;
        }
        for (auto& [k, _] : c.asObject())
            if (k != "target" && k != "component" && k != "method" && k != "arg") {
                err = at + "unknown key \"" + k + "\"";
                return false;
            }
        PersistentCall& pc = out.calls[i];
        pc.method = method->asString();
        if (const Value* comp = c.find("component")) {
            if (!comp->isString()) {
                err = at + "\"component\" must be a type name";
                return false;
            }
            pc.component = comp->asString();
        }
        if (const Value* a = c.find("arg")) pc.arg = *a;
        PersistentCall* slot = &pc;
        Value ref = *target;
        // `ref` and `at` are copied because they end with this pass of the loop, while `ctx` is
        // held by reference and must outlive the check.
        ctx.Defer([slot, ref, at, &ctx](std::string& e) {
            GameObject* go = ctx.Resolve(ref, e);
            if (!go) return false;
            slot->target = go;
            std::string why;
            Component* r = UiEvent::FindReceiver(*slot, why);
            if (!r) {
                e = at + why;
                return false;
            }
            std::string argErr;
            // findMethod cannot give null here: FindReceiver returned this component because it
            // has the method.
            if (!ArgFits(r->typeInfo()->findMethod(slot->method)->arg, slot->arg, argErr)) {
                e = at + r->typeName() + "." + slot->method + " " + argErr + ", found " + slot->arg.Dump();
                return false;
            }
            return true;
        });
    }
    return true;
}

Value FieldCodec<UiEvent>::Write(const UiEvent& e, const SaveContext& ctx) {
    // The result is a list even for one call or none. An empty component or null argument is left
    // out, and Read restores the same defaults.
    Value list = Value::MakeArray();
    for (auto& c : e.calls) {
        if (!c.target) continue;  // its object is gone: nothing left to call
        Value o = Value::MakeObject();
        o["target"] = ctx.Reference(c.target.get());
        if (!c.component.empty()) o["component"] = c.component;
        o["method"] = c.method;
        if (!c.arg.isNull()) o["arg"] = c.arg;
        list.push_back(std::move(o));
    }
    return list;
}

}  // namespace sl
