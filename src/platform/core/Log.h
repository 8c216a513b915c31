#pragma once
// The debug log: fixed lines of the game, kept in memory for tests and the state dump,
// and echoed to stderr unless quiet.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace sl {

class Log {
public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    template <typename... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) {
        Info(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void Warningf(fmt::format_string<A...> f, A&&... a) {
        Warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) {
        Error(fmt::format(f, std::forward<A>(a)...));
    }

    // Every line written since the last Clear, oldest first (bounded; the oldest go first).
    static const std::vector<std::string>& Lines();
    static bool Contains(std::string_view fragment);
    static void Clear();
    static void SetEcho(bool echo);
};

// The name the game's scripts use for the same log.
struct Debug {
    static void Log(std::string_view line) { sl::Log::Info(line); }
    static void LogWarning(std::string_view line) { sl::Log::Warning(line); }
    static void LogError(std::string_view line) { sl::Log::Error(line); }
};

}  // namespace sl
