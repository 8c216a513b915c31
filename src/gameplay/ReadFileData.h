#pragma once
// The level time table: "Files/local_level_time", one JSON object with a member
// "Level<i>_MaxTime_ForStar" per level index i (level number - 1), each the level's time
// budget in whole seconds. A JSON integer, a number with a zero fraction and a string
// holding a decimal integer all serve.
//
// A table that is missing or not a JSON object, a missing member or a value that is not a
// whole number is logged once, naming the file and the member; that level's budget stays 0,
// which the star timer reads as "no budget known" (StarTimerBarHandler.h). The other
// levels keep theirs.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/script/Value.h"

namespace sl {

template <typename C>
class TypeBuilder;

class ReadFileData : public Behaviour {
  public:
    static constexpr const char* kPath = "Files/local_level_time";

    std::map<std::string, std::string> dictionary;  // every member: key -> value text
    static Ref<ReadFileData> sinstance_;            // the table the star timer reads
    static Value jsonObj;                           // the parsed resource
    std::vector<int> levelTimer;                    // budget per level index; 0: unknown

    // Claims `sinstance_` when it is empty, then loads the table (on every enable).
    void OnEnable() override;

    // The value text under `key`; empty when there is none.
    std::string ReturnSpecificKey(const std::string& key) const;
    static std::optional<std::string> LoadTextAsset(const std::string& path);

    // Loading from a text already read (nullopt: the resource is missing), for `levels`
    // level indices. Problems are logged; returns how many budgets were read.
    int LoadFromText(const std::optional<std::string>& text, int levels);

    // "Level" + i + "_MaxTime_ForStar".
    static std::string MemberName(int index);
    // The text of a JSON value the way the table reads it: strings as they stand, numbers
    // without a fraction as integers ("45" for 45 and for 45.0), others as JSON.
    static std::string ValueText(const Value& v);
    // A 32-bit signed decimal integer with optional sign and surrounding blanks.
    static bool ParseWholeNumber(const std::string& text, int& out);

    static void Describe(TypeBuilder<ReadFileData>& t);
};

}  // namespace sl
