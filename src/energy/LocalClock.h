#pragma once
// The device's local wall clock in whole seconds since 00:00 on 1 January of year 1, the
// scale "LastPlayedTime" is stored in. It follows the device's clock, time zone and
// daylight saving; nothing synchronises it. Tests set it by hand.
#include <cstdint>
#include <optional>

namespace sl {

class LocalClock {
  public:
    LocalClock() = delete;

    // Seconds from 0001-01-01 00:00 to 1970-01-01 00:00.
    static const int64_t kUnixEpochSeconds;

    static int64_t NowSeconds();
    // A fixed clock (tests); nullopt returns to the device's.
    static void Set(std::optional<int64_t> seconds);
    static void Advance(int64_t seconds);  // moves a fixed clock; back with a negative value
    static bool IsFixed();
};

}  // namespace sl
