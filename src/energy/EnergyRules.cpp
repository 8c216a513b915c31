/*
 * Computes the meter's credit, countdown and fill, and converts the stored time, from arguments
 * alone: no state is kept and neither clock nor store is read.
 */
#include "energy/EnergyRules.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "state/NumberFormats.h"

namespace sl::energy {

namespace {
// Rounds to one decimal place, halves to even, the way the bar's values are rounded.
double RoundTenth(double v) {
    // Relies on the default rounding mode for halves to even: 0.25 becomes 2.5, then 2, and gives
    // 0.2.
    return std::nearbyint(v * 10.0) / 10.0;
}
}  // namespace

int64_t CreditedSeconds(int64_t gap) {
    return gap > 0 ? gap : 0;
}

float Credit(float energy, int64_t seconds, float interval) {
    if (!(energy < kMaxEnergy)) return energy;
    // The divisor is the seconds per unit: at an interval of 2000, 500 s add 500 / 200 = 2.5
    // units.
    float e = energy + float(seconds) / (interval / 10.0f);
    return e < kMaxEnergy ? e : kMaxEnergy;
}

double NextCellRemaining(float e, float T) {
    // The bracket is the part of the current cell already filled. For e = 73.5 and T = 2000 it is
    // 3.5, so 2000 - 200 * 3.5 = 1300 s remain.
    float r = T + (T / -10.0f) * (e - 10.0f * std::trunc(e / 10.0f));
    return RoundTenth(double(r));
}

std::string CountdownText(double t) {
    if (t > 60) {
        int64_t m = int64_t(t / 60);
        return std::to_string(m) + " : " + GeneralNumber(std::fmod(t, 60.0));
    }
    return "00 : " + GeneralNumber(t);
}

float FillInTenths(float energy) {
    return std::trunc(energy / 10.0f) / 10.0f;
}

float RoundedFill(float energy) {
    return float(RoundTenth(double(energy / 100.0f)));
}

bool ParseStoredTime(const std::string& text, int64_t& out) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    size_t e = text.find_last_not_of(" \t\r\n") + 1;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // from_chars takes a minus but no plus, so the plus is skipped by hand and "+-5" is refused.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-') return false;
    }
    int64_t v = 0;
    auto r = std::from_chars(first, last, v);
    // Trailing characters or a value beyond 64 bits fail here, with `out` still untouched.
    if (r.ec != std::errc() || r.ptr != last) return false;
    out = v;
    return true;
}

std::string FormatStoredTime(int64_t seconds) {
    // Negating in unsigned arithmetic avoids overflow for the lowest 64-bit value.
    if (seconds < 0) return fmt::format("-{:016d}", uint64_t(0) - uint64_t(seconds));
    return fmt::format("{:016d}", seconds);
}

}  // namespace sl::energy
