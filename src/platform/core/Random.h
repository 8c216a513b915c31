#pragma once
// The game's one random source, seeded from the command line so runs repeat exactly.
#include <cstdint>

namespace sl {

class Random {
  public:
    struct State {
        uint64_t s[2] = {0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};
    };
    static void InitState(uint64_t seed);
    // [min, max) for integers, like the scripts expect; max <= min gives min.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max] for floats.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static uint64_t Next();
    static State* current;  // the engine's; a process-wide one before any engine
};

}  // namespace sl
