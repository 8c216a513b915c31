// The shipped scenes, loaded headless with the whole engine: the children the scripts
// address by position, the names buttons send, the tags the rider's body sorts by, and
// that nothing follows a missing reference. Then every level ridden by the autopilot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "components.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/StarTimerBarHandler.h"
#include "menus/MainMenu.h"
#include "platform/StandardSystems.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/core/Value.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ride/Autopilot.h"
#include "ride/BodyTrigger.h"
#include "ride/Motorcycle_Controller.h"
#include "services/AdsUtility.h"
#include "state/RunState.h"

namespace sl::test {
namespace {

const std::string kContent = std::string(SL_SOURCE_DIR) + "/content";

// Gives each test an engine on the shipped content and sets back the game's statics, which would
// otherwise carry over from the test before. Layers, components and systems are all in place
// before a test calls Load. The engine is held by pointer so that the destructor can end it at a
// chosen moment.
struct ContentFixture : ::testing::Test {
    ContentFixture() {
        Log::SetEcho(false);
        Log::Clear();
        EngineOptions o;
        o.contentDir = kContent;
        engine = std::make_unique<Engine>(o);
        RegisterGameComponents();
        std::string err;
        // A content folder without a layers file is accepted, but a file that is there must load.
        if (std::filesystem::exists(kContent + "/layers.json")) {
            EXPECT_TRUE(Layers::LoadFile(kContent + "/layers.json", err)) << err;
        }
        AddStandardSystems(*engine);
        GamePlayDesign::isCheckPointCollected = false;
        GamePlayDesign::isLevelComplete = false;
        GamePlayDesign::LevelPanel = false;
        MainMenu::CurrentBike = 0;
        MainMenu::isAcceleormeter = false;
    }
    ~ContentFixture() override {
        // The engine goes while the log echo is still off, and before the time scale is set back,
        // so nothing it does on the way out can disturb either for the next test.
        engine.reset();
        Time::timeScale = 1;
        Log::SetEcho(true);
    }

    // A failed ASSERT leaves only this helper and the calling test runs on, which is why callers
    // check the objects they need after a load.
    void Load(const std::string& scene, int frames) {
        std::string err;
        ASSERT_TRUE(engine->scenes().LoadNow(scene, &err)) << err;
        for (int i = 0; i < frames; ++i) engine->Step();
    }
    GameObject* Find(const std::string& path) {
        // Objects that are destroyed but still listed are passed over; the first path that matches
        // exactly wins.
        for (GameObject* go : engine->scenes().Objects())
            if (go->IsAlive() && go->path() == path) return go;
        return nullptr;
    }
    // Log lines that show a fault of the scene: a reference followed to nothing, a failed
    // hook, a refused value.
    static std::vector<std::string> Faults() {
        // Reads whatever was logged since the last Log::Clear, so a test that loads several scenes
        // has to clear between them to blame the right one. "error" counts only at the start of a
        // line, the other phrases anywhere in it.
        std::vector<std::string> out;
        for (const std::string& l : Log::Lines())
            if (l.find("missing or destroyed") != std::string::npos || l.rfind("error", 0) == 0 ||
                l.find("no UI object") != std::string::npos || l.find("refused") != std::string::npos)
                out.push_back(l);
        return out;
    }
    // A null parent or an index past the end gives nullptr, so calls can be nested, as in
    // Child(Child(up, 3), 0).
    static GameObject* Child(GameObject* go, int i) {
        return go && i < go->transform()->childCount() ? go->transform()->children()[size_t(i)]->gameObject()
                                                       : nullptr;
    }
    // A missing object gives -1, which differs from the 0 of an object without children and fails
    // the count checks made on it.
    static int Children(const GameObject* go) { return go ? go->transform()->childCount() : -1; }
    // Every button that dispatches a name is an object of that name.
    static void ExpectButtonsNamedByWhatTheySend(const SceneManager& sm, const char* dispatcher) {
        int seen = 0;
        for (GameObject* go : sm.Objects()) {
            auto* b = go->GetComponent<Button>();
            if (!b) continue;
            for (const PersistentCall& c : b->onClick.calls)
                if (c.method == dispatcher) {
                    ++seen;
                    ASSERT_TRUE(c.arg.isString()) << go->path();
                    EXPECT_EQ(go->name(), c.arg.asString()) << go->path() << " sends another name";
                }
        }
        // Without a lower limit, a misspelt dispatcher name would match no button and the check
        // would pass with nothing compared.
        EXPECT_GT(seen, 3) << dispatcher;
    }

    std::unique_ptr<Engine> engine;
};

using ContentMenuTest = ContentFixture;

TEST_F(ContentMenuTest, LoadsWithEveryPartTheMenuAddressesByPosition) {
    Load("MainMenu", 30);
    auto* m = FindObjectOfType<MainMenu>(true);
    ASSERT_NE(m, nullptr);
    EXPECT_GE(Children(m->NewGamePanel.get()), 11);
    EXPECT_FALSE(Child(m->NewGamePanel.get(), 10)->activeSelf()) << "child 10: the failed-video notice";
    GameObject* up = m->StoreUpgradePanel.get();
    // An ASSERT because children 3 and 4 are dereferenced below; the test has to stop here if they
    // are missing.
    ASSERT_GE(Children(up), 7);
    EXPECT_EQ(Children(Child(up, 0)), 3) << "one information card per bike";
    EXPECT_NE(Child(Child(up, 3), 0)->GetComponent<Text>(), nullptr) << "the price text";
    EXPECT_EQ(Child(up, 4)->name(), "select");
    ASSERT_EQ(m->LevelChildSelctionPanel.size(), 2u);
    GameObject* page = m->LevelChildSelctionPanel[0].get();
    ASSERT_EQ(Children(page), 9);
    ASSERT_EQ(m->locks.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        GameObject* card = Child(page, i);
        EXPECT_EQ(card->name(), "LevelCard" + std::to_string(i + 1));
        EXPECT_NE(card->GetComponent<Button>(), nullptr);
        for (int s = 0; s < 3; ++s)
            EXPECT_NE(Child(card, s)->GetComponent<Image>(), nullptr) << card->name() << " star " << s;
        // The locks are a list of their own, matched to the cards by index, so a lock in the wrong
        // place would open the wrong card: locks[3] must sit on LevelCard4.
        EXPECT_EQ(m->locks[size_t(i)]->transform()->parent()->gameObject(), card);
    }
    // A fresh store: only level 1's card takes taps, and its lock is off.
    EXPECT_TRUE(Child(page, 0)->GetComponent<Image>()->raycastTarget);
    EXPECT_FALSE(m->locks[0]->activeSelf());
    EXPECT_FALSE(Child(page, 1)->GetComponent<Image>()->raycastTarget);
    EXPECT_TRUE(m->locks[1]->activeSelf());
    EXPECT_EQ(m->Bikes.size(), 3u);
    EXPECT_EQ(m->MusicOnOffSprite.size(), 2u);
    EXPECT_EQ(m->vibrationOnOffSprite.size(), 2u);
    EXPECT_EQ(m->ControlImage.size(), 2u);
    EXPECT_GE(m->LevelStarSprite.size(), 2u);
    ExpectButtonsNamedByWhatTheySend(engine->scenes(), "MainMenuButtons");
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

using ContentGameplayTest = ContentFixture;

// What the rider's body lets pass: any other trigger it enters is a crash.
const std::set<std::string> kBodyHarmless = {"Finish",
                                             "fan",
                                             "fan2",
                                             "nos",
                                             "pipe",
                                             "TreeAnimationTrigger",
                                             "water",
                                             "CameraEffectTriggers",
                                             "signal",
                                             "greenlight",
                                             "probTriggers",
                                             "star1",
                                             "star2",
                                             "star3",
                                             "HelicopterTrigger",
                                             "Checkpoint"};

TEST_F(ContentGameplayTest, EveryLevelLoadsWithWhatTheRideAndThePanelsLookUp) {
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // Faults() reads the whole log, so it is emptied for each level; otherwise one level's
        // fault would be reported again for all that follow.
        Log::Clear();
        // Written before the load, because the scene picks the level to enable from this key.
        engine->store().SetInt("userSelectedLevel", n);
        Load("scene2", 20);
        GamePlayDesign* gp = GamePlayDesign::Instance();
        ASSERT_NE(gp, nullptr);
        GameObject* levels = gp->LevelsToEnable.get();
        ASSERT_EQ(Children(levels), 9);
        // The store counts levels from 1 and the children count from 0: for n = 3 only child 2 may
        // be active.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(Child(levels, i)->activeSelf(), i == n - 1);
        // Of three bikes, two stay in the container once the chosen one has moved out, and 2 + 1 =
        // 3.
        EXPECT_EQ(Children(gp->BikesToEnable.get()) + 1, 3) << "the chosen bike leaves its container";
        // Child 8 is dereferenced on the next line, so nine children are a condition for going on.
        ASSERT_GE(Children(gp->HUD.get()), 9);
        EXPECT_NE(Child(gp->HUD.get(), 8)->GetComponent<Animator>(), nullptr) << "the checkpoint notice";
        EXPECT_GE(Children(gp->LevelFailPanel.get()), 8);
        EXPECT_GE(gp->startPoint.size(), 10u);
        EXPECT_EQ(gp->endingParticles.size(), 9u);
        EXPECT_EQ(gp->helicopters.size(), 9u);
        EXPECT_FALSE(gp->hints.empty());
        GameObject* sources = Find("AudioSources");
        ASSERT_GE(Children(sources), 2);
        EXPECT_NE(Child(sources, 0)->GetComponent<AudioSource>(), nullptr);
        EXPECT_NE(Child(sources, 1)->GetComponent<AudioSource>(), nullptr);
        ASSERT_NE(Find("CoinSmoke"), nullptr);
        EXPECT_NE(Find("CoinSmoke")->GetComponent<ParticleSystem>(), nullptr);

        // The level's own objects.
        GameObject* level = Child(levels, n - 1);
        int finishes = 0, signals = 0, checkpoints = 0;
        // An explicit stack walks the level's whole tree. The order of the visits does not matter,
        // since the results are counts and checks on single objects.
        std::vector<GameObject*> stack{level};
        while (!stack.empty()) {
            GameObject* go = stack.back();
            stack.pop_back();
            for (Transform* t : go->transform()->children()) stack.push_back(t->gameObject());
            const std::string& tag = go->tag();
            // The comparison adds 1 when the tag matches and 0 when it does not.
            finishes += tag == "Finish";
            signals += tag == "signal";
            checkpoints += go->GetComponent<Checkpoint>() != nullptr;
            for (auto& c : go->components()) {
                // The cast takes in each collider shape, and an object with several colliders has
                // each one checked.
                auto* col = dynamic_cast<Collider*>(c.get());
                if (!col) continue;
                // A trigger must carry a tag from kBodyHarmless, while a solid collider may have
                // any tag but needs a parent. A new trigger volume in a level therefore fails here
                // until its tag is one the list knows.
                if (col->isTrigger()) {
                    EXPECT_TRUE(kBodyHarmless.count(tag))
                        << go->path() << ": a volume the rider would crash into";
                } else {
                    EXPECT_NE(go->transform()->parent(), nullptr)
                        << go->path() << ": the dust test needs a parent";
                }
            }
            if (tag == "pipe") {
                EXPECT_NE(go->GetComponent<MeshRenderer>(), nullptr) << go->path();
            }
            if (tag == "bridge break") {
                EXPECT_NE(go->GetComponent<Rigidbody>(), nullptr) << go->path();
            }
            if (tag == "signal") {
                EXPECT_GT(Children(go), 0) << go->path() << ": its first child is animated";
            }
        }
        // Exactly one finish per level. Signals and checkpoints are demanded from level 3 on;
        // levels 1 and 2 may have them or not.
        EXPECT_EQ(finishes, 1);
        if (n >= 3) {
            EXPECT_GE(signals, 1);
            EXPECT_GE(checkpoints, 1);
        }
        ExpectButtonsNamedByWhatTheySend(engine->scenes(), "GameButtonDesign");
        EXPECT_EQ(Faults(), std::vector<std::string>{});
    }
}

// Level 1 ridden to the finish in the process, then "next" on the complete panel: the menu
// opens on the level selection with the second card open.
TEST_F(ContentGameplayTest, NextOnTheCompletePanelOpensTheMenuOnTheNextCard) {
    engine->store().SetInt("userSelectedLevel", 1);
    Load("scene2", 1);
    EnableAutopilot();
    auto* pilot = FindObjectOfType<Autopilot>(true);
    ASSERT_NE(pilot, nullptr);
    pilot->quitAfterEnd = -1;
    GameObject* next = nullptr;
    // 90 * 60 frames are 90 s of play at 60 frames a second. The loop stops as soon as the button
    // is ready, so a quick ride costs no more than it needs.
    for (int frame = 0; frame < 90 * 60 && !next; ++frame) {
        engine->Step();
        GameObject* b = Find("Canvas/LevelCompletePanel/Sheet/Buttons/next");
        // the buttons come in at the end of the count-up
        if (b && b->activeInHierarchy() && b->transform()->parent()->localScale().x > 0.99f) next = b;
    }
    ASSERT_NE(next, nullptr) << "no complete panel with its buttons within 90 s";
    // Read with a default of 1, so a finish that wrote nothing fails here.
    EXPECT_EQ(engine->store().GetInt("UnlockedLevel", 1), 2);
    // The click is invoked directly, which tests what the button is bound to but not the pointer
    // or touch handling.
    next->GetComponent<Button>()->onClick.Invoke();
    // Ten frames let the menu scene load and open its level page before it is searched.
    for (int i = 0; i < 10; ++i) engine->Step();
    auto* m = FindObjectOfType<MainMenu>(true);
    ASSERT_NE(m, nullptr) << "the menu did not open";
    EXPECT_TRUE(m->LevelSelctionPanel->activeInHierarchy());
    GameObject* card2 = Child(m->LevelChildSelctionPanel[0].get(), 1);
    EXPECT_TRUE(card2->GetComponent<Image>()->raycastTarget);
    EXPECT_FALSE(m->locks[1]->activeSelf());
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// The big banner that comes with an outcome panel sits beside it, never over its board, a
// button, a number or a star, on a 16:9 and on a phone's 20:9 screen.
TEST_F(ContentGameplayTest, OutcomePanelsStandClearOfTheBigBanner) {
    struct Case {
        const char* panel;
        BigBannerPosition side;
    };
    // Three sizes with two panels make six loads, so a panel is never measured in a scene where
    // the other one was already shown.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1920, 1080}}) {
        for (const Case& c : {Case{"Canvas/LevelCompletePanel", BigBannerPosition::Right},
                              Case{"Canvas/LevelFailPanel", BigBannerPosition::Left}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + c.panel);
            // Size and density are set before the load, so the scene's layout is worked out for
            // this screen from its first frame.
            Screen::SetSize(w, h);
            Screen::SetDpi(320);
            engine->store().SetInt("userSelectedLevel", 1);
            Load("scene2", 2);
            GameObject* panel = Find(c.panel);
            ASSERT_NE(panel, nullptr);
            panel->SetActive(true);
            // In play the buttons scale in at the end of the count-up. Here they get their full
            // size at once, or their rectangles would be smaller than what the player sees.
            if (GameObject* b = Find(std::string(c.panel) + "/Sheet/Buttons"))
                b->transform()->set_localScale({1, 1, 1});
            engine->Step();
            BigBannerRect dp = AdsUtility::BigBannerGeometry(w, h, Screen::dpi(), c.side);
            // At 160 dots per inch one dp is one pixel, so the 320 set above makes d = 2.
            float d = Screen::dpi() / 160.0f;
            // The banner's y runs down from the top of the screen and the UI's runs up from the
            // bottom, so y here is the screen height less the banner's lower edge. With h = 720, a
            // banner at y = 10 and 250 high, in dp, ends up at 720 - 260 * 2 = 200.
            Rect banner(float(dp.x) * d, float(h) - float(dp.y + dp.height) * d, float(dp.width) * d,
                        float(dp.height) * d);
            int checked = 0;
            for (GameObject* go : engine->scenes().Objects()) {
                if (go == panel || !go->activeInHierarchy() || !go->GetComponent<Graphic>()) continue;
                bool inside = false;
                // Climbs the parents until it meets the panel, so a graphic at any depth below it
                // counts as inside.
                for (Transform* t = go->transform()->parent(); t && !inside; t = t->parent())
                    inside = t->gameObject() == panel;
                if (!inside) continue;
                ++checked;
                Rect r = go->GetComponent<RectTransform>()->screenRect();
                // Rectangles overlap only when their spans cross on both axes. The comparisons are
                // strict, so touching edges are allowed.
                bool overlaps = r.x < banner.x + banner.width && banner.x < r.x + r.width &&
                                r.y < banner.y + banner.height && banner.y < r.y + r.height;
                EXPECT_FALSE(overlaps) << go->path() << " lies under the banner";
                // One pixel of slack on either side allows for rounding in the layout.
                EXPECT_GE(r.x, -1.0f) << go->path() << " leaves the screen";
                EXPECT_LE(r.x + r.width, float(w) + 1) << go->path() << " leaves the screen";
            }
            // Without this, a panel whose graphics were not found would pass with nothing
            // compared.
            EXPECT_GT(checked, 10);
        }
    }
    // The screen's size and density are static and would otherwise carry over into the tests that
    // follow.
    Screen::Reset();
}

// The ride camera shows the bike side-on at a size a thumb can judge, on a 16:9 screen and a
// phone's 20:9, left of centre with the way ahead in view, and the countdown clear of it.
TEST_F(ContentGameplayTest, RideCameraFramesTheBike) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        engine->store().SetInt("userSelectedLevel", 1);
        Load("scene2", 150);  // the countdown's "2": the bike waits on the start
        GameObject* view = Find("RideCamera");
        ASSERT_NE(view, nullptr);
        auto* cam = view->GetComponent<Camera>();
        auto* mc = FindObjectOfType<Motorcycle_Controller>(false);
        ASSERT_TRUE(cam && mc);
        // The start values lie far outside the viewport's 0 to 1, so the first wheel measured
        // replaces them.
        float lo = 1e9f, hi = -1e9f, top = -1e9f, bottom = 1e9f;
        for (Rigidbody* wheel : {mc->frontWheel.get(), mc->rearWheel.get()}) {
            auto* sc = wheel->gameObject()->GetComponent<SphereCollider>();
            // A missing collider gives radius 0 for the moment, so that the ASSERT below reports
            // it and this line does not follow a null pointer.
            float r = sc ? sc->radius() : 0;
            ASSERT_NE(sc, nullptr);
            Vector3 c = wheel->transform()->position();
            // Projects the left and right edge of each wheel. Over both wheels, hi - lo is the
            // bike's width as a share of the screen's width.
            for (float dx : {-r, r}) {
                Vector3 p = cam->WorldToViewportPoint(c + Vector3{dx, 0, 0});
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
            // Viewport y grows upward, so the lowest point of the wheels is the smallest y.
            bottom = std::min(bottom, cam->WorldToViewportPoint(c - Vector3{0, r, 0}).y);
        }
        // A point 0.9 above the body's position is taken as the top of bike and rider.
        top = cam->WorldToViewportPoint(mc->body->transform()->position() + Vector3{0, 0.9f, 0}).y;
        // The limits are shares of the width: on 1280 pixels, 0.115 is about 147 pixels and 0.16
        // about 205.
        EXPECT_GE(hi - lo, 0.115f) << "the bike is too small to read";
        EXPECT_LE(hi - lo, 0.16f) << "the bike hides the way ahead";
        EXPECT_LT(hi, 0.5f) << "the bike stands left of centre, the way ahead to its right";
        EXPECT_GT(bottom, 0.25f) << "the ground under the bike stays above the buttons";
        // the countdown's label stands clear of the bike and rider
        Rect timer = Find("Canvas/TimerText")->GetComponent<RectTransform>()->screenRect();
        // The label's rectangle is in pixels and is divided by the screen size to compare it with
        // viewport values. It is clear when it lies wholly to one side of the wheels or wholly
        // above the rider.
        bool besides = timer.x / float(w) > hi || (timer.x + timer.width) / float(w) < lo;
        EXPECT_TRUE(besides || timer.y / float(h) > top) << "the countdown covers the bike";
        // seen from the side: the lens looks across the course (+z), barely down on it
        Vector3 f = view->transform()->forward();
        // The forward vector has length 1, so z above 0.99 keeps the view within about 8 degrees
        // of straight across the course.
        EXPECT_GT(f.z, 0.99f) << "the view looks along the course or down on it";
    }
    Screen::Reset();
}

// The level time table has a budget for every level, and the perfect times leave the
// markers on the bar.
TEST_F(ContentGameplayTest, StarBudgetsCoverEveryLevel) {
    std::ifstream in(kContent + "/resources/Files/local_level_time.json");
    std::stringstream ss;
    ss << in.rdbuf();
    Value table;
    std::string err;
    ASSERT_TRUE(Value::Parse(ss.str(), table, err)) << err;
    engine->store().SetInt("userSelectedLevel", 1);
    Load("scene2", 2);
    GamePlayDesign* gp = GamePlayDesign::Instance();
    ASSERT_NE(gp, nullptr);
    const std::vector<float>& perfect = gp->_timeBar->levelPerfectTimers;
    ASSERT_EQ(perfect.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        // The table's names and the list of perfect times both count from 0, so the same i picks
        // the same level in each.
        const Value* t = table.find("Level" + std::to_string(i) + "_MaxTime_ForStar");
        ASSERT_TRUE(t && t->isNumber()) << i;
        EXPECT_GT(perfect[size_t(i)], 0) << i;
        // With a budget of 100 s the perfect time must be under 80 s.
        EXPECT_LT(perfect[size_t(i)], t->asNumber() * 0.8)
            << i << ": the third marker would sit at the bar's end";
    }
}

// The game itself, as CI runs it: each level ridden by the autopilot reaches the complete
// panel with at least one star, and unlocks the next level on a fresh store.
TEST_F(ContentGameplayTest, AStoredLevelOutsideOneToNinePlaysTheNearest) {
    struct Case {
        int stored, level;
    };
    // Values just outside and far outside both ends. The highest int also shows up any step that
    // adds to the level before it is brought into range.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{10, 9}, Case{INT32_MAX, 9}}) {
        SCOPED_TRACE(c.stored);
        Log::Clear();
        engine->store().SetInt("userSelectedLevel", c.stored);
        // Both keys get the same value, so the selected level cannot be rescued by a valid
        // unlocked one.
        engine->store().SetInt("UnlockedLevel", c.stored);
        Load("scene2", 20);
        GamePlayDesign* gp = GamePlayDesign::Instance();
        ASSERT_NE(gp, nullptr);
        EXPECT_EQ(gp->selectedLevel, c.level);
        EXPECT_TRUE(Child(gp->LevelsToEnable.get(), c.level - 1)->activeSelf());
        EXPECT_EQ(Faults(), std::vector<std::string>{});
    }
}

// One outcome per run on the shipped level 3, which has water, a course signal and a
// checkpoint. The rider's trigger is handed the level's own colliders.
struct ContentRunOutcomeTest : ContentFixture {
    // Puts the store and the static counters into a known state, loads level 3 and lets the
    // countdown run out, so that a run is under way on return. `gp` is fetched anew because each
    // load brings a new scene. A failed ASSERT leaves only this method.
    void Start() {
        SettingsStore& st = engine->store();
        st.SetInt("userSelectedLevel", 3);
        st.SetInt("UnlockedLevel", 3);
        st.SetInt("coins", 1000);
        st.SetFloat("CurrentEnergy", 100);
        BodyTrigger::Star = 0;
        Motorcycle_Controller::bFlip = Motorcycle_Controller::fFlip = 0;
        Load("scene2", 2);
        gp = GamePlayDesign::Instance();
        ASSERT_NE(gp, nullptr);
        Seconds(6);  // the countdown
        ASSERT_LT(gp->StartTimer, 0);
    }
    // Looked up on each call, since a respawn replaces the rider and a kept pointer would go
    // stale.
    BodyTrigger* Body() { return FindObjectOfType<BodyTrigger>(); }
    Collider* InLevel(const std::string& tag) {
        // Level 3 is child 2, as the children count from 0.
        GameObject* level = Child(gp->LevelsToEnable.get(), 2);
        std::vector<GameObject*> stack{level};
        while (!stack.empty()) {
            GameObject* go = stack.back();
            stack.pop_back();
            // An object with the tag but no collider is passed over and the search goes on below
            // it.
            if (go->tag() == tag)
                if (Collider* c = go->GetComponent<Collider>()) return c;
            for (Transform* t : go->transform()->children()) stack.push_back(t->gameObject());
        }
        // Records the failure without ending the test, so the caller goes on with nullptr.
        ADD_FAILURE() << "level 3 has no collider tagged " << tag;
        return nullptr;
    }
    // Steps 60 frames for a second and drops a part frame: 0.5 gives 30 steps.
    void Seconds(double s) {
        for (int i = 0; i < int(s * 60); ++i) engine->Step();
    }
    // What a run pays into and counts in the store.
    std::vector<double> Progress() {
        // The tests pick values by position: 0 is coins, 1 the unlocked level, 4 the time spent
        // and 6 the reward. The reward's default of -1 tells "never written" from a reward of 0.
        // With doubles throughout, one vector comparison covers ints and floats.
        SettingsStore& st = engine->store();
        return {double(st.GetInt("coins", 0)),
                double(st.GetInt("UnlockedLevel", 0)),
                double(st.GetInt("BackFlips", 0)),
                double(st.GetInt("FrontFlips", 0)),
                double(st.GetFloat("TimeSpent", 0)),
                double(st.GetInt("TotalStarsEarned", 0)),
                double(st.GetInt("totalRewardInLevel", -1))};
    }
    GamePlayDesign* gp = nullptr;
};

TEST_F(ContentRunOutcomeTest, AfterAFallIntoWaterTheFinishPaysNothing) {
    for (bool signalPassed : {false, true}) {  // the fail panel, or the retry panel
        SCOPED_TRACE(signalPassed ? "after the signal" : "before the signal");
        // Start() does not set this flag back, so a checkpoint state left by the first pass would
        // reach the second.
        GamePlayDesign::isCheckPointCollected = false;
        Start();
        // The handler is called directly with the level's collider, so the rider need not be moved
        // there and no physics contact is involved.
        if (signalPassed) Body()->OnTriggerEnter(InLevel("signal"));
        // Taken before the fall, so the comparison at the end covers the fall as well as the
        // finish.
        std::vector<double> before = Progress();
        Body()->OnTriggerEnter(InLevel("water"));
        Seconds(0.5);
        EXPECT_TRUE((signalPassed ? gp->LevelRetryPanel : gp->LevelFailPanel)->activeSelf());
        // Out of the water and on to the line, with flips on the way.
        Motorcycle_Controller::bFlip = 2;
        Motorcycle_Controller::fFlip = 1;
        Body()->OnTriggerEnter(InLevel("star1"));
        Body()->OnTriggerEnter(InLevel("Finish"));
        // Long enough for a payout to show: the checkpoint test below waits the same 3 s for one
        // that does come.
        Seconds(3);
        EXPECT_EQ(Progress(), before) << "coins, unlock, statistics, reward";
        EXPECT_FALSE(BodyTrigger::finish);
        EXPECT_FALSE(gp->LevelCompletePanel->activeSelf());
        EXPECT_TRUE(Motorcycle_Controller::isControllable);
    }
}

TEST_F(ContentRunOutcomeTest, ARespawnAtTheCheckpointAfterACrashIsANewRunThatTheFinishPays) {
    Start();
    auto* point = FindObjectOfType<Checkpoint>();
    ASSERT_NE(point, nullptr);
    // A bare object with the Player tag and a collider is enough to take the checkpoint; the bike
    // need not ride there.
    GameObject* toucher = GameObject::Create("PlayerPart");
    toucher->set_tag("Player");
    point->OnTriggerEnter(toucher->AddComponent<BoxCollider>());
    ASSERT_EQ(Checkpoint::lastPoint.get(), point);

    GameObject* rock = GameObject::Create("Rock");
    // A Ref, so that it can be asked after the respawn whether the wreck still exists.
    Ref<BodyTrigger> wreck = Body();
    // Read before the crash, to compare with the time that the failed run adds to the store.
    const float crashedAt = GamePlayDesignState::timeS;
    wreck->OnTriggerEnter(rock->AddComponent<BoxCollider>());
    Seconds(2);
    ASSERT_TRUE(gp->LevelFailPanel->activeSelf());
    ASSERT_TRUE(Motorcycle_Controller::crashed);
    // Start() stored 100, so the crash cost 10.
    EXPECT_FLOAT_EQ(engine->store().GetFloat("CurrentEnergy", 0), 90);
    std::vector<double> failed = Progress();
    EXPECT_EQ(failed[6], -1) << "the crash paid nothing";
    EXPECT_FLOAT_EQ(float(failed[4]), crashedAt) << "the failed run counted its time";

    // One press of the respawn key: down for a single frame, then up.
    Input::InjectKey(KeyCode::C, true);
    engine->Step();
    Input::InjectKey(KeyCode::C, false);
    Seconds(0.1);
    ASSERT_FALSE(wreck) << "the wreck is gone";
    ASSERT_NE(Body(), nullptr);
    EXPECT_FALSE(gp->LevelFailPanel->activeSelf()) << "a new run: the fail panel closes";
    EXPECT_EQ(GamePlayDesignState::runOutcome, RunOutcome::None);
    // As long as the fail panel was given to appear after the crash, so a late opening left over
    // from the failed run would be caught.
    Seconds(2);
    EXPECT_FALSE(gp->LevelFailPanel->activeSelf()) << "and stays closed";

    BodyTrigger* fresh = Body();  // the victory rider takes its place at the finish
    fresh->OnTriggerEnter(InLevel("Finish"));
    Seconds(3);
    std::vector<double> paid = Progress();
    // Compared with the coins after the failure, so only what this finish paid counts.
    EXPECT_EQ(paid[0], failed[0] + fresh->total);
    EXPECT_GE(fresh->total, 150);
    EXPECT_EQ(paid[1], 4) << "level 4 unlocked";
    EXPECT_GT(GamePlayDesignState::timeS, crashedAt);
    // The run's clock goes on from the crash, yet the stored total equals it, so the first part
    // was not added twice. With a crash at 8 s and a finish at 12 s, the second run adds 4 and the
    // total is 12, not 20.
    EXPECT_FLOAT_EQ(float(paid[4]), GamePlayDesignState::timeS) << "the new run added only its own time";
    EXPECT_TRUE(gp->LevelCompletePanel->activeSelf());
    fresh->OnTriggerEnter(InLevel("Finish"));
    EXPECT_EQ(Progress(), paid) << "the line crossed again pays nothing more";
    EXPECT_FLOAT_EQ(engine->store().GetFloat("CurrentEnergy", 0), 90) << "the failed run was charged once";
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// Runs the game's own binary as a separate process for each level, so no static or stored value
// passes from one ride to the next. The state it dumps as JSON is all the test sees of the run.
TEST(ContentLevelsTest, TheAutopilotFinishesEveryLevelWithAStar) {
    TempDir dir;
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // A data folder for each level gives each ride an empty store, which the check on
        // UnlockedLevel relies on.
        std::string data = dir.file("data" + std::to_string(n)),
                    dump = dir.file("dump" + std::to_string(n) + ".json");
        // The null and dummy audio drivers let the game run on a machine without a sound device.
        // The output goes to a file in the temporary folder, which is removed with the rest.
        std::string cmd = std::string("ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ") + SL_BINARY +
                          " --headless --quiet --autopilot --level " + std::to_string(n) + " --data " + data +
                          " --dump-state " + dump + " > " + dir.file("out" + std::to_string(n)) + " 2>&1";
        // A crash or a non-zero exit stops the test here, before it reads a dump that may not
        // exist.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(dump);
        std::stringstream ss;
        ss << in.rdbuf();
        Value d;
        std::string err;
        ASSERT_TRUE(Value::Parse(ss.str(), d, err)) << err;
        const Value* panel =
            d.find("objects") ? d.find("objects")->find("Canvas/LevelCompletePanel") : nullptr;
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->find("activeInHierarchy")->asBool());
        const Value& prefs = *d.find("prefs");
        // Stars are stored from 0, so level 3's are under "star2".
        const Value* stars = prefs.find("star" + std::to_string(n - 1));
        ASSERT_NE(stars, nullptr);
        EXPECT_GE(stars->find("value")->asNumber(), 1);
        // 2 for each of the nine levels: the store starts fresh, so one finish opens one more
        // level after the first, whichever level was ridden.
        EXPECT_EQ(prefs.find("UnlockedLevel")->find("value")->asNumber(), 2);
    }
}

}  // namespace
}  // namespace sl::test
