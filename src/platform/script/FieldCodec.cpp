/*
 * Turns arrays of numbers and colour strings into float fields, and floats back into arrays. The
 * vector, rotation and colour codecs pass a pointer to their first member, so their members must
 * lie one after another in memory. A failed read returns false with the reason in the error
 * string.
 */
#include "platform/script/FieldCodec.h"

#include <cstdlib>

namespace sl {

bool ReadFloats(const Value& v, float* out, int n, std::string& err) {
    if (!v.isArray() || int(v.size()) != n) {
        err = "expected an array of " + std::to_string(n) + " numbers, found " +
              (v.isArray() ? "an array of " + std::to_string(v.size()) : std::string(v.typeName()));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const Value& e = v.asArray()[size_t(i)];
        if (!e.isNumber()) {
            err = "element " + std::to_string(i) + " is " + e.typeName() + ", not a number";
            return false;
        }
        // Elements are stored as they are checked, so a failure at element 2 leaves elements 0 and
        // 1 overwritten.
        out[i] = float(e.asNumber());
    }
    return true;
}

Value WriteFloats(const float* in, int n) {
    Value a = Value::MakeArray();
    for (int i = 0; i < n; ++i) a.push_back(double(in[i]));
    return a;
}

bool FieldCodec<Color>::Read(const Value& v, Color& o, LoadContext&, std::string& e) {
    if (v.isString()) {
        const std::string& s = v.asString();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            char* end = nullptr;
            unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
            if (end && !*end) {
                // Six digits get full alpha appended: "#ff8000" becomes 0xff8000ff, read as 1,
                // 0.502, 0, 1.
                if (s.size() == 7) x = (x << 8) | 0xFF;
                o = {float((x >> 24) & 0xFF) / 255.0f, float((x >> 16) & 0xFF) / 255.0f,
                     float((x >> 8) & 0xFF) / 255.0f, float(x & 0xFF) / 255.0f};
                return true;
            }
        }
        e = "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"";
        return false;
    }
    if (v.isArray() && v.size() == 3) {
        o.a = 1;
        return ReadFloats(v, &o.r, 3, e);
    }
    return ReadFloats(v, &o.r, 4, e);
}

}  // namespace sl
