#pragma once
// How the ride reaches the components of the level around it: the level controller
// (`GamePlayDesign` on the object tagged "scripts"), the count-up labels (`LetterTyping`)
// and the prop switches (`ProbEnabler`). Their class-wide fields are used directly; their
// components are found by registered type name and used through their declared fields and
// methods, by the names the scene files use too. That keeps the ride's tests free of the
// whole level controller: a test registers a small stand-in under a name of its own and
// points `Types` at it.
//
// A level without a level controller is a bare ride (the test level, the benchmarks): the
// ride then leaves out its calls into the controller (labels, panels, effects, camera
// distance). With a controller present, a field it lacks is a fault of the scene and fails
// like any missing reference.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/script/Value.h"

namespace sl::links {

// The registered type names looked for.
struct Types {
    static std::string gameplay;      // "GamePlayDesign"
    static std::string letterTyping;  // "LetterTyping"
    static std::string probEnabler;   // "ProbEnabler"
    static void Reset();
};

// The first live component of that registered type on `go` (nullptr for none).
Component* FindScript(const GameObject* go, const std::string& typeName);
// The same, or a NullReferenceError naming what the scene lacks.
Component& RequireScript(const GameObject* go, const std::string& typeName);

// The level controller on the object tagged "scripts"; nullptr in a bare ride.
Component* Gameplay();

// The object a declared reference field names (nullptr when it is empty). An unknown field
// is a NullReferenceError.
GameObject* ObjectField(const Component& c, const std::string& field);
// The same, failing when the reference is empty.
GameObject& RequireObjectField(const Component& c, const std::string& field);
template <typename T>
T& RequireComponentField(const Component& c, const std::string& field) {
    GameObject& go = RequireObjectField(c, field);
    T* t = go.GetComponent<T>();
    if (!t) FailNullRef(field.c_str());
    return *t;
}

// A declared field as its scene value, and written from one (plain values only: numbers,
// strings, colours, asset paths).
Value FieldValue(const Component& c, const std::string& field);
void SetField(Component& c, const std::string& field, const Value& v);

// Calls a registered method by name with its argument (none, int, float, bool or string).
void Call(Component& c, const std::string& method, const Value& arg = {});

}  // namespace sl::links
