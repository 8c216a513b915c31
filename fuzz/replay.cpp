// Replay files from arbitrary bytes: read or refused with file and line, never a crash.
#include "platform/input/Replay.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sl::ReplayPlayer::kMaxBytes) return 0;
    sl::ReplayPlayer p;
    std::string err;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!p.Parse(text, "fuzz.replay", err) && err.rfind("fuzz.replay:", 0) != 0) __builtin_trap();
    return 0;
}
