/*
 * Turns the level time table's JSON text into whole-second budgets indexed by level. Each enable
 * runs LoadFromText, which empties the earlier results, parses the text, flattens the members into
 * dictionary as text and then converts the per-level ones into levelTimer. A problem is logged and
 * leaves zeros behind. jsonObj is static, so it holds what the latest load of any instance left,
 * while dictionary and levelTimer belong to one instance.
 */
#include "gameplay/ReadFileData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "platform/core/LogFormat.h"
#include "platform/script/Registry.h"
#include "platform/script/Resources.h"
#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

Ref<ReadFileData> ReadFileData::sinstance_;
Value ReadFileData::jsonObj;

void ReadFileData::OnEnable() {
    // A later instance does not displace the one already registered, but it still loads its own
    // lists and overwrites the shared jsonObj.
    if (!sinstance_) sinstance_ = this;
    // The star bar copies a budget for every level the game can unlock, so read at least
    // that many even when the level count was not written yet.
    // A stored count past any real scene's reads as the most a table is read for (StoredKeys).
    int levels = std::max(stored::ReadInt(GameConstants::totalLevels, 0), GameConstants::maxLevel);
    LoadFromText(LoadTextAsset(kPath), levels);
}

std::string ReadFileData::ReturnSpecificKey(const std::string& key) const {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? std::string() : it->second;
}

std::optional<std::string> ReadFileData::LoadTextAsset(const std::string& path) {
    return Resources::LoadText(path);
}

std::string ReadFileData::MemberName(int index) {
    return "Level" + std::to_string(index) + "_MaxTime_ForStar";
}

std::string ReadFileData::ValueText(const Value& v) {
    if (v.isString()) return v.asString();
    return v.Dump();
}

bool ReadFileData::ParseWholeNumber(const std::string& text, int& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b < e && text[b] == '+') ++b;  // from_chars takes a minus only
    if (b == e) return false;
    int32_t v = 0;
    auto r = std::from_chars(text.data() + b, text.data() + e, v, 10);
    // The whole trimmed text must be used up: "45s" stops at the s and "4.5" at the point, so both
    // are refused, as is a number too large for 32 bits. On refusal out keeps its old value.
    if (r.ec != std::errc() || r.ptr != text.data() + e) return false;
    out = v;
    return true;
}

int ReadFileData::LoadFromText(const std::optional<std::string>& text, int levels) {
    dictionary.clear();
    // Sized before the early returns below, so each level index has a zero entry even when the
    // table cannot be read.
    levelTimer.assign(size_t(std::max(levels, 0)), 0);
    jsonObj = Value();
    if (!text) {
        Log::Warningf("{}: the level time table is missing; no level has a star time", kPath);
        return 0;
    }
    std::string error;
    Value parsed;
    if (!Value::Parse(*text, parsed, error)) {
        Log::Warningf("{}: the level time table is not valid JSON ({}); no level has a star time", kPath,
                      error);
        return 0;
    }
    if (!parsed.isObject()) {
        Log::Warningf("{}: the level time table is {}, not a JSON object; no level has a star time", kPath,
                      parsed.typeName());
        return 0;
    }
    jsonObj = std::move(parsed);
    // With every value held as text, 45 and "45" take the same path through ParseWholeNumber.
    for (auto& [key, value] : jsonObj.asObject()) dictionary[key] = ValueText(value);

    int read = 0;
    for (int i = 0; i < levels; ++i) {
        std::string member = MemberName(i);
        auto it = dictionary.find(member);
        if (it == dictionary.end()) {
            Log::Warningf("{}: member \"{}\" is missing; level {} has no star time", kPath, member, i + 1);
            continue;
        }
        int seconds = 0;
        // Zero and negative numbers parse but are refused too, because 0 in levelTimer already
        // means unknown.
        if (!ParseWholeNumber(it->second, seconds) || seconds <= 0) {
            Log::Warningf(
                "{}: member \"{}\" is {}, not a whole number of seconds above 0; level {} has no star time",
                kPath, member, it->second, i + 1);
            continue;
        }
        levelTimer[size_t(i)] = seconds;
        ++read;
    }
    return read;
}

void ReadFileData::Describe(TypeBuilder<ReadFileData>&) {}

}  // namespace sl
