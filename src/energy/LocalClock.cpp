/*
 * Gives local time in seconds as system time plus zone offset plus a constant, unless a fixed
 * value is set. That value is shared by the whole process: Set fills or clears it, and Advance
 * moves it only while it is filled.
 */
#include "energy/LocalClock.h"

#include <chrono>
#include <ctime>

#include "state/StoredValues.h"

namespace sl {

namespace {
std::optional<int64_t> fixedNow;

constexpr int64_t EpochOffset() {
    using namespace std::chrono;
    // The difference is 719162 days, which at 86400 s each makes 62135596800.
    return duration_cast<seconds>(sys_days{year{1970} / January / 1} - sys_days{year{1} / January / 1})
        .count();
}
}  // namespace

const int64_t LocalClock::kUnixEpochSeconds = EpochOffset();

int64_t LocalClock::NowSeconds() {
    if (fixedNow) return *fixedNow;
    using namespace std::chrono;
    int64_t since1970 = floor<seconds>(system_clock::now()).time_since_epoch().count();
    // The zone's offset at this moment, daylight saving included.
    std::time_t t = std::time_t(since1970);
    std::tm local{};
    int64_t offset = 0;
    // If the conversion fails, the offset stays 0 and the result is in UTC.
    if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
    return since1970 + offset + kUnixEpochSeconds;
}

void LocalClock::Set(std::optional<int64_t> seconds) {
    fixedNow = seconds;
}

void LocalClock::Advance(int64_t seconds) {
    if (fixedNow) *fixedNow = stored::SaturatingAdd64(*fixedNow, seconds);
}

bool LocalClock::IsFixed() {
    return fixedNow.has_value();
}

}  // namespace sl
