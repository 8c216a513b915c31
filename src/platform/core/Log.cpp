/*
 * Funnels the three severities through Write, which stores the line and optionally prints it to
 * stderr. Lines, Contains and Clear work on that same store.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace sl {
namespace {
constexpr size_t kMaxLines = 20000;
std::vector<std::string>& Store() {
    static std::vector<std::string> lines;
    return lines;
}
bool& Echo() {
    static bool echo = true;
    return echo;
}
// The prefix is printed but not stored, so Contains cannot tell a warning from an info line. At
// 20000 lines the oldest 10000 go, leaving 10001 after the append.
void Write(std::string_view prefix, std::string_view line) {
    auto& lines = Store();
    // Drop the oldest half at once, so a chatty frame loop costs amortised O(1).
    if (lines.size() >= kMaxLines) lines.erase(lines.begin(), lines.begin() + kMaxLines / 2);
    lines.emplace_back(line);
    if (Echo())
        std::fprintf(stderr, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(line.size()), line.data());
}
}  // namespace

void Log::Info(std::string_view line) {
    Write("", line);
}
void Log::Warning(std::string_view line) {
    Write("warning: ", line);
}
void Log::Error(std::string_view line) {
    Write("error: ", line);
}
// This is the live store, so later writes and Clear change what the caller sees.
const std::vector<std::string>& Log::Lines() {
    return Store();
}
bool Log::Contains(std::string_view fragment) {
    for (auto& l : Store())
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}
void Log::Clear() {
    Store().clear();
}
void Log::SetEcho(bool echo) {
    Echo() = echo;
}

}  // namespace sl
