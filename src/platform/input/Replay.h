#pragma once
// Recorded runs. A replay file holds what a run needs to happen again exactly: the seed,
// the frame time, what was opened, the store as it was at the start, every input event
// with the frame it took effect in, and (from a window) each frame's length.
//
//   stuntlane-replay 1
//   seed 7
//   dt 0x1.111112p-6
//   scene scene2
//   level 1
//   autopilot 0
//   prefs 2
//   int coins 500
//   string control true          (keys and strings percent-escaped)
//   frames
//   12 key 40 1                  (input frame, then the event)
//   12 dt 0x1.0p-6               (a frame's own length, when it differs from dt)
//   end 600
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/store/SettingsStore.h"

namespace sl {

struct ReplayHeader {
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    std::string scene;
    int level = 0;
    bool autopilot = false;
    std::map<std::string, StoreValue> prefs;
};

class ReplayRecorder {
  public:
    // Starts recording input; false with "FILE: why" when the file cannot be written.
    bool Start(const std::string& path, const ReplayHeader& header, std::string& error);
    // Before each frame: the frame's length (recorded when it differs from the header's).
    void BeforeFrame(double dt);
    // After the run: the closing line. Without it the file reads as truncated.
    void Finish(uint64_t frames);
    ~ReplayRecorder();

  private:
    std::ofstream out_;
    double dt_ = 0;
    bool active_ = false;
};

class ReplayPlayer {
  public:
    static constexpr size_t kMaxBytes = 64u << 20;
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& name, std::string& error);
    const ReplayHeader& header() const { return header_; }
    uint64_t frames() const { return frames_; }
    // Before each frame: injects the events due and returns the frame's length.
    double BeforeFrame();

  private:
    struct Entry {
        int frame;
        bool isDt;
        double dt;
        std::string line;
    };
    ReplayHeader header_;
    std::vector<Entry> entries_;
    size_t next_ = 0;
    uint64_t frames_ = 0;
};

std::string EscapeReplayText(const std::string& s);
bool UnescapeReplayText(const std::string& s, std::string& out);

}  // namespace sl
