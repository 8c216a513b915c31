// The level time table from arbitrary bytes: budgets read or logged, never a crash, never
// a negative or absurd budget handed to the star timer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gameplay/ReadFileData.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    sl::Log::SetEcho(false);
    static sl::Engine* engine = new sl::Engine();
    static sl::ReadFileData* table = [] {
        auto* go = sl::GameObject::Create("LevelTimeTable");
        go->SetActive(false);
        return go->AddComponent<sl::ReadFileData>();
    }();
    (void)engine;
    std::string text(reinterpret_cast<const char*>(data), size);
    table->LoadFromText(text, 9);
    for (int t : table->levelTimer)
        if (t < 0) __builtin_trap();
    sl::Log::Clear();
    return 0;
}
