#pragma once
// Small checked look-ups the menu scripts share. The scripts address parts of composite
// widgets by child position and arrays by index; a missing one is a fault of the scene,
// reported like a missing reference (the engine logs it with the script and hook).
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace sl::menus {

// Child `i` of `t`, or a NullReferenceError.
Transform& Child(const Transform& t, int i);
GameObject& ChildObject(const GameObject& go, int i);

template <typename T>
T& At(const std::vector<Ref<T>>& v, int i) {
    if (i < 0 || size_t(i) >= v.size()) FailNullRef(typeid(T).name());
    return *v[size_t(i)];
}

template <typename T>
T& ComponentOf(const GameObject& go) {
    T* c = go.GetComponent<T>();
    if (!c) FailNullRef(typeid(T).name());
    return *c;
}

// "bike" followed by the index holds 1 for an owned bike.
bool BikeOwned(int index);

}  // namespace sl::menus
