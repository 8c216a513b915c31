#pragma once
// The game's one way to record usage events. Spaces in event names and level texts become
// "_". No operation lets a failure of the analytics service reach its caller: it is
// logged as "Analytics: Error in Analytics: " with the failure's text instead.
#include <string>

namespace sl {

class CustomAnalytics {
  public:
    CustomAnalytics() = delete;

    static int ConsentValue;  // cached stored "ConsentValue"; -1 until first read

    static void logDesignEvent(const std::string& eventName);
    static void logLevelStarted(const std::string& level, const std::string& levelNo);
    static void logLevelStarted(const std::string& world, const std::string& level,
                                const std::string& levelNo);
    static void logLevelFailed(const std::string& level, const std::string& levelNo);
    static void logLevelFailed(const std::string& world, const std::string& level,
                               const std::string& levelNo);
    static void logLevelCompleted(const std::string& level, const std::string& levelNo);
    static void logLevelCompleted(const std::string& world, const std::string& level,
                                  const std::string& levelNo);
    static void spent_virtual_currency(const std::string& currency, int amount);
    static void earn_virtual_currency(const std::string& currency, int amount);
    static void upgrade_item(const std::string& name, const std::string& details);
    static int getConsentValue();
};

}  // namespace sl
