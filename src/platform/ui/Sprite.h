#pragma once
// A picture for an image, by its path under content/ ("sprites/star.png"). The renderer
// loads it on first use; headless runs only keep the path.
#include <string>

#include "platform/script/FieldCodec.h"

namespace sl {

struct Sprite {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const Sprite&) const = default;
};

template <>
struct FieldCodec<Sprite> {
    static bool Read(const Value& v, Sprite& out, LoadContext&, std::string& err) {
        if (v.isNull()) return out = {}, true;
        if (v.isString()) return out.path = v.asString(), true;
        err = std::string("expected a sprite path or null, found ") + v.typeName();
        return false;
    }
    static Value Write(const Sprite& s, const SaveContext&) { return s.empty() ? Value{} : Value(s.path); }
};

}  // namespace sl
