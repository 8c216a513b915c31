#pragma once
// Puts the engine together for the game and runs it, in a window or headless.
#include <cstdint>
#include <optional>
#include <string>

namespace sl {

struct GameOptions {
    bool headless = false;
    std::string dataDir;
    std::string contentDir;
    uint64_t frames = 0;  // 0: no limit
    double seconds = 0;   // 0: no limit
    double dt = 1.0 / 60.0;
    uint64_t seed = 1;
    std::string scene;  // name or index; empty: the menu
    int level = 0;      // 0: none
    bool autopilot = false;
    int humanRider = -1;     // >= 0: the human-like rider of this variant rides
    int riderContinues = 0;  // times it goes back to the last checkpoint after a crash
    std::string script;
    std::string dumpState;
    std::string screenshot;
    std::string record;
    std::string replay;
    bool quiet = false;
    std::string commitLog;  // trace of each frame's store commit (kill tests)
    // The ad stand-in's tuning (from content/config/services.json unless given).
    std::optional<float> adFillRate;
    std::optional<bool> rewardedAvailable;
    std::optional<float> rewardedLoadSeconds;
};

// Returns the process exit code: 0, 1 on bad content or a failed run, 2 on a bad argument.
int RunGame(const GameOptions& options);
int RunAnalytics(const std::string& dataDir);

}  // namespace sl
