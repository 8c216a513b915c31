// Scenario scripts from arbitrary bytes: parsed or refused with file and line, and every
// script the parser takes is played on a headless engine: what it accepts must play.
// Scripts that write state dumps are only parsed (they would write files anywhere).
#include "platform/input/Scenario.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sl::Scenario::kMaxBytes) return 0;
    sl::Scenario s;
    std::string err;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!s.Parse(text, "fuzz.txt", err)) {
        if (err.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
        return 0;
    }
    const auto& actions = s.actions();
    if (std::any_of(actions.begin(), actions.end(),
                    [](const sl::ScenarioAction& a) { return a.verb == "dump"; }))
        return 0;
    sl::Log::SetEcho(false);
    sl::Engine engine;
    engine.AddSystem(std::make_unique<sl::InputSystem>());
    // One frame at each time something is due (the times may be far apart), then one more
    // for the releases of the last taps and keys.
    for (size_t i = 0; i < actions.size(); ++i) {
        if (i + 1 < actions.size() && actions[i + 1].time == actions[i].time) continue;
        if (!s.RunDue(actions[i].time)) break;
        engine.Step();
    }
    s.RunDue(actions.empty() ? 0 : actions.back().time);
    engine.Step();
    sl::Log::Clear();
    return 0;
}
