#pragma once
// Our stand-in of the analytics service: each event (name, optional parameter, time) goes
// to "analytics.db" beside the settings store, written with bound parameters only and
// committed once a frame in one transaction (a menu can send an event every frame).
// Without a data folder the events are not written anywhere.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/sdk/Analytics.h"

namespace sl::sdk {

class AnalyticsStandIn : public AnalyticsService {
  public:
    // `dataDir` empty: nothing is written.
    explicit AnalyticsStandIn(std::string dataDir);
    ~AnalyticsStandIn() override;

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameter, int64_t value) override;
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override;

    // Writes the events of this frame; the stand-in system calls it at the end of a frame.
    void Flush();
    const std::string& path() const { return path_; }
    // True once the file is open; false in memory or after it could not be opened.
    bool writing() const;
    int64_t session() const { return session_; }
    size_t pending() const { return pending_.size(); }

  private:
    struct Pending {
        std::string wallTime;
        double runTime;
        std::string name;
        std::string parameter;  // empty: none
        std::variant<std::monostate, int64_t, std::string> value;
    };
    void Add(Pending p);
    bool EnsureOpen();
    struct Db;
    std::string dataDir_;
    std::string path_;
    std::unique_ptr<Db> db_;
    bool openTried_ = false;
    int64_t session_ = 0;
    std::vector<Pending> pending_;
    bool failing_ = false;  // the last flush failed (logged once until one succeeds)
};

}  // namespace sl::sdk

namespace sl {
// `stuntlane analytics`: lists the events recorded in <dataDir>/analytics.db. 0 on success
// (also when nothing was recorded yet), 1 when the file cannot be read.
int RunAnalyticsCommand(const std::string& dataDir, std::ostream& out);
}  // namespace sl
