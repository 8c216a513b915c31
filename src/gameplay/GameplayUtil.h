#pragma once
// Small helpers the level scripts share: scene look-ups that fail like a missing reference
// (logged by the engine around the hook) instead of reading past a list, and the number
// formats the labels use.
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace sl::gameplay {

// Child `index` of `parent`; a NullReferenceError naming `what` when there is none.
inline GameObject& ChildAt(GameObject& parent, int index, const char* what) {
    Transform* t = parent.transform();
    if (index < 0 || index >= t->childCount()) FailNullRef(what);
    return *t->children()[size_t(index)]->gameObject();
}

// Entry `index` of a scene list; a NullReferenceError naming `what` when it is out of range
// or empty.
template <typename T>
T& Item(const std::vector<Ref<T>>& list, int index, const char* what) {
    if (index < 0 || size_t(index) >= list.size() || !list[size_t(index)]) FailNullRef(what);
    return *list[size_t(index)];
}

// A float as a whole number, halves away from zero ("F0" of the labels).
inline std::string FixedNoDecimals(float v) {
    return std::to_string(static_cast<long long>(std::round(double(v))));
}

// The characters of a UTF-8 text, one string each (a typing effect appends them one by one).
inline std::vector<std::string> Utf8Characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + n > s.size()) n = s.size() - i;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// The first object in `root`'s tree (itself included) carrying `tag`, active or not.
inline GameObject* FindTaggedInTree(GameObject* root, const std::string& tag) {
    if (!root) return nullptr;
    if (root->CompareTag(tag)) return root;
    for (Transform* c : root->transform()->children())
        if (GameObject* g = FindTaggedInTree(c->gameObject(), tag)) return g;
    return nullptr;
}

}  // namespace sl::gameplay
