/*
 * Lookup and insertion for the JSON value. An object is a vector of pairs searched from the front,
 * so members keep their order of insertion and a lookup slows as they grow.
 */
#include "platform/core/Value.h"

namespace sl {

const char* Value::typeName() const {
    // The numbers follow the order of the alternatives in `v_`; reordering those means changing
    // this too.
    switch (v_.index()) {
        case 0:
            return "null";
        case 1:
            return "a bool";
        case 2:
            return "a number";
        case 3:
            return "a string";
        case 4:
            return "an array";
        default:
            return "an object";
    }
}

const Value* Value::find(const std::string& key) const {
    if (!isObject()) return nullptr;
    for (auto& [k, v] : asObject())
        if (k == key) return &v;
    return nullptr;
}

Value* Value::find(const std::string& key) {
    return const_cast<Value*>(static_cast<const Value*>(this)->find(key));
}

// Adding another member may move the storage, so don't hold the reference across one. Throws
// std::bad_variant_access on other non-object kinds.
Value& Value::operator[](const std::string& key) {
    if (isNull()) v_ = Object{};
    if (Value* v = find(key)) return *v;
    auto& o = asObject();
    o.emplace_back(key, Value{});
    return o.back().second;
}

void Value::push_back(Value v) {
    if (isNull()) v_ = Array{};
    asArray().push_back(std::move(v));
}

size_t Value::size() const {
    if (isArray()) return asArray().size();
    if (isObject()) return asObject().size();
    return 0;
}

}  // namespace sl
