#pragma once
// Scenario scripts: one action a line, "TIME VERB ARGS", time in seconds since start
// (real time, so actions run while the game is paused too). '#' starts a comment.
//   tap NAME | press NAME | release NAME      pointer on the UI object of that name
//   key KEY | keydown KEY | keyup KEY         a key ("space", "escape", "r", "up", ...)
//   touch X Y | untouch                       a finger at pixel X, Y / lifted
//   tilt X Y Z                                the accelerometer
//   dump FILE                                 write a state dump
//   quit                                      end the run
#include <string>
#include <vector>

namespace sl {

struct ScenarioAction {
    double time = 0;
    std::string verb;
    std::vector<std::string> args;
    std::vector<float> numbers;  // touch and tilt: the arguments as the run uses them
    int line = 0;
};

class Scenario {
  public:
    static constexpr size_t kMaxBytes = 4u << 20;
    // False with "FILE:LINE: what is wrong" on a bad script. Whatever it accepts plays:
    // numbers are read here, once, as the floats the run injects (tiny ones become 0 or
    // their nearest float; ones beyond a float's range are refused).
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& name, std::string& error);
    // Carries out the actions due at real time `now` (before the next frame). Returns false
    // once a "quit" ran.
    bool RunDue(double now);
    bool Finished() const { return next_ >= actions_.size() && pendingReleases_.empty(); }
    const std::vector<ScenarioAction>& actions() const { return actions_; }

  private:
    std::vector<ScenarioAction> actions_;
    std::vector<ScenarioAction> pendingReleases_;
    size_t next_ = 0;
    std::string name_;
};

}  // namespace sl
