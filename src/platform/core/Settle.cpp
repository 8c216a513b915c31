/*
 * Compares the unscaled time since the last noted input with a quiet period; settled turns true
 * once the gap reaches it, and a period of 0 switches this off.
 */
#include "platform/core/Settle.h"

#include "platform/core/Time.h"

namespace sl {

namespace {
double g_after = 0;
double g_lastInput = 0;
}  // namespace

void Settle::After(double seconds) {
    g_after = seconds > 0 ? seconds : 0;
    g_lastInput = Time::unscaledTimeAsDouble;
}

bool Settle::enabled() {
    return g_after > 0;
}

bool Settle::settled() {
    return g_after > 0 && Time::unscaledTimeAsDouble - g_lastInput >= g_after;
}

void Settle::NoteInput() {
    g_lastInput = Time::unscaledTimeAsDouble;
}

void Settle::Reset() {
    g_after = 0;
    g_lastInput = 0;
}

}  // namespace sl
