#pragma once
// A small JSON value: what scene files, state dumps and tables are made of. The parser
// and writer live in Json.cpp, so only that file pays for the JSON library.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sl {

class Value {
  public:
    using Array = std::vector<Value>;
    using Object = std::vector<std::pair<std::string, Value>>;  // keeps the file's order

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(double(i)) {}
    Value(int64_t i) : v_(double(i)) {}
    Value(uint64_t i) : v_(double(i)) {}
    Value(float f) : v_(double(f)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Array a) : v_(std::move(a)) {}
    Value(Object o) : v_(std::move(o)) {}
    static Value MakeObject() { return Value(Object{}); }
    static Value MakeArray() { return Value(Array{}); }

    bool isNull() const { return v_.index() == 0; }
    bool isBool() const { return v_.index() == 1; }
    bool isNumber() const { return v_.index() == 2; }
    bool isString() const { return v_.index() == 3; }
    bool isArray() const { return v_.index() == 4; }
    bool isObject() const { return v_.index() == 5; }
    const char* typeName() const;

    bool asBool() const { return std::get<bool>(v_); }
    double asNumber() const { return std::get<double>(v_); }
    const std::string& asString() const { return std::get<std::string>(v_); }
    const Array& asArray() const { return std::get<Array>(v_); }
    Array& asArray() { return std::get<Array>(v_); }
    const Object& asObject() const { return std::get<Object>(v_); }
    Object& asObject() { return std::get<Object>(v_); }

    // Object members: nullptr when absent (or when this is not an object).
    const Value* find(const std::string& key) const;
    Value* find(const std::string& key);
    // Sets or adds a member (this becomes an object if it was null).
    Value& operator[](const std::string& key);
    void push_back(Value v);  // (this becomes an array if it was null)
    size_t size() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

    // JSON text. Parse accepts // and /* */ comments; errors carry line and column.
    static bool Parse(const std::string& text, Value& out, std::string& error, int maxDepth = 64);
    std::string Dump(int indent = -1) const;

  private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v_;
};

}  // namespace sl
