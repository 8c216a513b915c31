// The touch layout screen in the menu scene, played by scenario scripts: a drag moves a ride
// button and a drag on its handle scales it, both read back from the store; a drag past the
// screen's edge stops at the safe area's edge; mirror and reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "TestSupport.h"
#include "components.h"
#include "gameplay/GamePlayDesign.h"
#include "menus/MainMenu.h"
#include "platform/StandardSystems.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/Scenario.h"
#include "platform/render/Screen.h"
#include "platform/store/SettingsStore.h"
#include "ride/RideButtons.h"
#include "state/Accessibility.h"

namespace sl {
namespace {

namespace touch = access::touch;

struct TouchLayoutTest : test::EngineFixture {
    void SetUp() override {
        RegisterGameComponents();
        std::string err, layers = engine.contentDir() + "/layers.json";
        if (std::filesystem::exists(layers)) {
            ASSERT_TRUE(Layers::LoadFile(layers, err)) << err;
        }
        AddStandardSystems(engine);
        Input::Reset();
        GamePlayDesign::LevelPanel = GamePlayDesign::isLevelComplete = false;
        PlayerPrefs::SetInt("ConsentAccepted", 1);
        ASSERT_TRUE(engine.scenes().LoadNow("MainMenu", &err)) << err;
        Play("0.3 tap setting\n0.8 tap TouchLayout\n");
        ASSERT_TRUE(GameObject::Find("Canvas/TouchLayoutPanel")->activeInHierarchy());
    }
    void TearDown() override { Screen::Reset(); }

    // Plays a scenario to its end and a few frames more.
    void Play(const std::string& text) {
        Scenario script;
        std::string err;
        ASSERT_TRUE(script.Parse(text, "layout.txt", err)) << err;
        double start = Time::unscaledTimeAsDouble;
        while (!script.Finished() || Time::unscaledTimeAsDouble - start < 0.3) {
            ASSERT_TRUE(script.RunDue(Time::unscaledTimeAsDouble - start));
            engine.Step();
        }
    }
    // A finger put down at `from` and drawn to `to` in a few steps, then lifted.
    void Drag(Vector2 from, Vector2 to) {
        std::string s;
        for (int k = 0; k <= 4; ++k) {
            Vector2 p = from + (to - from) * (float(k) / 4);
            char line[80];
            std::snprintf(line, sizeof line, "%.2f touch %.1f %.1f\n", 0.05 * k, double(p.x), double(p.y));
            s += line;
        }
        Play(s + "0.3 untouch\n");
    }
    static RectTransform& Button(const char* name) {
        GameObject* go = GameObject::Find("Canvas/TouchLayoutPanel/Buttons/" + std::string(name));
        EXPECT_NE(go, nullptr) << name;
        return *go->GetComponent<RectTransform>();
    }
    static touch::Place Stored(const char* name) {
        touch::Place p;
        EXPECT_TRUE(touch::Read(name, p)) << name << " has no stored place";
        return p;
    }
};

TEST_F(TouchLayoutTest, DragsMoveAndScaleAButtonAndStopAtTheSafeArea) {
    RectTransform& throttle = Button("throttle");
    Vector2 was = throttle.screenCenter();
    Drag(was, was + Vector2(-200, 150));
    touch::Place p = Stored("throttle");
    EXPECT_NEAR(throttle.screenCenter().x, was.x - 200, 1.0f);
    EXPECT_NEAR(throttle.screenCenter().y, was.y + 150, 1.0f);
    touch::Place now = ridebuttons::PlaceOf(throttle);
    EXPECT_NEAR(p.x, now.x, 1e-4f);
    EXPECT_NEAR(p.y, now.y, 1e-4f);
    EXPECT_FLOAT_EQ(p.size, 1.0f);

    // the handle sits at the selected button's top right corner: pulled outward, it grows it
    RectTransform& handle =
        *GameObject::Find("Canvas/TouchLayoutPanel/Buttons/Handle")->GetComponent<RectTransform>();
    ASSERT_TRUE(handle.gameObject()->activeInHierarchy());
    Vector2 grip = handle.screenCenter(), c = throttle.screenCenter();
    Drag(grip, c + (grip - c) * 1.3f);
    EXPECT_NEAR(Stored("throttle").size, 1.3f, 0.02f);
    EXPECT_NEAR(throttle.screenRect().width, 1.3f * 230 * 720 / 1080.0f, 2.0f);

    // dragged far past the bottom left corner, the lean button stops with its edges on the screen's
    Screen::SetSafeInsets({});
    RectTransform& lean = Button("left");
    Drag(lean.screenCenter(), {-400, -300});
    Rect r = lean.screenRect();
    EXPECT_NEAR(r.x, 0, 1.0f);
    EXPECT_NEAR(r.y, 0, 1.0f);
    touch::Place q = Stored("left");
    EXPECT_GT(q.x, 0);
    EXPECT_GT(q.y, 0);

    // the same drag on a phone with a notch on the left stops at the notch
    Screen::SetSize(2400, 1080);
    Screen::SetSafeInsets({96, 0, 60, 0});
    engine.StepFrames(2);
    Drag(lean.screenCenter(), {-400, 500});
    EXPECT_NEAR(lean.screenRect().x, 96, 1.0f);
    Drag(Button("throttle").screenCenter(), {3000, 500});
    EXPECT_NEAR(Button("throttle").screenRect().max().x, 2400 - 60, 1.0f);
}

TEST_F(TouchLayoutTest, MirrorSwapsTheSidesAndResetForgetsEverything) {
    std::map<std::string, touch::Place> before;
    std::map<std::string, Vector2> authored;
    for (const char* b : touch::kButtons) {
        before[b] = ridebuttons::PlaceOf(Button(b));
        authored[b] = Button(b).screenCenter();
    }
    Play("0.1 tap Mirror\n");
    EXPECT_EQ(PlayerPrefs::GetInt(touch::kMirror), 1);
    for (const char* b : touch::kButtons) {
        SCOPED_TRACE(b);
        // the lean pair keeps lean back on the left of lean forward
        std::string from = std::string(b) == "left" ? "right" : std::string(b) == "right" ? "left" : b;
        touch::Place p = Stored(b);
        EXPECT_NEAR(p.x, 1 - before[from].x, 1e-3f);
        EXPECT_NEAR(p.y, before[from].y, 1e-3f);
    }
    EXPECT_GT(Button("throttle").screenCenter().x, 0);
    EXPECT_LT(Button("throttle").screenCenter().x, Button("brake").screenCenter().x)
        << "the throttle is under the left thumb, the brake beside it";
    EXPECT_LT(Button("left").screenCenter().x, Button("right").screenCenter().x);

    Play("0.1 tap Reset\n");
    for (const char* b : touch::kButtons) {
        SCOPED_TRACE(b);
        touch::Place p;
        EXPECT_FALSE(touch::Read(b, p));
        EXPECT_FALSE(PlayerPrefs::HasKey(touch::KeySize(b)));
        EXPECT_NEAR((Button(b).screenCenter() - authored[b]).magnitude(), 0, 0.5f);
    }
    EXPECT_FALSE(PlayerPrefs::HasKey(touch::kMirror));

    // the bigger and smaller steps, on the button last touched, stay in range
    Drag(Button("JumpButton").screenCenter(), Button("JumpButton").screenCenter());
    for (int k = 0; k < 12; ++k) Play("0.05 tap Bigger\n");
    EXPECT_FLOAT_EQ(Stored("JumpButton").size, touch::kMaxSize);
    Play("0.05 tap Smaller\n");
    EXPECT_NEAR(Stored("JumpButton").size, touch::kMaxSize - 0.1f, 1e-4f);

    // the back key leaves the layout screen for the settings
    GameObject* panel = GameObject::Find("Canvas/TouchLayoutPanel");
    Play("0.05 key escape\n");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(GameObject::Find("Canvas/settingPanel")->activeSelf());
}

}  // namespace
}  // namespace sl
