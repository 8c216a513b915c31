#pragma once
// What the game uses of the analytics service: record an event by name, bare or with one
// named parameter. Failures surface as exceptions; the game's façade catches them.
#include <cstdint>
#include <string>

namespace sl::sdk {

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameter, int64_t value) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameter,
                          const std::string& value) = 0;
};

// The running program's analytics service. Never null: without the stand-in system in the
// engine, events go nowhere.
AnalyticsService& Analytics();

}  // namespace sl::sdk
