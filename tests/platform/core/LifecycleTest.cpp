/*
 * Checks the order of script hooks through activation, enabling, frames and destruction, and also
 * object lookup, references to destroyed objects and errors thrown by scripts. Recorder scripts
 * append their hooks to one global list, which the fixture empties before each test. The tests
 * change an object or step the engine, then take the list and compare it with the expected
 * sequence. Start, the updates and pending destruction happen only when the engine steps, while
 * activation and enabling call their hooks at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {
namespace {

// One list for all recorders, so hooks of different objects fall into a single sequence and their
// relative order can be compared.
std::vector<std::string> g_events;

// Records every hook as "<object>.<hook>".
class Recorder : public Behaviour {
  public:
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override {
        if (logFrames) Log("Update");
    }
    void LateUpdate() override {
        if (logFrames) Log("LateUpdate");
    }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    // Reads the object's name even from OnDestroy, so the object must still be readable then.
    // Within Recorder this method hides the Log class that the tests query.
    void Log(const char* hook) { g_events.push_back(gameObject()->name() + "." + hook); }
    // Off by default, so stepping frames adds no per-frame entries to the exact lists in the
    // ordering test.
    bool logFrames = false;
};

using Events = std::vector<std::string>;

struct CoreLifecycle : test::EngineFixture {
    CoreLifecycle() { g_events.clear(); }
    // Empties the list as it returns it, so each check sees just the hooks since the one before.
    Events Take() { return std::exchange(g_events, {}); }
};

TEST_F(CoreLifecycle, OrdersOfTheHooks) {
    // Parent with two children; each step of a life and the hooks it must produce, in order.
    GameObject* p = GameObject::Create("P");
    // Must come before AddComponent: on an active object each added recorder would get Awake and
    // OnEnable at once.
    p->SetActive(false);
    GameObject* a = GameObject::Create("A", p->transform());
    GameObject* b = GameObject::Create("B", p->transform());
    p->AddComponent<Recorder>();
    a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    EXPECT_EQ(Take(), Events{}) << "an inactive object gets no hooks, not even Awake";

    struct Step {
        const char* what;
        std::function<void()> act;
        Events expected;
    };
    // Each row starts from the state the rows before it left, so their order matters. A is
    // switched off on its own in the fifth row, so it gets no OnEnable when P returns and no
    // OnDisable at the end, but still gets OnDestroy. B carries a second recorder by then, so its
    // last hooks come twice. All OnDisable calls in the tree precede the first OnDestroy.
    std::vector<Step> steps = {
        {"activate the parent",
         [&] { p->SetActive(true); },
         {"P.Awake", "P.OnEnable", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}},
        {"first frame", [&] { engine.Step(); }, {"P.Start", "A.Start", "B.Start"}},
        {"deactivate the parent",
         [&] { p->SetActive(false); },
         {"P.OnDisable", "A.OnDisable", "B.OnDisable"}},
        {"deactivate a child under an inactive parent", [&] { a->SetActive(false); }, {}},
        {"reactivate the parent", [&] { p->SetActive(true); }, {"P.OnEnable", "B.OnEnable"}},
        {"frames after reactivation start nothing again", [&] { engine.StepFrames(2); }, {}},
        {"disable a script", [&] { b->GetComponent<Recorder>()->set_enabled(false); }, {"B.OnDisable"}},
        {"enable it", [&] { b->GetComponent<Recorder>()->set_enabled(true); }, {"B.OnEnable"}},
        {"component added at run time", [&] { b->AddComponent<Recorder>(); }, {"B.Awake", "B.OnEnable"}},
        {"its Start before the next Update", [&] { engine.Step(); }, {"B.Start"}},
        {"destroy waits for the end of the frame", [&] { Object::Destroy(p); }, {}},
        {"end of frame destroys the tree",
         [&] { engine.Step(); },
         {"P.OnDisable", "B.OnDisable", "B.OnDisable", "P.OnDestroy", "A.OnDestroy", "B.OnDestroy",
          "B.OnDestroy"}},
    };
    for (auto& s : steps) {
        s.act();
        EXPECT_EQ(Take(), s.expected) << s.what;
    }
}

TEST_F(CoreLifecycle, DisabledScriptStartsWhenFirstEnabledAndUpdatesOnlyWhenEnabled) {
    GameObject* go = GameObject::Create("G");
    auto* r = go->AddComponent<Recorder>();
    r->logFrames = true;
    r->set_enabled(false);
    // Drops the Awake, OnEnable and OnDisable entries of the setup, so the next check covers the
    // frame alone.
    Take();
    engine.Step();
    EXPECT_EQ(Take(), Events{}) << "no Start or Update while disabled";
    r->set_enabled(true);
    engine.Step();
    EXPECT_EQ(Take(), (Events{"G.OnEnable", "G.Start", "G.Update", "G.LateUpdate"}));
}

TEST_F(CoreLifecycle, DestroyAfterDelayAndRefsReadNull) {
    GameObject* go = GameObject::Create("G");
    Ref<GameObject> ref = go;
    Ref<Transform> tref = go->transform();
    Object::Destroy(go, 0.5f);
    // 0.45 s is short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s and past it.
    engine.StepSeconds(0.45);
    EXPECT_TRUE(ref);
    engine.StepSeconds(0.1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(tref);
    // The raw pointer go dangles by now, so the access goes through the reference, which throws
    // instead of reading a destroyed object.
    EXPECT_THROW((void)ref->name(), NullReferenceError);
}

TEST_F(CoreLifecycle, ScriptErrorIsLoggedAndTheFrameGoesOn) {
    struct Faulty : Behaviour {
        // Never assigned, so Update throws at each call, after the counter has gone up. A count of
        // 2 shows that the script is called again in the frame after its error.
        Ref<GameObject> missing;
        int updates = 0;
        void Update() override {
            ++updates;
            (void)missing->name();
        }
    };
    GameObject* go = GameObject::Create("Broken");
    auto* f = go->AddComponent<Faulty>();
    GameObject* other = GameObject::Create("Fine");
    auto* r = other->AddComponent<Recorder>();
    r->logFrames = true;
    engine.StepFrames(2);
    EXPECT_EQ(f->updates, 2);
    EXPECT_TRUE(Log::Contains("Broken"));
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "Fine.Update"), 2);
}

TEST_F(CoreLifecycle, FindByNameTagAndType) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root->transform());
    child->set_tag("OurPlayer");
    child->AddComponent<Recorder>();
    GameObject* hidden = GameObject::Create("Hidden");
    // Shares the tag with Child but is inactive, so a tag search must give one object and not two.
    hidden->set_tag("OurPlayer");
    hidden->SetActive(false);
    EXPECT_EQ(GameObject::Find("Child"), child);
    EXPECT_EQ(GameObject::Find("Root/Child"), child);
    EXPECT_EQ(GameObject::FindWithTag("OurPlayer"), child);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("OurPlayer").size(), 1u) << "inactive objects are not found";
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>(), child->GetComponent<Recorder>());
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), child->GetComponent<Recorder>());
    // The search begins at the object itself: Child's own Transform is the answer, not Root's.
    EXPECT_EQ(child->GetComponentInParent<Transform>(), child->transform());
    EXPECT_EQ(root->transform()->GetChild(0), child->transform());
    // An index past the last child gives null, not an error.
    EXPECT_EQ(root->transform()->GetChild(3), nullptr);
}

}  // namespace
}  // namespace sl
