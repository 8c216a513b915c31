/*
 * Reads an enum field from a name or a number by searching a compile-time table of pairs, and
 * writes it back by name.
 */
#pragma once
// Enum fields written in scene files by name ("Filled", "MiddleCenter") or by number.
#include <string>
#include <utility>

#include "platform/script/FieldCodec.h"

namespace sl {

template <typename E, const std::pair<E, const char*>* Names, size_t N>
struct NamedEnumCodec {
    static bool Read(const Value& v, E& out, LoadContext&, std::string& err) {
        // NaN fails both comparisons and so ends in the error below. A fraction is cut toward zero
        // before the search, and `out` is left untouched unless an entry matches.
        if (v.isNumber() && v.asNumber() >= -1e6 && v.asNumber() <= 1e6) {  // range first: no undefined cast
            int n = int(v.asNumber());
            for (size_t i = 0; i < N; ++i)
                if (int(Names[i].first) == n) return out = Names[i].first, true;
        } else if (v.isString()) {
            for (size_t i = 0; i < N; ++i)
                if (v.asString() == Names[i].second) return out = Names[i].first, true;
        }
        err = "expected one of";
        for (size_t i = 0; i < N; ++i) err += std::string(i ? ", " : " ") + "\"" + Names[i].second + "\"";
        err += "; found " + v.Dump();
        return false;
    }
    static Value Write(E e, const SaveContext&) {
        for (size_t i = 0; i < N; ++i)
            if (Names[i].first == e) return Names[i].second;
        // A value absent from the table has no name to write, so its number is kept instead.
        return int(e);
    }
};

}  // namespace sl
