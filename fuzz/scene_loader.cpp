// Scene and prefab files from arbitrary bytes: a clear error or a scene, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/script/Registry.h"
#include "platform/script/SceneLoader.h"

namespace {
// One field of each of six kinds, number, text, object reference, list and colour among them, so
// that input naming this script can reach the loader's handling of each.
struct FuzzScript : sl::Behaviour {
    float speed = 0;
    int count = 0;
    std::string text;
    sl::Ref<sl::GameObject> target;
    std::vector<sl::Vector3> points;
    sl::Color tint;
    static void Describe(sl::TypeBuilder<FuzzScript>& t) {
        t.field("speed", &FuzzScript::speed)
            .field("count", &FuzzScript::count)
            .field("text", &FuzzScript::text)
            .field("target", &FuzzScript::target)
            .field("points", &FuzzScript::points)
            .field("tint", &FuzzScript::tint);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > sl::SceneLoader::kMaxFileBytes) return 0;
    sl::Log::SetEcho(false);
    // Built on the first input and kept for the whole process, so the script type is registered
    // once and all inputs share one engine.
    static sl::Engine* engine = [] {
        auto* e = new sl::Engine();
        sl::Registry::Register<FuzzScript>("FuzzScript");
        return e;
    }();
    sl::Value v;
    std::string err;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Only a top-level object goes on to BuildScene; other JSON values and text that fails to
    // parse end here.
    if (sl::Value::Parse(text, v, err, sl::SceneLoader::kMaxDepth * 3) && v.isObject()) {
        std::vector<sl::GameObject*> roots;
        // The roots are destroyed at once, or objects from one input would still be in the shared
        // engine for the next.
        if (sl::SceneLoader::BuildScene(v, "fuzz.json", roots, err))
            for (auto* r : roots) engine->DestroyNow(r);
    }
    sl::Log::Clear();
    return 0;
}
