// The window's conventions, from the SDL events a desktop sends (pushed here into a real window
// on SDL's offscreen driver, no display needed): F11 and Alt+Enter toggle full screen, and
// Alt+Enter is no Enter for the game; losing the focus tells Application; a minimised window
// silences the sound until it is restored.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/StandardSystems.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"

namespace sl {
namespace {

struct WindowEventsTest : ::testing::Test {
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's GL driver leaves allocations behind when SDL unloads it, which LeakSanitizer
        // reports without a stack to suppress by: the window's events are tested in the
        // plain build.
        GTEST_SKIP() << "no windows under AddressSanitizer";
#endif
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::SetEcho(false);
        AddStandardSystems(engine);
        std::string err;
        auto r = RenderSystem::Create(RenderOptions{}, err);
        if (!r) GTEST_SKIP() << "no window here: " << err;
        render = r.get();
        engine.AddSystem(std::move(r));
        engine.Step();
    }
    void TearDown() override {
        Log::SetEcho(true);
    }

    void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
        engine.Step();
    }
    void Key(SDL_Keycode sym, Uint16 mod, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    Engine engine;
    RenderSystem* render = nullptr;
};

TEST_F(WindowEventsTest, FocusAndMinimiseReachTheGameAndTheSound) {
    EXPECT_TRUE(Application::isFocused());
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(Application::isFocused());
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(Application::isFocused());

    AudioSystem* audio = engine.GetSystem<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(audio->silenced());
    Window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(audio->silenced());
}

TEST_F(WindowEventsTest, F11AndAltEnterToggleFullScreen) {
    bool was = render->fullscreen();
    Key(SDLK_RETURN, KMOD_LALT, true);
    engine.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return)) << "Alt+Enter is not an Enter for the game";
    Key(SDLK_RETURN, KMOD_LALT, false);
    engine.Step();
    EXPECT_NE(render->fullscreen(), was);
    Key(SDLK_F11, KMOD_NONE, true);
    Key(SDLK_F11, KMOD_NONE, false);
    engine.Step();
    EXPECT_EQ(render->fullscreen(), was);
    Key(SDLK_RETURN, KMOD_NONE, true);
    engine.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return)) << "a plain Enter still is";
    EXPECT_EQ(render->fullscreen(), was);
}

}  // namespace
}  // namespace sl
