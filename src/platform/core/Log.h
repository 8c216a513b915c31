#pragma once
// The debug log: fixed lines of the game, kept in memory for tests and the state dump,
// and echoed to stderr unless quiet. Formatted lines (Infof, Warningf, Errorf) need
// LogFormat.h as well, which keeps the formatting library out of every other file.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sl {

template <typename... A>
struct LogFormatString;  // LogFormat.h

class Log {
  public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    template <typename... A>
    static void Infof(LogFormatString<std::type_identity_t<A>...> f, A&&... a);
    template <typename... A>
    static void Warningf(LogFormatString<std::type_identity_t<A>...> f, A&&... a);
    template <typename... A>
    static void Errorf(LogFormatString<std::type_identity_t<A>...> f, A&&... a);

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
