// Truncated, empty, binary and deeply nested files: a clear error naming the file, no crash,
// and the saved progress untouched.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Scenario.h"
#include "platform/script/SceneLoader.h"

namespace sl {
namespace {

struct BadFile {
    const char* what;
    // A std::string, because the binary case holds zero bytes. It is built with its length, 18, as
    // a plain literal would end at the first zero.
    std::string bytes;
};

std::vector<BadFile> BadFiles() {
    std::string nested;
    // Opened and not closed: a parser that calls itself for each bracket without a limit could run
    // out of stack here.
    for (int i = 0; i < 100000; ++i) nested += '[';
    return {
        {"empty", ""},
        {"truncated", R"({"objects": [{"name": "A", "compo)"},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {"deeply nested", nested},
        {"not an object", "[1, 2, 3]"},
    };
}

struct ScriptBadFiles : test::EngineFixture {
    test::TempDir dir;
};

// Tries every bad file both as a scene and as a prefab, with saved progress and a loaded scene in
// place that must survive.
TEST_F(ScriptBadFiles, ScenesAndPrefabsGiveAClearError) {
    PlayerPrefs::SetInt("coins", 1234);
    GameObject::Create("Existing");
    size_t before = engine.scenes().Count();
    for (const auto& bad : BadFiles()) {
        // Every case writes to the same name, so a cached result of the previous one must not
        // answer for it.
        SceneLoader::ClearCache();
        dir.Write("bad.json", bad.bytes);
        std::string err;
        EXPECT_FALSE(engine.scenes().LoadNow(dir.file("bad.json"), &err)) << bad.what;
        EXPECT_NE(err.find("bad.json"), std::string::npos) << bad.what << ": " << err;
        EXPECT_EQ(engine.scenes().Count(), before) << bad.what << ": the scene that was loaded stays";

        // The prefab is asked for by its bare name, so the content directory has to point at the
        // temporary one; the scene above was given by its full path.
        engine.SetContentDir(dir.str());
        std::string perr;
        EXPECT_EQ(SceneLoader::InstantiatePrefab("bad.json", nullptr, &perr), nullptr) << bad.what;
        EXPECT_NE(perr.find("bad.json"), std::string::npos) << bad.what << ": " << perr;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1234);
}

TEST_F(ScriptBadFiles, ScenarioScriptsGiveFileAndLine) {
    for (const auto& bad : BadFiles()) {
        dir.Write("bad.txt", bad.bytes);
        Scenario s;
        std::string err;
        bool ok = s.Load(dir.file("bad.txt"), err);
        if (std::string(bad.what) == "empty") {
            EXPECT_TRUE(ok) << "an empty script is valid: it does nothing";
            continue;
        }
        EXPECT_FALSE(ok) << bad.what;
        EXPECT_NE(err.find("bad.txt:1:"), std::string::npos) << bad.what << ": " << err;
    }
    Scenario s;
    std::string err;
    // A file that does not exist has no line to point at, so the message gives the name and the
    // reason.
    EXPECT_FALSE(s.Load(dir.file("missing.txt"), err));
    EXPECT_NE(err.find("missing.txt: no such file"), std::string::npos) << err;
}

}  // namespace
}  // namespace sl
