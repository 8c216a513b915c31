/*
 * Turns a timed text script into injected input. Load reads the file and hands it to Parse, which
 * checks each line and appends it to actions_ in time order. RunDue, called before each frame,
 * walks that list with next_ and turns due actions into Input calls. Because bad words are refused
 * while parsing, RunDue looks up names and indexes arguments without checking them again. Presses
 * made by "tap", "key" and "pad" are copied to pendingReleases_ and let go on the following call.
 */
#include "platform/input/Scenario.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"
#include "platform/core/StateDump.h"
#include "platform/input/Input.h"

namespace sl {

namespace {
// The whole word must be one finite number: "1.5x" fails because parsing stops before the end, and
// "inf" or "nan" parse but are refused by isfinite. from_chars ignores the locale, so the decimal
// mark is a point on any machine.
bool ParseDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Each verb and how many words follow it.
struct VerbArity {
    const char* verb;
    int args;  // -1: any
};
constexpr VerbArity kVerbs[] = {{"tap", 1},     {"press", 1},     {"release", 1}, {"key", 1},
                                {"keydown", 1}, {"keyup", 1},     {"touch", 2},   {"untouch", 0},
                                {"tilt", 3},    {"pad", 1},       {"paddown", 1}, {"padup", 1},
                                {"padaxis", 2}, {"padunplug", 0}, {"dump", 1},    {"quit", 0}};

bool IsPadButtonVerb(const std::string& v) {
    return v == "pad" || v == "paddown" || v == "padup";
}
}  // namespace

bool Scenario::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!Resources::ReadFile(path, text, error, kMaxBytes)) return false;
    return Parse(text, path, error);
}

bool Scenario::Parse(const std::string& text, const std::string& name, std::string& error) {
    name_ = name;
    actions_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double lastTime = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Cut before splitting into words, so a line holding just a comment counts as blank. A
        // name therefore cannot contain '#'.
        if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
        std::istringstream ls(line);
        std::vector<std::string> words;
        for (std::string w; ls >> w;) words.push_back(w);
        if (words.empty()) continue;
        auto fail = [&](const std::string& msg) {
            error = name + ":" + std::to_string(lineNo) + ": " + msg;
            return false;
        };
        ScenarioAction a;
        a.line = lineNo;
        if (!ParseDouble(words[0], a.time) || a.time < 0)
            return fail("\"" + words[0] + "\" is not a time in seconds");
        // RunDue stops at the first action that is not yet due, so the list must be in time order.
        // Equal times are allowed and run in file order.
        if (a.time < lastTime) return fail("times must not go backwards");
        lastTime = a.time;
        if (words.size() < 2) return fail("a verb must follow the time");
        a.verb = words[1];
        a.args.assign(words.begin() + 2, words.end());
        const VerbArity* desc = nullptr;
        for (auto& v : kVerbs)
            if (a.verb == v.verb) desc = &v;
        if (!desc) return fail("unknown verb \"" + a.verb + "\"");
        // Names may hold spaces ("score text"): the rest of the line is the name.
        if (desc->args == 1 && a.args.size() > 1 && a.verb != "key" && a.verb != "keydown" &&
            a.verb != "keyup" && !IsPadButtonVerb(a.verb)) {
            // For "2 tap score text" the args "score" and "text" become the single "score text",
            // which then passes the count check below.
            std::string joined;
            for (auto& w : a.args) joined += (joined.empty() ? "" : " ") + w;
            a.args = {joined};
        }
        if (int(a.args.size()) != desc->args)
            return fail("\"" + a.verb + "\" takes " + std::to_string(desc->args) + " argument(s)");
        if (a.verb == "key" || a.verb == "keydown" || a.verb == "keyup")
            if (KeyFromName(a.args[0]) == KeyCode::None) return fail("unknown key \"" + a.args[0] + "\"");
        if (IsPadButtonVerb(a.verb) && PadButtonFromName(a.args[0]) == PadButton::Count)
            return fail("unknown pad button \"" + a.args[0] + "\"");
        if (a.verb == "padaxis") {
            if (PadAxisFromName(a.args[0]) == PadAxis::Count)
                return fail("unknown pad axis \"" + a.args[0] + "\"");
            double d;
            if (!ParseDouble(a.args[1], d)) return fail("\"" + a.args[1] + "\" is not a number");
            if (d < -1 || d > 1) return fail("\"" + a.args[1] + "\" is outside -1 to 1");
            // The axis name stays in args and the value alone goes into numbers, so RunDue reads
            // it as num(0).
            a.numbers.push_back(static_cast<float>(d));
        }
        if (a.verb == "touch" || a.verb == "tilt")
            for (auto& s : a.args) {
                double d;
                if (!ParseDouble(s, d)) return fail("\"" + s + "\" is not a number");
                // Tested before the cast, since converting a double beyond float's range is
                // undefined: 1e39 is refused here, while 1e-50 passes and becomes 0.
                if (std::fabs(d) > double(std::numeric_limits<float>::max()))
                    return fail("\"" + s + "\" is out of range");
                a.numbers.push_back(static_cast<float>(d));
            }
        actions_.push_back(std::move(a));
    }
    return true;
}

// Releases queued by the previous call go out before new actions, so a key tapped again in this
// frame is seen going up and then down.
bool Scenario::RunDue(double now) {
    // Releases of taps and keys go one frame after their press.
    for (auto& r : pendingReleases_) {
        if (r.verb == "tap") Input::InjectPointerOnObject(r.args[0], false);
        if (r.verb == "key") Input::InjectKey(KeyFromName(r.args[0]), false);
        if (r.verb == "pad") Input::InjectPadButton(PadButtonFromName(r.args[0]), false);
    }
    pendingReleases_.clear();
    // The small tolerance absorbs rounding in summed frame times: an action at 1.0 still runs when
    // now is 0.9999999995.
    while (next_ < actions_.size() && actions_[next_].time <= now + 1e-9) {
        const ScenarioAction& a = actions_[next_++];
        auto num = [&](size_t i) { return a.numbers[i]; };
        const std::string where = name_ + ":" + std::to_string(a.line);
        if (a.verb == "tap" || a.verb == "press" || a.verb == "release") {
            bool down = a.verb != "release";
            // A press that found no object is logged and not queued, so no release follows it.
            if (!Input::InjectPointerOnObject(a.args[0], down))
                Log::Errorf("{}: no UI object named \"{}\" can take a {}", where, a.args[0], a.verb);
            else if (a.verb == "tap")
                pendingReleases_.push_back(a);
        } else if (a.verb == "key" || a.verb == "keydown" || a.verb == "keyup") {
            Input::InjectKey(KeyFromName(a.args[0]), a.verb != "keyup");
            if (a.verb == "key") pendingReleases_.push_back(a);
        } else if (IsPadButtonVerb(a.verb)) {
            Input::InjectPadButton(PadButtonFromName(a.args[0]), a.verb != "padup");
            if (a.verb == "pad") pendingReleases_.push_back(a);
        } else if (a.verb == "padaxis") {
            Input::InjectPadAxis(PadAxisFromName(a.args[0]), num(0));
        } else if (a.verb == "padunplug") {
            Input::InjectPadLost();
        } else if (a.verb == "touch") {
            // Touches share finger id 0, so a second "touch" refers to the same finger and
            // "untouch" lifts it.
            Input::InjectTouch(0, {num(0), num(1)}, true);
        } else if (a.verb == "untouch") {
            Input::InjectTouch(0, {}, false);
        } else if (a.verb == "tilt") {
            Input::InjectTilt({num(0), num(1), num(2)});
        } else if (a.verb == "dump") {
            std::string err;
            if (!StateDump::WriteFile(a.args[0], err)) Log::Errorf("{}: {}", where, err);
        } else if (a.verb == "quit") {
            // Actions after the "quit" stay unrun, even those due at the same time.
            return false;
        }
    }
    return true;
}

}  // namespace sl
