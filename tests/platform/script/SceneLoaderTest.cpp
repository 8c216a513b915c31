/*
 * Loads scene files through the engine's scene manager and checks what comes out: objects, script
 * fields, references between objects, prefabs, and the error text when a scene is refused. A small
 * script class lists its fields by name, the fixture registers it, and the JSON then sets those
 * fields through that list. Scene texts come from fixture files or are written to a temporary
 * folder by the test. The later tests replace a loaded scene over several frames and clone a
 * loaded object, so they also cover what happens to references and survivors after loading.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "platform/script/Registry.h"
#include "platform/script/SceneLoader.h"

namespace sl {
namespace {

class SceneTestScript : public Behaviour {
  public:
    float speed = 1;
    std::string label;
    Ref<GameObject> target;
    Ref<SceneTestScript> panelScript;
    std::vector<Vector3> points;
    Color tint;
    // Stays 0 unless Awake runs. With speed 2.5 from the scene it becomes 25, and with the default
    // speed of 1 it would become 10, so the value shows whether the fields were set before or
    // after Awake.
    int awakeSawSpeedTimes10 = 0;
    void Awake() override { awakeSawSpeedTimes10 = int(speed * 10); }
    // The names given here are the keys a component may carry in scene JSON. A key that is not
    // listed, such as "sped", is an error and is not ignored. The Awake probe is left out on
    // purpose of being loaded: only code sets it.
    static void Describe(TypeBuilder<SceneTestScript>& t) {
        t.field("speed", &SceneTestScript::speed)
            .field("label", &SceneTestScript::label)
            .field("target", &SceneTestScript::target)
            .field("panelScript", &SceneTestScript::panelScript)
            .field("points", &SceneTestScript::points)
            .field("tint", &SceneTestScript::tint);
    }
};

// Registration has to come before any load, since a component type is looked up by its registered
// name. The content folder is the one prefab paths are resolved in, and emptying the loader's
// cache starts each test from files on disk.
struct ScriptSceneLoader : test::EngineFixture {
    ScriptSceneLoader() {
        Registry::Register<SceneTestScript>("SceneTestScript");
        engine.SetContentDir(test::FixturePath("core"));
        SceneLoader::ClearCache();
    }
    // Loads a scene text from a temporary file; returns the error ("" when it loaded).
    std::string LoadText(const std::string& text) {
        // Every text goes to the same file name, so a caller that loads several in a row clears
        // the loader's cache between them.
        dir.Write("s.json", text);
        std::string err;
        engine.scenes().LoadNow(dir.file("s.json"), &err);
        return err;
    }
    test::TempDir dir;
};

// The expected values belong to the fixture scene. Manager's script points at an inactive panel,
// which covers two things at once: a reference to an inactive object still resolves, and the
// target's own script has not been woken.
TEST_F(ScriptSceneLoader, BuildsObjectsFieldsReferencesAndPrefabs) {
    std::string err;
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("core/scene_ok.json"), &err)) << err;
    GameObject* m = GameObject::FindWithTag("scripts");
    ASSERT_NE(m, nullptr);
    auto* s = m->GetComponent<SceneTestScript>();
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->awakeSawSpeedTimes10, 25) << "fields are set before Awake";
    EXPECT_EQ(s->label, "hello");
    ASSERT_TRUE(s->target);
    EXPECT_EQ(s->target->path(), "Canvas/Panel");
    EXPECT_FALSE(s->target->activeSelf());
    EXPECT_EQ(s->panelScript.get(), s->target->GetComponent<SceneTestScript>());
    ASSERT_EQ(s->points.size(), 2u);
    EXPECT_EQ(s->points[1], Vector3(4, 5, 6));
    // The tint's alpha is a byte value, 128, scaled to the 0 to 1 range, about 0.502; the
    // tolerance allows for float rounding.
    EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(GameObject::Find("Canvas")->layer(), Layers::NameToLayer("UI"));
    EXPECT_FALSE(s->target->GetComponent<SceneTestScript>()->awoken()) << "inactive objects sleep";

    GameObject* thing = GameObject::Find("Thing1");
    ASSERT_NE(thing, nullptr);
    // Thing1 comes from a prefab, so its references resolve within that prefab: the root points at
    // its own Wheel, and Wheel points back at the root.
    GameObject* wheel = thing->transform()->Find("Wheel")->gameObject();
    EXPECT_EQ(thing->GetComponent<SceneTestScript>()->target.get(), wheel);
    EXPECT_EQ(wheel->GetComponent<SceneTestScript>()->target.get(), thing) << "\".\" is the prefab's root";
    EXPECT_FLOAT_EQ(wheel->GetComponent<SceneTestScript>()->speed, 9.0f) << "the override applies";
    EXPECT_EQ(wheel->transform()->position(), Vector3(5, -1, 0));
}

TEST_F(ScriptSceneLoader, ErrorsNameFilePathAndField) {
    struct Case {
        const char* scene;
        const char* expect;  // fragments of the error
    };
    // Each fragment begins with the object's path where there is an object to blame, as in "A/B"
    // for a child. The speed of 1e300 is a valid JSON number but lies beyond the range of a float,
    // whose largest value is about 3.4e38, so it must be refused at the field.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})",
         "A: unknown component type \"NoSuchType\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "SceneTestScript", "sped": 1}]}]})",
         "A: SceneTestScript.sped: no such field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SceneTestScript", "speed": "fast"}]}]})",
         "A: SceneTestScript.speed: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "SceneTestScript", "target": "Nope"}]}]})",
         "A: SceneTestScript.target: no object at \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "SceneTestScript", "speed": 1e300}]}]})",
         "A: SceneTestScript.speed: the number"},
        {R"({"objects": [{"name": "A"}, {"name": "A"}]})", "A: duplicate path"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [1, 2]}]}]})",
         "A/B: \"position\": expected an array of 3 numbers"},
        {R"({"objects": [{"name": "A", "layer": "Nowhere"}]})", "A: \"layer\": unknown layer"},
        {R"({"objects": [{"prefab": "prefabs/missing.json"}]})", "missing.json: no such file"},
        {R"({"objects": [{"prefab": "../../etc/passwd"}]})", "not a path inside the content folder"},
        {R"({"objects": [ {"name": "A"} )", "parse error"},
        {R"({"things": []})", "a scene needs an \"objects\" array"},
    };
    for (const Case& c : cases) {
        std::string err = LoadText(c.scene);
        // The scene file is named even when the fault concerns a prefab, so the missing.json case
        // has to mention both files.
        EXPECT_NE(err.find("s.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "want \"" << c.expect << "\" in: " << err;
        EXPECT_EQ(engine.scenes().Count(), 0u) << "a failed load leaves nothing behind: " << c.scene;
        SceneLoader::ClearCache();
    }
}

TEST_F(ScriptSceneLoader, DeepNestingIsRefusedNotCrashed) {
    // Each round opens an object and an array, 10000 levels in all, and nothing is closed. The
    // text is therefore also incomplete, and the depth limit must stop the reader before it
    // reaches the end and reports that instead.
    std::string s = "{\"objects\": [";
    for (int i = 0; i < 5000; ++i) s += "{\"name\": \"n\", \"children\": [";
    std::string err = LoadText(s);
    EXPECT_NE(err.find("nested deeper"), std::string::npos) << err;
}

TEST_F(ScriptSceneLoader, LoadClearsSceneButKeepsSurvivors) {
    test::TempDir d;
    d.Write("one.json", R"({"objects": [{"name": "FromOne"}]})");
    d.Write("two.json", R"({"objects": [{"name": "FromTwo"}]})");
    ASSERT_TRUE(engine.scenes().LoadNow(d.file("one.json")));
    GameObject* keeper = GameObject::Create("Keeper");
    SceneManager::DontDestroyOnLoad(keeper);
    // Keeper and Loose are both made by code after the first load; only the DontDestroyOnLoad call
    // tells them apart, so it alone decides which survives.
    GameObject* loose = GameObject::Create("Loose");
    (void)loose;
    auto op = SceneManager::LoadSceneAsync(d.file("two.json"));
    EXPECT_FALSE(op->isDone);
    float last = 0;
    int frames = 0;
    // The limit of ten frames turns a load that never finishes into a failed check, not an endless
    // loop. Progress may stand still between frames but must not go back.
    while (!op->isDone && frames < 10) {
        engine.Step();
        EXPECT_GE(op->progress, last);
        last = op->progress;
        ++frames;
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_GT(frames, 1) << "an asynchronous load spreads over frames";
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(GameObject::Find("FromOne"), nullptr);
    EXPECT_EQ(GameObject::Find("Loose"), nullptr);
    EXPECT_NE(GameObject::Find("FromTwo"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    // The scene's name is the file name without folder or extension.
    EXPECT_EQ(SceneManager::GetActiveScene().name, "two");
}

TEST_F(ScriptSceneLoader, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    std::string err;
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("core/scene_ok.json"), &err)) << err;
    GameObject* thing = GameObject::Find("Thing1");
    GameObject* manager = GameObject::Find("Manager");
    // The scene is changed by hand here, so that the object to be copied holds one reference
    // inside its own tree and one outside it.
    thing->GetComponent<SceneTestScript>()->panelScript = manager->GetComponent<SceneTestScript>();
    GameObject* copy = Instantiate(thing, nullptr);
    ASSERT_NE(copy, nullptr);
    GameObject* wheel = copy->transform()->Find("Wheel")->gameObject();
    auto* cs = copy->GetComponent<SceneTestScript>();
    EXPECT_EQ(cs->target.get(), wheel) << "an inner reference points into the copy";
    EXPECT_EQ(cs->panelScript.get(), manager->GetComponent<SceneTestScript>()) << "an outer one stays";
    EXPECT_FLOAT_EQ(wheel->GetComponent<SceneTestScript>()->speed, 9.0f);
    EXPECT_EQ(copy->transform()->position(), thing->transform()->position());
    // No frame is stepped after Instantiate, so the copy's Awake has to run inside that call.
    EXPECT_TRUE(cs->awoken());
}

}  // namespace
}  // namespace sl
