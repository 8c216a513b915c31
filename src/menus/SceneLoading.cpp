/*
 * Runs the timed transitions between the menu and the gameplay scene, mostly as coroutines that
 * advance once a frame or once per short wait. One of the bars follows a real asynchronous load,
 * while the other two are counters, of which one opens the menu when it is full. SplashVideo and
 * TestScript open the gameplay scene by index, after a movie and after a fixed delay.
 */
#include "menus/SceneLoading.h"

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/Handheld.h"
#include "platform/script/Registry.h"

namespace sl {

namespace {
const char* const kMenuScene = "MainMenu";
const char* const kGameplayScene = "scene2";
constexpr int kGameplayIndex = 1;
constexpr float kSplashAdDelay = 6.0f;
constexpr float kSplashLoadDelay = 9.0f;
constexpr float kFillWait = 0.03f;
}  // namespace

void LoadLevel_splashScript::OnEnable() {
    // Needed on each showing: load_level_number leaves load_val at 1 or more and only deactivates
    // the object, so without this the next fill would end at once.
    load_val = 0;
    if (Slider* s = slider.get()) s->set_value(0);
}

void LoadLevel_splashScript::Start() {
    if (!is_splash) return;
    // Invoke takes method names as strings, so these two must stay in step with the names
    // registered in Describe. Loading begins 9 seconds after the start, 3 seconds after show_ad.
    Invoke("show_ad", kSplashAdDelay);
    Invoke("start_loading", kSplashLoadDelay);
}

void LoadLevel_splashScript::show_ad() {}

void LoadLevel_splashScript::hide_ads() {}

void LoadLevel_splashScript::start_loading() {
    StartCoroutine(load_level());
}

// The level number is ignored, as this only starts the cosmetic fill. The step is set again here,
// so a value given by the scene file does not apply.
void LoadLevel_splashScript::pass_loading_level(int) {
    load_started_value = 0.01f;
    StartCoroutine(load_level_number());
}

void LoadLevel_splashScript::loading_menu_corotine() {
    StartCoroutine(load_menu_level());
}

Routine LoadLevel_splashScript::load_level() {
    asyncOpr = SceneManager::LoadSceneAsync(kGameplayScene);
    for (;;) {
        if (asyncOpr->isDone) {
            // Time runs at normal speed again before this object goes, so a pause in force when
            // loading began does not carry over into gameplay.
            Time::timeScale = 1;
            Object::Destroy(gameObject());
            co_return;
        }
        if (Slider* s = slider.get()) s->set_value(asyncOpr->progress);
        co_await NextFrame();
    }
}

// A progress bar for the look of it: it loads nothing.
Routine LoadLevel_splashScript::load_level_number() {
    for (;;) {
        // Tested before the step, so the full bar stays up for one more wait. At 0.01 per 0.03
        // seconds the fill takes roughly 3 seconds.
        if (load_val >= 1) {
            Time::timeScale = 1;
            gameObject()->SetActive(false);
            co_return;
        }
        load_val += load_started_value;
        if (Slider* s = slider.get()) s->set_value(load_val);
        co_await Wait(kFillWait);
    }
}

Routine LoadLevel_splashScript::load_menu_level() {
    float i = 0;
    for (;;) {
        // The step is per frame, not per second: about 100 frames pass before the menu opens, so
        // the wait is shorter at a higher frame rate.
        i += 0.01f;
        slider->set_value(i);
        co_await NextFrame();
        if (i > 1) {
            SceneManager::LoadScene(kMenuScene);
            gameObject()->SetActive(false);
            co_return;
        }
    }
}

void LoadLevel_splashScript::Describe(TypeBuilder<LoadLevel_splashScript>& t) {
    using L = LoadLevel_splashScript;
    t.field("slider", &L::slider)
        .field("is_splash", &L::is_splash)
        .field("load_val", &L::load_val)
        .field("load_started_value", &L::load_started_value);
    t.method("show_ad", &L::show_ad)
        .method("hide_ads", &L::hide_ads)
        .method("start_loading", &L::start_loading)
        .method("pass_loading_level", &L::pass_loading_level)
        .method("loading_menu_corotine", &L::loading_menu_corotine);
}

void SplashVideo::Start() {
    StartCoroutine(PlayThenOpen());
}

Routine SplashVideo::PlayThenOpen() {
    Handheld::PlayFullScreenMovie(kMovie, Color::black(), FullScreenMovieControlMode::CancelOnInput);
    // Holds the coroutine until the movie ends or input cancels it; opening the scene without this
    // wait would cut the movie off.
    co_await WaitWhile([] { return Handheld::isPlayingMovie(); });
    SceneManager::LoadScene(kGameplayIndex);
}

void TestScript::Start() {
    Invoke("NewMethod", 4.0f);
}

void TestScript::Update() {
    Debug::Log("Test");
}

void TestScript::NewMethod() {
    Debug::Log("PreLoad");
    SceneManager::LoadScene(kGameplayIndex);
    Debug::Log("PostLoad");
}

void TestScript::Describe(TypeBuilder<TestScript>& t) {
    t.method("NewMethod", &TestScript::NewMethod);
}

}  // namespace sl
