#pragma once
// How a field's value is read from a scene file and written to a dump or a copy.
// Specialise FieldCodec<T> next to a type to make it usable as a declared field.
//
// References to objects and components are written as paths from the root of the file
// they appear in ("Canvas/Panel/Title"); they are resolved once the whole file exists.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace sl {

// What the loader offers a codec: deferred resolution of references and assets.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // Runs after every object of the file exists; returns false with a message on failure.
    virtual void Defer(std::function<bool(std::string& error)> fixup) = 0;
    // The object a reference value names (a path from the file's root, or a copy's id).
    virtual GameObject* Resolve(const Value& ref, std::string& error) = 0;
    // The content folder assets are read from.
    virtual const std::string& ContentDir() const = 0;
};

// What a writer offers: how to name a referenced object.
class SaveContext {
  public:
    virtual ~SaveContext() = default;
    virtual Value Reference(const GameObject* go) const = 0;
};

template <typename T, typename Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool Read(const Value& v, bool& out, LoadContext&, std::string& err) {
        if (v.isBool()) return out = v.asBool(), true;
        if (v.isNumber() && (v.asNumber() == 0 || v.asNumber() == 1)) return out = v.asNumber() != 0, true;
        err = std::string("expected true or false, found ") + v.typeName();
        return false;
    }
    static Value Write(bool b, const SaveContext&) { return b; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Value& v, T& out, LoadContext&, std::string& err) {
        if (!v.isNumber()) {
            err = std::string("expected a number, found ") + v.typeName();
            return false;
        }
        double d = v.asNumber();
        // Out-of-range conversions are undefined, so the range is checked first.
        if constexpr (std::is_integral_v<T>) {
            if (!(d >= double(std::numeric_limits<T>::lowest()) &&
                  d <= double(std::numeric_limits<T>::max())) ||
                d != std::floor(d)) {
                err = "expected a whole number that fits the field, found " + std::to_string(d);
                return false;
            }
        } else if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<T>::max())) {
            err = "the number " + std::to_string(d) + " is too large for the field";
            return false;
        }
        out = T(d);
        return true;
    }
    static Value Write(T t, const SaveContext&) { return double(t); }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const Value& v, T& out, LoadContext&, std::string& err) {
        if (!v.isNumber()) {
            err = std::string("expected a number, found ") + v.typeName();
            return false;
        }
        double d = v.asNumber();
        if (!(d >= -1e9 && d <= 1e9) || d != std::floor(d)) {
            err = "expected a whole number, found " + std::to_string(d);
            return false;
        }
        out = T(int(d));
        return true;
    }
    static Value Write(T t, const SaveContext&) { return int(t); }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Value& v, std::string& out, LoadContext&, std::string& err) {
        if (v.isString()) return out = v.asString(), true;
        err = std::string("expected a string, found ") + v.typeName();
        return false;
    }
    static Value Write(const std::string& s, const SaveContext&) { return s; }
};

bool ReadFloats(const Value& v, float* out, int n, std::string& err);
Value WriteFloats(const float* in, int n);

template <>
struct FieldCodec<Vector2> {
    static bool Read(const Value& v, Vector2& o, LoadContext&, std::string& e) {
        return ReadFloats(v, &o.x, 2, e);
    }
    static Value Write(const Vector2& o, const SaveContext&) { return WriteFloats(&o.x, 2); }
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(const Value& v, Vector3& o, LoadContext&, std::string& e) {
        return ReadFloats(v, &o.x, 3, e);
    }
    static Value Write(const Vector3& o, const SaveContext&) { return WriteFloats(&o.x, 3); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const Value& v, Quaternion& o, LoadContext&, std::string& e) {
        Vector3 eu;
        if (!ReadFloats(v, &eu.x, 3, e)) return false;
        o = Quaternion::Euler(eu);
        return true;
    }
    static Value Write(const Quaternion& q, const SaveContext&) {
        Vector3 e = q.eulerAngles();
        return WriteFloats(&e.x, 3);
    }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static bool Read(const Value& v, Color& o, LoadContext&, std::string& e);
    static Value Write(const Color& c, const SaveContext&) { return WriteFloats(&c.r, 4); }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const Value& v, std::vector<T>& out, LoadContext& ctx, std::string& err) {
        if (!v.isArray()) {
            err = std::string("expected an array, found ") + v.typeName();
            return false;
        }
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            if (!FieldCodec<T>::Read(v.asArray()[i], out[i], ctx, err)) {
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        return true;
    }
    static Value Write(const std::vector<T>& in, const SaveContext& ctx) {
        Value a = Value::MakeArray();
        for (auto& e : in) a.push_back(FieldCodec<T>::Write(e, ctx));
        return a;
    }
};

// A reference to an object or to a component on it (by type) or its Transform.
template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static bool Read(const Value& v, Ref<T>& out, LoadContext& ctx, std::string&) {
        out = nullptr;
        if (v.isNull()) return true;
        Ref<T>* slot = &out;
        Value ref = v;
        ctx.Defer([slot, ref, &ctx](std::string& err) {
            GameObject* go = ctx.Resolve(ref, err);
            if (!go) return false;
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = go;
            } else if constexpr (std::is_same_v<T, Transform>) {
                *slot = go->transform();
            } else {
                T* c = go->GetComponent<T>();
                if (!c) {
                    err = "the object \"" + go->path() + "\" has no component of the referenced type";
                    return false;
                }
                *slot = c;
            }
            return true;
        });
        return true;
    }
    static Value Write(const Ref<T>& r, const SaveContext& ctx) {
        T* p = r.get();
        if (!p) return Value{};
        if constexpr (std::is_same_v<T, GameObject>)
            return ctx.Reference(p);
        else
            return ctx.Reference(p->gameObject());
    }
};

}  // namespace sl
