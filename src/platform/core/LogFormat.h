#pragma once
// Formatted log lines, for the files that write them: Log::Infof("{} coins", n). The format
// string is checked when the call is compiled; the formatting itself runs inside the fmt
// library, so a file pays only for parsing its own format strings.
#include <fmt/core.h>

#include <type_traits>
#include <utility>

#include "platform/core/Log.h"

namespace sl {

template <typename... A>
struct LogFormatString {
    template <typename S>
    consteval LogFormatString(const S& s) : text(s) {}
    fmt::format_string<A...> text;
};

template <typename... A>
void Log::Infof(LogFormatString<std::type_identity_t<A>...> f, A&&... a) {
    Info(fmt::vformat(f.text, fmt::make_format_args(a...)));
}

template <typename... A>
void Log::Warningf(LogFormatString<std::type_identity_t<A>...> f, A&&... a) {
    Warning(fmt::vformat(f.text, fmt::make_format_args(a...)));
}

template <typename... A>
void Log::Errorf(LogFormatString<std::type_identity_t<A>...> f, A&&... a) {
    Error(fmt::vformat(f.text, fmt::make_format_args(a...)));
}

}  // namespace sl
