#pragma once
// Content files of one kind (materials, animation clips): read from under the content folder,
// parsed as a scene value (JSON, comments allowed) and made into a T by T::Parse. Errors start
// with the file's path.
//
//   std::shared_ptr<Material> m = LoadContentFile<Material>("materials/ground.json", error);
#include <memory>
#include <string>

#include "platform/core/Resources.h"
#include "platform/core/Value.h"

namespace sl {

template <typename T>
std::shared_ptr<T> LoadContentFile(const std::string& path, std::string& error) {
    auto full = Resources::ContentPath(path);
    if (!full) return error = "\"" + path + "\" is not a path inside the content folder", nullptr;
    std::string text;
    if (!Resources::ReadFile(*full, text, error)) return nullptr;
    Value v;
    if (!Value::Parse(text, v, error)) return error = path + ": " + error, nullptr;
    auto made = std::make_shared<T>();
    if (!T::Parse(v, *made, error)) return error = path + ": " + error, nullptr;
    made->file = path;
    return made;
}

}  // namespace sl
