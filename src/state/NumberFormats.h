#pragma once
// How the menu and the energy bar print numbers: the general format (the shortest text
// that reads back as the same value, with an exponent only for very large or very small
// values), the grouped "#,##0" of the statistics, and the time ridden. Decimal and group
// separators follow the player's locale (LC_ALL, LC_NUMERIC or LANG, in that order);
// English when none is set or the language is not one we know.
#include <cstdint>
#include <string>

namespace sl {

struct NumberLocale {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";

    // The player's locale, read from the environment on first use.
    static const NumberLocale& Current();
    // The separators of a locale name such as "de_DE.UTF-8", "fr-FR" or "C".
    static NumberLocale ForName(const std::string& name);
    // Replaces the current locale (tests; a settings screen could too).
    static void Set(const std::string& name);
    // Reads the environment again.
    static void Reset();
};

// The general format of a single- or double-precision value.
std::string GeneralNumber(float v);
std::string GeneralNumber(double v);
// "#,##0": digits grouped by thousands, no decimals.
std::string GroupedInteger(int64_t v);
// The statistics screen's time: "42.5 sec" below a minute, "2  min  5  sec" from one on.
std::string TimeSpentText(float seconds);

}  // namespace sl
