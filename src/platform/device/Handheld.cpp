/*
 * Drives vibration and a movie playback call that really shows a timed title card. One file-level
 * record describes the current movie, and a persistent scene object carries the component that
 * advances it each frame. Starting a movie finishes the previous one first. A tap, the time limit
 * and a replacement all end it through one function, which clears the playing flag before it
 * destroys the object; destroying the object from elsewhere ends the movie as well.
 */
#include "platform/device/Handheld.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Value.h"
#include "platform/device/Application.h"
#include "platform/device/DeviceObjects.h"
#include "platform/input/Input.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"
#endif

namespace sl {

namespace {

int g_vibrations = 0;
MovieCardState g_movie;
Ref<GameObject> g_movieObject;

bool Headless() {
    Engine* e = Engine::Current();
    return !e || e->options().headless;
}

// Returns at once when SDL's controller subsystem was not started, since there are then no pads to
// ask.
void Rumble() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // The clamp comes before the unsigned use: a setting of -1 would otherwise become a huge
    // duration, and 8000 is cut to 5000.
    auto ms = Uint32(std::clamp(Application::settings().vibrationMilliseconds, 0, 5000));
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // Only controllers the input layer has opened; opening one here would steal it.
        if (SDL_GameController* gc = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
            SDL_GameControllerRumble(gc, 0xC000, 0xC000, ms);
    }
}

void FinishMovie(const char* how) {
    // Makes a second ending harmless, so each movie logs one end.
    if (!g_movie.playing) return;
    g_movie.playing = false;
    Log::Infof("Handheld.PlayFullScreenMovie {}: ended ({})", g_movie.path, how);
    if (GameObject* go = g_movieObject.get()) Object::Destroy(go);
    // With the reference cleared, a later OnDestroy of the old card no longer matches and leaves a
    // newer movie alone.
    g_movieObject = nullptr;
}

bool Tapped() {
    if (Input::GetMouseButtonDown(0) || Input::GetKeyDown(KeyCode::Escape) ||
        Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return))
        return true;
    for (int i = 0; i < Input::touchCount(); ++i)
        if (Input::GetTouch(i).phase == TouchPhase::Began) return true;
    return false;
}

}  // namespace

void Handheld::Vibrate() {
    ++g_vibrations;
    Log::Info("Handheld.Vibrate");
    if (!Headless()) Rumble();
#ifdef __EMSCRIPTEN__
    if (!Headless()) web::Vibrate(std::clamp(Application::settings().vibrationMilliseconds, 0, 5000));
#endif
}

int Handheld::vibrationCount() {
    return g_vibrations;
}

bool Handheld::PlayFullScreenMovie(const std::string& path, Color bgColor,
                                   FullScreenMovieControlMode controlMode, FullScreenMovieScalingMode) {
    // Must precede the overwrite below, because the log line for the old movie reads its path.
    FinishMovie("replaced");
    g_movie = MovieCardState{};
    g_movie.path = path;
    g_movie.title = Application::productName();
    g_movie.background = bgColor;
    g_movie.mode = controlMode;
    g_movie.length = std::max(0.0f, Application::settings().movieSeconds);
    g_movie.playing = true;
    Log::Infof("Handheld.PlayFullScreenMovie {}: a title card for {} s", path, g_movie.length);
    if (g_movie.length <= 0) {
        FinishMovie("no length");
        return true;
    }
    GameObject* go = GameObject::Create("FullScreenMovie");
    SceneManager::DontDestroyOnLoad(go);
    // Set before the component is added: MovieCard compares this reference with its own object to
    // know that it is the current card.
    g_movieObject = go;
    go->AddComponent<MovieCard>();
    return true;
}

bool Handheld::isPlayingMovie() {
    return g_movie.playing;
}

const MovieCardState& Handheld::movie() {
    return g_movie;
}

void Handheld::EndMovie() {
    FinishMovie("tap");
}

void MovieCard::Update() {
    if (!g_movie.playing || g_movieObject.get() != gameObject()) return;
    if (g_movie.mode != FullScreenMovieControlMode::Hidden && Tapped()) {
        FinishMovie("tap");
        return;
    }
    g_movie.elapsed += Time::unscaledDeltaTime;
    // The tolerance lets a sum that rounding left at 0.9999999 of 1 end on this frame, not the
    // next.
    if (g_movie.elapsed + 1e-6f >= g_movie.length) FinishMovie("its length");
}

void MovieCard::OnDestroy() {
    // The engine going away mid-movie (or the object destroyed by hand) ends it.
    if (g_movieObject.get() == gameObject()) {
        // Clears the flag directly, as FinishMovie would destroy an object that is already going
        // away.
        g_movie.playing = false;
        g_movieObject = nullptr;
    }
}

void MovieCard::DumpState(Value& out) const {
    out["movie"] = g_movie.path;
    out["title"] = g_movie.title;
    out["playing"] = g_movie.playing;
}

}  // namespace sl
