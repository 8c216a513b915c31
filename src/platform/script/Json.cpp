// The one file that instantiates the JSON library (it is slow to compile).
#include <nlohmann/json.hpp>

#include "platform/core/Value.h"

namespace sl {

namespace {
using json = nlohmann::ordered_json;

// Builds a Value straight from the parser's events, with a depth cap so a hostile file
// cannot exhaust the stack.
class Builder : public nlohmann::json_sax<json> {
  public:
    explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}
    Value root;
    std::string error;

    bool null() override { return put(Value{}); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t v) override { return put(Value(double(v))); }
    bool number_unsigned(number_unsigned_t v) override { return put(Value(double(v))); }
    bool number_float(number_float_t v, const string_t&) override { return put(Value(double(v))); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return put(Value{}); }
    bool start_object(std::size_t) override { return open(Value::MakeObject()); }
    bool key(string_t& k) override {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::MakeArray()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        // Keep only the library's explanation after its prefix.
        auto p = error.find("parse error");
        if (p != std::string::npos) error = error.substr(p);
        (void)pos;
        return false;
    }

  private:
    bool put(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Value& top = *stack_.back();
        if (top.isArray())
            top.asArray().push_back(std::move(v));
        else
            top.asObject().emplace_back(keys_.back(), std::move(v));
        return true;
    }
    bool open(Value v) {
        if (int(stack_.size()) >= maxDepth_) {
            error = "nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        Value* slot;
        if (stack_.empty()) {
            root = std::move(v);
            slot = &root;
        } else {
            Value& top = *stack_.back();
            if (top.isArray()) {
                top.asArray().push_back(std::move(v));
                slot = &top.asArray().back();
            } else {
                top.asObject().emplace_back(keys_.back(), std::move(v));
                slot = &top.asObject().back().second;
            }
        }
        stack_.push_back(slot);
        keys_.emplace_back();
        return true;
    }
    bool close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
    int maxDepth_;
    std::vector<Value*> stack_;
    std::vector<std::string> keys_;
};

json ToJson(const Value& v) {
    if (v.isNull()) return nullptr;
    if (v.isBool()) return v.asBool();
    if (v.isNumber()) {
        double d = v.asNumber();
        // Range first: converting a double outside int64's range is undefined.
        if (d > -9e15 && d < 9e15 && d == double(int64_t(d))) return int64_t(d);
        return d;
    }
    if (v.isString()) return v.asString();
    if (v.isArray()) {
        json a = json::array();
        for (auto& e : v.asArray()) a.push_back(ToJson(e));
        return a;
    }
    json o = json::object();
    for (auto& [k, e] : v.asObject()) o[k] = ToJson(e);
    return o;
}
}  // namespace

bool Value::Parse(const std::string& text, Value& out, std::string& error, int maxDepth) {
    Builder b(maxDepth);
    bool ok = json::sax_parse(text, &b, json::input_format_t::json, true, /*ignore_comments=*/true);
    if (!ok) {
        error = b.error.empty() ? "not valid JSON" : b.error;
        return false;
    }
    out = std::move(b.root);
    return true;
}

std::string Value::Dump(int indent) const {
    return ToJson(*this).dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace sl
