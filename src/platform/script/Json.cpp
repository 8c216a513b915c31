// The one file that instantiates the JSON library (it is slow to compile).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_set>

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
    // Numbers all become doubles, so whole values beyond 2^53 are rounded: 9007199254740993 is
    // kept as 9007199254740992.
    bool number_integer(number_integer_t v) override { return put(Value(double(v))); }
    bool number_unsigned(number_unsigned_t v) override { return put(Value(double(v))); }
    bool number_float(number_float_t v, const string_t&) override { return put(Value(double(v))); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    // JSON text has no binary values, but the SAX interface demands an override.
    bool binary(binary_t&) override { return put(Value{}); }
    bool start_object(std::size_t) override { return open(Value::MakeObject()); }
    bool key(string_t& k) override {
        // The key waits in the slot of the innermost open object until put or open adds the value
        // that follows it.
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
        // Returning false stops the parser and makes sax_parse return false.
        return false;
    }

  private:
    // Stores a finished scalar in the innermost open container, or as the root when none is open.
    // Object members are appended without a lookup, so a repeated key stays in the Value twice, in
    // file order.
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
        // The stack holds the containers already open. With a cap of 2, "[[1]]" passes, while the
        // third bracket of "[[[1]]]" finds two entries and fails.
        if (int(stack_.size()) >= maxDepth_) {
            error = "nested deeper than " + std::to_string(maxDepth_) + " levels";
            return false;
        }
        // The empty container is put in its final place first and then filled through this
        // pointer, so close has nothing left to attach. The pointer stays valid because a parent
        // gets no new element while its child is open.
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
        // Arrays get a key slot too, left empty, so that both vectors keep the same length and
        // close can pop them together.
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

// A quick reader for the files we write ourselves (plain ASCII, few escapes): it builds the
// same values the library's parser does, and gives up (false) on anything it does not
// handle plainly, which the library then reads or explains.
class QuickReader {
  public:
    // Only pointers into the text are kept, so the string must outlive the reader and stay
    // unchanged.
    QuickReader(const std::string& text, int maxDepth)
        : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    // Succeeds only when one value, with whitespace or comments around it, fills the whole text.
    // On false, out may be half built, so the caller should pass a scratch value.
    bool Read(Value& out) {
        if (!Skip() || p_ == end_ || !Item(out, 0)) return false;
        return Skip() && p_ == end_;
    }

  private:
    // Whitespace and comments; false on a comment left open.
    bool Skip() {
        while (p_ < end_) {
            char c = *p_;
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++p_;
            } else if (c == '/' && p_ + 1 < end_ && p_[1] == '/') {
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            } else if (c == '/' && p_ + 1 < end_ && p_[1] == '*') {
                const char* close = nullptr;
                for (const char* q = p_ + 2; q + 1 < end_; ++q)
                    if (q[0] == '*' && q[1] == '/') {
                        close = q;
                        break;
                    }
                if (!close) return false;
                p_ = close + 2;
            } else {
                return true;
            }
        }
        return true;
    }
    // Chooses by the first character, so the caller must have skipped whitespace. The depth is the
    // number of containers around this item; nested containers pass depth + 1.
    bool Item(Value& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return ObjectItem(out, depth);
            case '[':
                return ArrayItem(out, depth);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = Value(std::move(s));
                return true;
            }
            case 't':
                return Word("true", Value(true), out);
            case 'f':
                return Word("false", Value(false), out);
            case 'n':
                return Word("null", Value(), out);
            default:
                return Number(out);
        }
    }
    // Compares only as many characters as the word has. In "[truex]" the word matches, and
    // ArrayItem then refuses the "x" because it is neither a comma nor a bracket.
    bool Word(std::string_view w, Value v, Value& out) {
        if (size_t(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
        p_ += w.size();
        out = std::move(v);
        return true;
    }
    bool ObjectItem(Value& out, int depth) {
        // The same limit as in Builder::open. Text nested too deeply fails here without a message,
        // and the second pass through Builder supplies one.
        if (depth >= maxDepth_) return false;
        ++p_;
        out = Value::MakeObject();
        Value::Object& o = out.asObject();
        if (!Skip()) return false;
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            std::string key;
            if (p_ == end_ || *p_ != '"' || !String(key) || !Skip() || p_ == end_ || *p_ != ':') return false;
            ++p_;
            if (!Skip()) return false;
            // The member is added empty and then read in place. Nested items write only inside
            // that value, so the object does not grow while the reference to its last member is in
            // use.
            o.emplace_back(std::move(key), Value{});
            if (!Item(o.back().second, depth + 1) || !Skip() || p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            // After a comma the loop demands another key, so the closing brace in {"a":1,} is
            // refused.
            if (!Skip()) return false;
        }
    }
    bool ArrayItem(Value& out, int depth) {
        if (depth >= maxDepth_) return false;
        ++p_;
        out = Value::MakeArray();
        Value::Array& a = out.asArray();
        if (!Skip()) return false;
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            a.emplace_back();
            if (!Item(a.back(), depth + 1) || !Skip() || p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            if (!Skip()) return false;
        }
    }
    // Printable ASCII and escapes; bytes past ASCII (which the library checks as UTF-8) are left to it.
    bool String(std::string& s) {
        // Called on the opening quote. The first loop only scans, so a string without escapes is
        // copied in one go.
        ++p_;
        const char* start = p_;
        while (p_ < end_) {
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                s.assign(start, p_);
                ++p_;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x7f) break;
            ++p_;
        }
        // Keeps the run before the character that stopped the scan. The second loop starts on that
        // same character and either decodes it as an escape or returns false for a control or
        // non-ASCII byte.
        s.assign(start, p_);
        while (p_ < end_) {
            unsigned char c = static_cast<unsigned char>(*p_++);
            if (c == '"') return true;
            if (c < 0x20 || c >= 0x7f) return false;
            if (c != '\\') {
                s += char(c);
                continue;
            }
            if (p_ == end_) return false;
            switch (*p_++) {
                case '"':
                    s += '"';
                    break;
                case '\\':
                    s += '\\';
                    break;
                case '/':
                    s += '/';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a second half alone
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    Utf8(cp, s);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    // Shifts four hex digits into out, which must be zero on entry: "00e9" gives 0, 0, 14 and then
    // 14 * 16 + 9 = 233. The value 16 marks a character that is no hex digit.
    bool Hex4(uint32_t& out) {
        if (end_ - p_ < 4) return false;
        for (int i = 0; i < 4; ++i) {
            char c = *p_++;
            uint32_t d = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                         : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                         : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                                : 16;
            if (d == 16) return false;
            out = out * 16 + d;
        }
        return true;
    }
    // Writes one code point as one to four bytes: a lead byte with the top bits, then six bits in
    // each following byte. U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    static void Utf8(uint32_t cp, std::string& s) {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }
    // JSON's number form; integers as the library takes them (whole 64-bit values, then a
    // double), the rest as the nearest double.
    bool Number(Value& out) {
        const char* start = p_;
        // The form is checked with q first; p_ moves only once the number has been converted.
        const char* q = p_;
        auto digits = [&] {
            const char* d = q;
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
            return q > d;
        };
        if (q < end_ && *q == '-') ++q;
        // A leading zero stands alone. For "01" the scan stops after the zero, and the caller then
        // refuses the "1".
        if (q < end_ && *q == '0')
            ++q;
        else if (!digits())
            return false;
        bool whole = true;
        if (q < end_ && *q == '.') {
            ++q;
            whole = false;
            if (!digits()) return false;
        }
        if (q < end_ && (*q == 'e' || *q == 'E')) {
            ++q;
            whole = false;
            if (q < end_ && (*q == '+' || *q == '-')) ++q;
            if (!digits()) return false;
        }
        if (whole) {
            if (*start == '-') {
                int64_t i = 0;
                auto r = std::from_chars(start, q, i);
                if (r.ec != std::errc() || r.ptr != q) return false;
                out = Value(double(i));
            } else {
                uint64_t u = 0;
                auto r = std::from_chars(start, q, u);
                // A value past 64 bits, such as 18446744073709551616, fails here and is left to
                // the library, which reads it as a double.
                if (r.ec != std::errc() || r.ptr != q) return false;
                out = Value(double(u));
            }
        } else {
            double d = 0;
#if defined(__cpp_lib_to_chars)
            auto r = std::from_chars(start, q, d);
            // A number too large or too small for a double also reports an error here, which
            // leaves the verdict to the library.
            if (r.ec != std::errc() || r.ptr != q) return false;
#else
            // The browser's C++ library reads no floating point with from_chars; strtod reads
            // what the library's own parser reads (numbers are written with a point, in the C locale).
            std::string token(start, q);
            char* stop = nullptr;
            // strtod sets errno on a range error but does not clear it on success, so an older
            // value would be mistaken for a failure.
            errno = 0;
            d = std::strtod(token.c_str(), &stop);
            if (errno == ERANGE || stop != token.c_str() + token.size()) return false;
#endif
            out = Value(d);
        }
        p_ = q;
        return true;
    }

    const char* p_;
    const char* end_;
    int maxDepth_;
};

// The text the library would write, without building its tree first (a state dump holds
// thousands of objects, and the library's ordered objects look each key up in a list). Plain
// strings and numbers are written here; anything that needs escaping goes through the library.
class Writer {
  public:
    // Text is appended to out, which must outlive the writer. A negative indent puts everything on
    // one line; zero gives line breaks without leading spaces.
    Writer(std::string& out, int indent) : out_(out), indent_(indent) {}

    // The depth is that of the value itself, so its elements are indented one step further and its
    // closing bracket lines up with its own level. With indent 2, the array [1,2] at depth 0 puts
    // each number on a line after two spaces and the bracket at the margin.
    void Write(const Value& v, int depth) {
        if (v.isNull()) {
            out_ += "null";
        } else if (v.isBool()) {
            out_ += v.asBool() ? "true" : "false";
        } else if (v.isNumber()) {
            Number(v.asNumber());
        } else if (v.isString()) {
            String(v.asString());
        } else if (v.isArray()) {
            const Value::Array& a = v.asArray();
            if (a.empty()) {
                out_ += "[]";
                return;
            }
            out_ += '[';
            for (size_t i = 0; i < a.size(); ++i) {
                if (i) out_ += ',';
                Break(depth + 1);
                Write(a[i], depth + 1);
            }
            Break(depth);
            out_ += ']';
        } else {
            Object(v.asObject(), depth);
        }
    }

  private:
    void Object(const Value::Object& o, int depth) {
        if (o.empty()) {
            out_ += "{}";
            return;
        }
        // A key given twice is written once, at its first place, with its last value.
        bool repeats = false;
        // Small objects are compared pair by pair, at most 120 comparisons for 16 keys, without
        // allocating. Larger ones use a set of views that borrow the key strings from o.
        if (o.size() <= 16) {
            for (size_t i = 1; i < o.size() && !repeats; ++i)
                for (size_t k = 0; k < i && !repeats; ++k) repeats = o[i].first == o[k].first;
        } else {
            std::unordered_set<std::string_view> keys;
            for (auto& [k, e] : o)
                if (!keys.insert(k).second) repeats = true;
        }
        if (repeats) {
            Value::Object once;
            for (auto& kv : o) {
                const auto& key = kv.first;  // a named copy: clang 14 lambdas cannot capture bindings
                auto at = std::find_if(once.begin(), once.end(), [&](auto& m) { return m.first == key; });
                if (at == once.end())
                    once.emplace_back(kv.first, kv.second);
                else
                    at->second = kv.second;
            }
            // The merged object has no repeated key, so this goes only one call deeper. An object
            // with a=1, b=2, a=3 comes out as a=3, b=2.
            Object(once, depth);
            return;
        }
        out_ += '{';
        for (size_t i = 0; i < o.size(); ++i) {
            if (i) out_ += ',';
            Break(depth + 1);
            String(o[i].first);
            out_ += indent_ >= 0 ? ": " : ":";
            Write(o[i].second, depth + 1);
        }
        Break(depth);
        out_ += '}';
    }
    void Break(int depth) {
        if (indent_ < 0) return;
        out_ += '\n';
        out_.append(size_t(depth) * size_t(indent_), ' ');
    }
    void Number(double d) {
        char buf[64];
        // Within this range, which lies below 2^53, whole doubles are exact, so 3.0 is written as
        // "3". The range test must come first: it keeps NaN, infinities and huge values away from
        // the integer cast.
        if (d > -9e15 && d < 9e15 && d == double(int64_t(d))) {
            auto r = std::to_chars(buf, buf + sizeof buf, int64_t(d));
            out_.append(buf, r.ptr);
        } else if (!std::isfinite(d)) {
            // JSON has no form for NaN or infinity, so such a number reads back as null.
            out_ += "null";
        } else {
            char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
            out_.append(buf, end);
        }
    }
    void String(const std::string& s) {
        for (char c : s)
            if (c == '"' || c == '\\' || (unsigned char)c < 0x20 || (unsigned char)c >= 0x7f) {
                // Non-ASCII text stays as UTF-8 because ensure_ascii is false. The replace handler
                // puts a replacement character where bytes are not valid UTF-8; the default
                // handler would throw.
                out_ += json(s).dump(-1, ' ', false, json::error_handler_t::replace);
                return;
            }
        out_ += '"';
        out_ += s;
        out_ += '"';
    }
    std::string& out_;
    int indent_;
};
}  // namespace

// Tries QuickReader first and runs the library only when that gives up, so a mistake in the text
// is always worded by the library or Builder. On failure out keeps its old value and error is set;
// on success error is not touched.
bool Value::Parse(const std::string& text, Value& out, std::string& error, int maxDepth) {
    {
        Value quick;
        if (QuickReader(text, maxDepth).Read(quick)) {
            out = std::move(quick);
            return true;
        }
    }
    Builder b(maxDepth);
    // The argument before ignore_comments asks for strict parsing, so text left over after the
    // first value is an error.
    bool ok = json::sax_parse(text, &b, json::input_format_t::json, true, /*ignore_comments=*/true);
    if (!ok) {
        error = b.error.empty() ? "not valid JSON" : b.error;
        return false;
    }
    out = std::move(b.root);
    return true;
}

std::string Value::Dump(int indent) const {
    std::string out;
    Writer(out, indent).Write(*this, 0);
    return out;
}

}  // namespace sl
