/*
 * Builds number text by hand from std::to_chars and std::to_string digits, so the process's C
 * locale plays no part and the separators come from NumberLocale alone. That locale is worked out
 * from the environment at first need, then kept until Set replaces it or Reset empties the slot.
 */
#include "state/NumberFormats.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace sl {

namespace {

// An empty slot means the locale is not worked out yet. Being local to the function, it is built
// on the first call, whichever source file that comes from.
std::optional<NumberLocale>& CurrentSlot() {
    static std::optional<NumberLocale> current;
    return current;
}

// A variable that is set but empty is passed over like an unset one.
std::string EnvLocaleName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "";
}

// U+00A0, the no-break space most of these languages group with.
constexpr const char* kNoBreakSpace = "\xC2\xA0";

// The general format: shortest round trip; an exponent when the value's decimal exponent
// reaches the type's precision (7 digits for single, 15 for double) or is below -5.
template <typename F>
std::string General(F v, int precision) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf{};
    // Without a precision, to_chars gives the fewest digits that read back as the same value:
    // 1234.5 comes as "1.2345e+03", split below into digits "12345" and exponent 3.
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    std::string_view sci(buf.data(), size_t(r.ptr - buf.data()));
    bool negative = !sci.empty() && sci[0] == '-';
    if (negative) sci.remove_prefix(1);
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const std::string& dec = NumberLocale::Current().decimalSeparator;
    std::string out = negative ? "-" : "";
    // Zero ends here with its sign kept, so negative zero prints as "-0".
    if (digits == "0") return out + "0";
    // For a float, 1234567 has exponent 6 and is written out, while 10000000 has 7 and becomes
    // "1E+07".
    if (exponent >= precision || exponent < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += dec + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        int a = std::abs(exponent);
        if (a < 10) out += '0';
        out += std::to_string(a);
        return out;
    }
    // Digits "25" with exponent -3 get two zeros after the separator: "0.0025".
    if (exponent < 0) return out + "0" + dec + std::string(size_t(-exponent - 1), '0') + digits;
    size_t intLen = size_t(exponent) + 1;
    // Digits "12" with exponent 3 need four places, so two zeros are added: "1200".
    if (digits.size() <= intLen) return out + digits + std::string(intLen - digits.size(), '0');
    return out + digits.substr(0, intLen) + dec + digits.substr(intLen);
}

}  // namespace

NumberLocale NumberLocale::ForName(const std::string& name) {
    std::string lang;
    for (char c : name) {
        // Only the language part counts: "pt_BR.UTF-8" is looked up as "pt". "C" becomes "c",
        // matches neither table and keeps the defaults.
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        lang += char(std::tolower(static_cast<unsigned char>(c)));
    }
    NumberLocale l;
    static const char* const dotGroup[] = {"de", "es", "it", "nl", "pt", "da", "tr", "id",
                                           "el", "ro", "hr", "sl", "sr", "vi", "is"};
    static const char* const spaceGroup[] = {"fr", "ru", "pl", "cs", "sk", "sv", "nb", "nn", "no",
                                             "fi", "uk", "hu", "bg", "lt", "lv", "et", "be", "kk"};
    for (const char* d : dotGroup)
        if (lang == d) return {",", "."};
    for (const char* s : spaceGroup)
        if (lang == s) return {",", kNoBreakSpace};
    return l;
}

const NumberLocale& NumberLocale::Current() {
    // The reference returned points into the slot, so it must not be held across Reset.
    auto& slot = CurrentSlot();
    if (!slot) slot = ForName(EnvLocaleName());
    return *slot;
}

void NumberLocale::Set(const std::string& name) {
    CurrentSlot() = ForName(name);
}

void NumberLocale::Reset() {
    CurrentSlot().reset();
}

std::string GeneralNumber(float v) {
    return General(v, 7);
}
std::string GeneralNumber(double v) {
    return General(v, 15);
}

std::string GroupedInteger(int64_t v) {
    bool negative = v < 0;
    // Through the unsigned value so the smallest 64-bit number needs no special case.
    uint64_t u = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    std::string digits = std::to_string(u);
    const std::string& sep = NumberLocale::Current().groupSeparator;
    std::string out;
    // The first group takes one to three digits: "1234567" starts with "1", while six digits start
    // with three, so no separator leads the text.
    size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out += digits.substr(0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) out += sep + digits.substr(i, 3);
    return negative ? "-" + out : out;
}

std::string TimeSpentText(float t) {
    // NaN fails this test and ends as zero minutes and seconds below. 125.9 is cut to 125 and
    // gives "2  min  5  sec".
    if (t < 60) return GeneralNumber(t) + " sec";
    // Whole seconds; a value past the integer range counts as its largest (not undefined).
    int64_t n = std::isnan(t)                                     ? 0
                : t >= float(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                  : int64_t(t);
    return std::to_string(n / 60) + "  min  " + std::to_string(n % 60) + "  sec";
}

}  // namespace sl
