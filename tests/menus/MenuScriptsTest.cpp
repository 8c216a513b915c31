/*
 * Runs the menu's small scripts on a fixture scene and checks what shows, which scene is active
 * and what was logged. The base fixture supplies input, UI and a content folder of its own, so a
 * load of "scene2" or "MainMenu" really switches the scene. Objects are found by path, switched on
 * or called by hand, and the engine is then stepped to just before and just after the moment a
 * script should act.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "menus/GarageDisplay.h"
#include "menus/MenusTestSupport.h"
#include "menus/SceneLoading.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Handheld.h"

namespace sl {
namespace {

struct MenusScriptsTest : test::MenusFixture {
    MenusScriptsTest() {
        std::string err;
        // EXPECT and not ASSERT, since googletest's fatal assertions return from the function and
        // so do not compile in a constructor.
        EXPECT_TRUE(engine.scenes().LoadNow(test::FixturePath("menus/scripts.json"), &err)) << err;
        Splash()->CancelInvoke();  // started by hand in the splash test
    }
    // "Fill" carries the same component type, so Fill() goes by object path while this one takes
    // what a search by type finds.
    LoadLevel_splashScript* Splash() { return FindObjectOfType<LoadLevel_splashScript>(); }
    LoadLevel_splashScript* Fill() { return Obj("Fill")->GetComponent<LoadLevel_splashScript>(); }
    float Bar() { return Obj("Canvas/Bar")->GetComponent<Slider>()->value(); }
    std::string SceneName() { return SceneManager::GetActiveScene().name; }
};

TEST_F(MenusScriptsTest, SplashWaitsNineSecondsThenLoadsTheGameplayScene) {
    Obj("Fill")->SetActive(false);
    Splash()->Start();
    // The two steps bracket the nine second wait: 8.9 s is short of it, 8.9 + 0.2 = 9.1 s is past
    // it.
    engine.StepSeconds(8.9);
    EXPECT_EQ(SceneName(), "scripts");
    Log::Clear();
    engine.StepSeconds(0.2);
    // The slider follows the load; the scene switch ends the screen.
    engine.StepFrames(4);
    EXPECT_EQ(SceneName(), "scene2");
    // The true takes in inactive objects, so the switched off Fill must be gone with its scene
    // too.
    EXPECT_EQ(FindObjectOfType<LoadLevel_splashScript>(true), nullptr);
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(MenusScriptsTest, TimedFillLoadsNothingWhateverTheLevelNumber) {
    // Fine frames, so the 0.03 s waits are not rounded up to whole 1/60 s frames.
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.001) engine.Step(0.001);
    };
    for (int level : {1, 7}) {
        Obj("Fill")->SetActive(true);
        EXPECT_FLOAT_EQ(Bar(), 0.0f) << level;  // enabling resets the bar
        Time::timeScale = 0.5f;
        Fill()->pass_loading_level(level);
        run(2.0);  // one second of scaled time
        EXPECT_NEAR(Bar(), 0.34f, 0.02f) << level;
        // The waits count scaled time: 2.0 + 3.8 s at half speed is 2.9 s, just short of about a
        // hundred steps of 0.03 s. The 0.4 s that follow bring it to 3.1 s, past the end.
        run(3.8);
        EXPECT_TRUE(Obj("Fill")->activeSelf()) << level;
        run(0.4);
        EXPECT_FALSE(Obj("Fill")->activeSelf()) << level;
        EXPECT_GE(Fill()->load_val, 1.0f) << level;
        // The end of the fill puts the time scale back from the 0.5 set above.
        EXPECT_EQ(Time::timeScale, 1.0f) << level;
        EXPECT_EQ(SceneName(), "scripts") << level;
    }
}

TEST_F(MenusScriptsTest, WayBackToTheMenuFillsInAHundredAndOneFrames) {
    Fill()->loading_menu_corotine();
    engine.StepFrames(100);
    // The bar gains a hundredth a frame, so after 100 frames it is full with the old scene still
    // in place; the load comes after that.
    EXPECT_EQ(SceneName(), "scripts");
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
    engine.StepFrames(2);
    EXPECT_EQ(SceneName(), "MainMenu");
}

TEST_F(MenusScriptsTest, TimedOpenerLogsEachFrameAndOpensTheGameplayAfterFourSeconds) {
    Obj("Tester")->SetActive(true);
    engine.StepSeconds(3.9);
    int tests = 0;
    for (auto& l : Log::Lines()) tests += l == "Test";
    // 3.9 s at 60 frames a second is 234 frames; 230 leaves a little slack.
    EXPECT_GE(tests, 230);
    EXPECT_FALSE(Log::Contains("PreLoad"));
    engine.StepSeconds(0.2);
    EXPECT_TRUE(Log::Contains("PreLoad"));
    EXPECT_TRUE(Log::Contains("PostLoad"));
    EXPECT_EQ(SceneName(), "scene2");
}

TEST_F(MenusScriptsTest, IntroMovieEndsOnATapAndOpensTheGameplay) {
    Obj("Intro")->SetActive(true);
    engine.StepSeconds(0.5);
    ASSERT_TRUE(Handheld::isPlayingMovie());
    EXPECT_EQ(Handheld::movie().path, "splash-4.mp4");
    EXPECT_EQ(Handheld::movie().mode, FullScreenMovieControlMode::CancelOnInput);
    // Ends the movie directly instead of sending a tap; the mode checked above is what lets input
    // end it.
    Handheld::EndMovie();
    engine.StepFrames(2);
    EXPECT_EQ(SceneName(), "scene2");
}

TEST_F(MenusScriptsTest, TurntableSpinsAndFollowsADrag) {
    auto* spin = Obj("Turntable")->GetComponent<ObjectRotate>();
    engine.StepSeconds(1.0);
    // At 30 degrees a second, one second gives 30. With the speed turned to -30, two more seconds
    // give 30 - 60 = -30, read back as 330.
    EXPECT_NEAR(Obj("Turntable")->transform()->eulerAngles().y, 30.0f, 0.6f);
    spin->rotateRight();
    engine.StepSeconds(2.0);
    EXPECT_NEAR(Obj("Turntable")->transform()->eulerAngles().y, 330.0f, 1.0f);
    spin->rotateLeft();  // nothing
    EXPECT_FLOAT_EQ(spin->speed, -30.0f);
    // A drag jumps to the drag angle: moving right turns it the other way.
    Input::InjectTouch(0, {600, 300}, true);
    engine.Step();
    Input::InjectTouch(0, {640, 300}, true);
    engine.Step();
    EXPECT_LT(spin->x, 0.0f);
    // eulerAngles reads from 0 to 360 while x is negative here: an x of -20 is compared as 340.
    EXPECT_NEAR(Obj("Turntable")->transform()->eulerAngles().y, std::fmod(spin->x + 360.0f, 360.0f), 0.5f);
}

TEST_F(MenusScriptsTest, ArrowKeysStepThroughTheBikesWithWrap) {
    auto* sw = Obj("Switcher")->GetComponent<GUIManager>();
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s += Obj("Bikes/B" + std::to_string(i))->activeSelf() ? '1' : '0';
        return s;
    };
    engine.Step();
    EXPECT_EQ(shown(), "100");
    // One frame down and one frame up, so that two presses of the same key in a row count as two.
    auto key = [&](KeyCode k) {
        Input::InjectKey(k, true);
        engine.Step();
        Input::InjectKey(k, false);
        engine.Step();
    };
    // From bike 0, left wraps to 2; the first right wraps back to 0 and the second lands on 1.
    key(KeyCode::LeftArrow);
    EXPECT_EQ(shown(), "001");
    key(KeyCode::RightArrow);
    key(KeyCode::RightArrow);
    EXPECT_EQ(shown(), "010");
    EXPECT_EQ(sw->curBikeNo(), 1);
}

TEST_F(MenusScriptsTest, DoubleCoinsButtonIsReArmedEachTimeItIsShown) {
    Obj("CoinsButton")->SetActive(true);
    GameObject* d = Obj("Canvas/Double");
    EXPECT_TRUE(d->GetComponent<Image>()->enabled());
    EXPECT_TRUE(d->GetComponent<Button>()->enabled());
    // Both the component and its object are switched off, so the next showing of CoinsButton has
    // to restore the two.
    d->GetComponent<Button>()->set_enabled(false);
    d->SetActive(false);
    Obj("CoinsButton")->SetActive(false);
    Obj("CoinsButton")->SetActive(true);
    EXPECT_TRUE(d->activeSelf());
    EXPECT_TRUE(d->GetComponent<Button>()->enabled());
}

TEST_F(MenusScriptsTest, PageDotFollowsTheMarkersVisibility) {
    engine.StepFrames(2);
    EXPECT_TRUE(Shown("Dot"));
    Obj("Marker")->transform()->set_position({0, 0, -50});  // behind the camera
    engine.Step();
    EXPECT_FALSE(Shown("Dot"));
}

}  // namespace
}  // namespace sl
