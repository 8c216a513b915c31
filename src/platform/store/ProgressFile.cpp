/*
 * Turns a store's values into checksummed JSON text and back, and formats keys and values for
 * people to read. ExportProgress has ProgressText build the text from the store's map and then
 * puts it on disk; ParseProgress goes from text to a ProgressRead that carries either a fault or
 * the values. Both directions hash the compact dump of the "values" object, and an entry written
 * by ProgressText must pass ReadEntry, so the two have to change together.
 */
#include "platform/store/ProgressFile.h"

#include <fmt/core.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/store/Sha256.h"

namespace sl {

using nlohmann::json;

bool ProgressText(const std::map<std::string, StoreValue>& store, std::string& text, std::string& error) {
    // Starting from an object and not a null makes an empty store write {}, which ParseProgress
    // accepts as values.
    json values = json::object();
    for (const auto& [key, v] : store) {
        // The type stands beside the value because an int 3 and a float 3 must come back as
        // different types. A float widens to double exactly: 0.1f is written as
        // 0.10000000149011612 and casts back to the same float.
        if (auto* i = std::get_if<int32_t>(&v))
            values[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&v))
            values[key] = {{"type", "float"}, {"value", double(*f)}};
        else
            values[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    try {
        // The checksum covers the compact dump while the file itself is indented, so layout is not
        // part of what is checked.
        json doc = {{"format", kProgressFormat},
                    {"version", kProgressVersion},
                    {"values", values},
                    {"checksum", "sha256:" + Sha256Hex(values.dump())}};
        text = doc.dump(1) + "\n";
    } catch (const json::exception&) {
        // Say which: a key or text set by hand (prefs set) may hold any bytes.
        for (const auto& [key, v] : store) {
            try {
                (void)json(key).dump();
                if (auto* t = std::get_if<std::string>(&v)) (void)json(*t).dump();
            } catch (const json::exception&) {
                error = fmt::format("the key {} or its text is not UTF-8, which a progress file cannot hold",
                                    json(key).dump(-1, ' ', false, json::error_handler_t::replace));
                return false;
            }
        }
        error = "the store's values cannot be written as JSON";
        return false;
    }
    return true;
}

bool ExportProgress(const SettingsStore& store, const std::string& path, std::string& error) {
    std::string text;
    if (!ProgressText(store.All(), text, error)) return false;
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings a full disk to light before the stream is tested; the end of the block
        // then closes the file before it is renamed.
        out.flush();
        if (!out) {
            error = path + ": cannot be written";
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is built first, since the remove below reuses ec.
        error = path + ": cannot be written (" + ec.message() + ")";
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

namespace {

ProgressRead Fault(ProgressFault f, std::string why) {
    ProgressRead r;
    r.fault = f;
    r.why = std::move(why);
    return r;
}

// The entry's value, or why it is not one of its type.
std::string ReadEntry(const json& entry, StoreValue& out) {
    if (!entry.is_object() || entry.size() != 2 || !entry.contains("type") || !entry.contains("value"))
        return "not an entry of a type and a value";
    const json& type = entry["type"];
    const json& value = entry["value"];
    if (type == "int") {
        if (!value.is_number_integer()) return "an int whose value is not a whole number";
        // The parser keeps non-negative whole numbers as unsigned, and they are compared as such:
        // 18446744073709551615 read as int64_t would become -1 and pass. 2147483648 is one over
        // the limit and is refused.
        if (value.is_number_unsigned() ? value.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                                       : value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                             value.get<int64_t>() > std::numeric_limits<int32_t>::max())
            return "an int out of 32-bit range";
        out.emplace<int32_t>(value.get<int32_t>());
    } else if (type == "float") {
        if (!value.is_number()) return "a float whose value is not a number";
        double d = value.get<double>();
        // Checked before the cast, because converting a finite double beyond float's range is
        // undefined.
        if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return "a float out of 32-bit range";
        out.emplace<float>(float(d));
    } else if (type == "string") {
        if (!value.is_string()) return "a string whose value is not text";
        out.emplace<std::string>(value.get<std::string>());
    } else {
        return "an unknown type " + type.dump();
    }
    return {};
}

}  // namespace

// The order of the checks decides which fault is reported. The format name comes first, so other
// JSON is Foreign and not Damaged; the version comes before the values and checksum, so a newer
// file is Newer even if it lays those out differently.
ProgressRead ParseProgress(const std::string& text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return Fault(ProgressFault::Damaged, "is empty");
        if (e.byte >= text.size())
            return Fault(ProgressFault::Damaged, "is damaged: it ends before its JSON does (cut short?)");
        return Fault(ProgressFault::Damaged,
                     fmt::format("is damaged: it is not valid JSON at byte {}", e.byte));
    }
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != kProgressFormat)
        return Fault(
            ProgressFault::Foreign,
            fmt::format("is not a Stuntlane progress file (it has no \"format\": \"{}\")", kProgressFormat));
    const json& version = doc.contains("version") ? doc["version"] : json();
    if (!version.is_number_integer() || version.get<int64_t>() < 1)
        return Fault(ProgressFault::Damaged, "is damaged: its version is not a whole number from 1");
    if (version.get<int64_t>() > kProgressVersion)
        return Fault(
            ProgressFault::Newer,
            fmt::format("was written by a newer version of the game (progress file version {}; this one "
                        "reads version {}): update the game to import it",
                        version.dump(), kProgressVersion));
    if (!doc.contains("values") || !doc["values"].is_object())
        return Fault(ProgressFault::Damaged, "is damaged: it has no values");
    const json& values = doc["values"];
    const json& sum = doc.contains("checksum") ? doc["checksum"] : json();
    if (!sum.is_string() || sum.get<std::string>().rfind("sha256:", 0) != 0)
        return Fault(ProgressFault::Damaged, "is damaged: it has no checksum");
    // The hash is taken from the parsed values dumped again, so reindenting the file or reordering
    // its keys does not break it, while a changed value does.
    if (sum.get<std::string>() != "sha256:" + Sha256Hex(values.dump()))
        return Fault(
            ProgressFault::Damaged,
            "is damaged: its checksum does not match its values (it was changed after it was written)");
    ProgressRead r;
    for (const auto& [key, entry] : values.items()) {
        StoreValue v;
        // One bad entry does not fail the file: it is listed as a problem and the others are still
        // returned.
        if (std::string why = ReadEntry(entry, v); !why.empty())
            r.problems.push_back(ShowStoreKey(key) + ": " + why);
        else
            r.values.emplace(key, std::move(v));
    }
    return r;
}

std::string ShowStoreValue(const StoreValue& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
    const std::string& s = std::get<std::string>(v);
    constexpr size_t kShown = 40;
    auto quoted = [](const std::string& t) {
        return json(t).dump(-1, ' ', false, json::error_handler_t::replace);
    };
    if (s.size() <= kShown) return quoted(s);
    // s[cut] is the first byte left out, and it exists because s is longer than 40. If a two-byte
    // character fills bytes 39 and 40, s[40] is a continuation byte, so cut steps back to 39 and
    // the whole character is dropped.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
    return fmt::format("{}... ({} bytes)", quoted(s.substr(0, cut)), s.size());
}

std::string ShowStoreKey(const std::string& key) {
    // ParseProgress lists problems as "KEY: why", so a key holding ": " itself would blur where it
    // ends. The empty test comes first because front() and back() need a character.
    bool plain = !key.empty() && key.front() != '"' && key.front() != ' ' && key.back() != ' ' &&
                 key.find(": ") == std::string::npos;
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) plain = false;
    return plain ? key : json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace sl
