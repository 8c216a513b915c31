// What the shipped scenes and prefabs bind by name resolves to a registered field or method:
// component fields and button calls (the loader refuses a scene otherwise), and the methods
// that animation clips call on the objects they play on (resolved only when they fire). The
// scripts' own delayed calls by name (`Invoke("Complete", 2)`) are held to the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "components.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "platform/script/Registry.h"
#include "platform/script/SceneLoader.h"

namespace sl::test {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(SL_SOURCE_DIR) / "content";

std::vector<std::string> JsonFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Animation events of `go`'s clips that no component of `go` has a registered method for.
void UnboundEvents(const GameObject& go, std::vector<std::string>& out) {
    auto check = [&](const ClipList& list) {
        for (const auto& clip : list.clips)
            for (const AnimationEvent& e : clip->events) {
                bool bound = false;
                for (const auto& c : go.components())
                    bound = bound || (c->typeInfo() && c->typeInfo()->findMethod(e.method));
                if (!bound) out.push_back(go.path() + ": clip \"" + clip->name + "\" calls " + e.method);
            }
    };
    if (const Animation* a = go.GetComponent<Animation>()) check(a->clips);
    if (const Animator* a = go.GetComponent<Animator>(); a && a->controller.controller)
        check(a->controller.controller->clips);
}

struct ContentBindings : EngineFixture {
    ContentBindings() {
        RegisterGameComponents();
        std::string err;
        EXPECT_TRUE(Layers::LoadFile((kContent / "layers.json").string(), err)) << err;
    }
    std::vector<std::string> Unbound() const {
        std::vector<std::string> out;
        for (GameObject* go : SceneManager::Current().Objects()) UnboundEvents(*go, out);
        return out;
    }
};

TEST_F(ContentBindings, EveryShippedSceneAndPrefabBindsOnlyWhatIsRegistered) {
    std::vector<std::string> files = JsonFiles(kContent / "scenes");
    ASSERT_GE(files.size(), 2u);
    for (const std::string& scene : files) {
        std::vector<GameObject*> roots;
        std::string err;
        EXPECT_TRUE(SceneLoader::LoadScene(scene, roots, err)) << err;
    }
    for (const std::string& prefab : JsonFiles(kContent / "prefabs")) {
        std::string err;
        EXPECT_NE(SceneLoader::InstantiatePrefab(fs::relative(prefab, kContent).string(), nullptr, &err),
                  nullptr)
            << prefab << ": " << err;
    }
    EXPECT_EQ(Unbound(), std::vector<std::string>{});
}

TEST_F(ContentBindings, AClipEventWithoutAReceiverIsNamed) {
    std::vector<GameObject*> roots;
    std::string err;
    ASSERT_TRUE(SceneLoader::LoadScene(FixturePath("content/unbound_event.json"), roots, err)) << err;
    EXPECT_EQ(Unbound(), std::vector<std::string>{"Card: clip \"appear\" calls EnableRandomRidr"});
}

TEST_F(ContentBindings, EveryDelayedCallByNameIsARegisteredMethodOfItsScript) {
    // `void Class::Method(...)` opens a definition; `Invoke("name"` inside it calls Class's method.
    const std::regex definition(R"re(^[A-Za-z].*\b([A-Za-z_]\w*)::[A-Za-z_]\w*\()re");
    const std::regex call(R"re(\bInvoke\("(\w+)")re");
    int calls = 0;
    for (const char* folder : {"audio", "services", "ride", "props", "energy", "gameplay", "menus"})
        for (const auto& e : fs::directory_iterator(fs::path(SL_SOURCE_DIR) / "src" / folder)) {
            if (e.path().extension() != ".cpp") continue;
            std::ifstream in(e.path());
            std::string line, owner;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (std::regex_search(line, m, definition)) owner = m[1];
                for (auto it = std::sregex_iterator(line.begin(), line.end(), call);
                     it != std::sregex_iterator(); ++it) {
                    ++calls;
                    const TypeInfo* info = Registry::Find(owner);
                    EXPECT_TRUE(info && info->findMethod((*it)[1]))
                        << e.path().filename().string() << ":" << number << ": " << owner << " has no method "
                        << (*it)[1];
                }
            }
        }
    EXPECT_GT(calls, 5);
}

}  // namespace
}  // namespace sl::test
