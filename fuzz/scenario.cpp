// Scenario scripts from arbitrary bytes: parsed or refused with file and line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sl::Scenario::kMaxBytes) return 0;
    sl::Scenario s;
    std::string err;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!s.Parse(text, "fuzz.txt", err) && err.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
    return 0;
}
