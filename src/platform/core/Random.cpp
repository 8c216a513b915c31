/*
 * Draws all numbers from the state that current points to, so the order of calls decides every
 * result.
 */
#include "platform/core/Random.h"

namespace sl {

namespace {
Random::State g_fallback;
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

Random::State* Random::current = &g_fallback;

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    // Mixing spreads similar seeds apart and cannot give two zero words, a state the generator
    // would never leave.
    current->s[0] = SplitMix(x);
    current->s[1] = SplitMix(x);
}

uint64_t Random::Next() {
    // xorshift128+
    uint64_t s1 = current->s[0];
    const uint64_t s0 = current->s[1];
    current->s[0] = s0;
    s1 ^= s1 << 23;
    current->s[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return current->s[1] + s0;
}

int Random::Range(int lo, int hi) {
    // An empty range uses up no draw.
    if (hi <= lo) return lo;
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(Next() % span));
}

float Random::value() {
    // Keeps 53 bits and divides by 2^53 - 1, so 1 is reachable.
    return float(double(Next() >> 11) * (1.0 / 9007199254740991.0));
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

}  // namespace sl
