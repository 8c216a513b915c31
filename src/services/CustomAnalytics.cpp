/*
 * Builds event names and sends them to the analytics service, with a debug line for many of them.
 * The public calls do their work inside Guarded, so a failure while building the text, sending or
 * reading a setting is caught in one place. The level calls share LevelEvent, which fixes the form
 * of their names.
 */
#include "services/CustomAnalytics.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"

namespace sl {

int CustomAnalytics::ConsentValue = -1;

namespace {

// Works on its own copy, so the caller's text keeps its spaces.
std::string Underscored(std::string s) {
    for (char& c : s)
        if (c == ' ') c = '_';
    return s;
}

// Runs the callable and logs what it throws; the second catch takes exceptions not derived from
// std::exception. A throw skips the rest of the callable, so an event whose sending throws leaves
// no success line in the log.
template <typename F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::Log(std::string("Analytics: Error in Analytics: ") + e.what());
    } catch (...) {
        Debug::Log("Analytics: Error in Analytics: unknown failure");
    }
}

// Joins prefix, level and number: "level_started_", "Desert Run" and "3" give
// "level_started_Desert_Run_3". The number text is added unchanged. Nothing is caught here, so
// callers must wrap it in Guarded.
void LevelEvent(const char* prefix, const std::string& level, const std::string& levelNo) {
    std::string name = prefix + Underscored(level) + "_" + levelNo;
    sdk::Analytics().LogEvent(name);
    Debug::Log("Analytics: " + name);
}

}  // namespace

void CustomAnalytics::logDesignEvent(const std::string& eventName) {
    Guarded([&] {
        std::string name = Underscored(eventName);
        sdk::Analytics().LogEvent(name);
        Debug::Log("Analytics: " + name);
    });
}

void CustomAnalytics::logLevelStarted(const std::string& level, const std::string& levelNo) {
    Guarded([&] {
        LevelEvent("level_started_", level, levelNo);
        Debug::Log("Analytics: logLevelStarted:" + Underscored(level) + ":" + levelNo);
    });
}

// The world is left out of the event, so this overload records the same name as the one without a
// world.
void CustomAnalytics::logLevelStarted(const std::string&, const std::string& level,
                                      const std::string& levelNo) {
    Guarded([&] { LevelEvent("level_started_", level, levelNo); });
}

void CustomAnalytics::logLevelFailed(const std::string& level, const std::string& levelNo) {
    Guarded([&] { LevelEvent("level_failed_", level, levelNo); });
}

void CustomAnalytics::logLevelFailed(const std::string& world, const std::string& level,
                                     const std::string& levelNo) {
    // The world appears only in the debug line, not in the recorded event.
    Guarded([&] {
        LevelEvent("level_failed_", level, levelNo);
        Debug::Log("Analytics: logLevelFailed:" + world + ":" + Underscored(level) + ":" + levelNo);
    });
}

void CustomAnalytics::logLevelCompleted(const std::string& level, const std::string& levelNo) {
    Guarded([&] { LevelEvent("level_completed_", level, levelNo); });
}

void CustomAnalytics::logLevelCompleted(const std::string&, const std::string& level,
                                        const std::string& levelNo) {
    Guarded([&] { LevelEvent("level_completed_", level, levelNo); });
}

// The currency is sent as given, without replacing spaces, and the amount is widened to 64 bits.
void CustomAnalytics::spent_virtual_currency(const std::string& currency, int amount) {
    Guarded([&] { sdk::Analytics().LogEvent("spend_virtual_currency", currency, int64_t(amount)); });
}

void CustomAnalytics::earn_virtual_currency(const std::string& currency, int amount) {
    Guarded([&] { sdk::Analytics().LogEvent("earn_virtual_currency", currency, int64_t(amount)); });
}

void CustomAnalytics::upgrade_item(const std::string& name, const std::string& details) {
    Guarded([&] { sdk::Analytics().LogEvent("item_updrade", Underscored(name), details); });
}

// While the cached value is 1 or less, each call reads the store again, with 0 for a missing
// entry; from 2 upward the cached value is returned. If the read throws, the previous value is
// returned, which is -1 before a first successful read.
int CustomAnalytics::getConsentValue() {
    Guarded([&] {
        if (ConsentValue <= 1) ConsentValue = PlayerPrefs::GetInt(GameConstants::consentValue, 0);
    });
    return ConsentValue;
}

}  // namespace sl
