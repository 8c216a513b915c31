#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/StateDump.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace sl::web {

namespace {

// clang-format off
EM_JS(void, JsStoreChanged, (), { Module.stuntlane.storeChanged(); });
EM_JS(int, JsTakeBackPresses, (), {
    var n = Module.stuntlane.backPresses;
    Module.stuntlane.backPresses = 0;
    return n;
});
EM_JS(int, JsMotion, (float* out), {
    var m = Module.stuntlane.motion;
    if (!m) return 0;
    HEAPF32[out >> 2] = m[0];
    HEAPF32[(out >> 2) + 1] = m[1];
    HEAPF32[(out >> 2) + 2] = m[2];
    return 1;
});
EM_JS(void, JsFitCanvas, (), { Module.stuntlane.fitCanvas(); });
EM_JS(void, JsSafeInsets, (int* out), {
    var s = Module.stuntlane.safeInsets();
    for (var i = 0; i < 4; i++) HEAP32[(out >> 2) + i] = s[i];
});
EM_JS(int, JsOpenLink, (const char* url), { return Module.stuntlane.openLink(UTF8ToString(url)) ? 1 : 0; });
EM_JS(void, JsVibrate, (int ms), { Module.stuntlane.vibrate(ms); });
EM_JS(void, JsSetPaced, (int idle), { Module.stuntlane.idle = !!idle; });
EM_JS(void, JsDownloadText, (const char* name, const char* text), {
    Module.stuntlane.downloadText(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, JsPickTextFile, (), { Module.stuntlane.pickTextFile(); });
// The picked file's name and text, each as a new UTF-8 string the caller frees; 0 when none waits.
EM_JS(int, JsTakePicked, (char** name, char** text), {
    var p = Module.stuntlane.takePicked();
    if (!p) return 0;
    HEAPU32[name >> 2] = allocateUTF8(p.name);
    HEAPU32[text >> 2] = allocateUTF8(p.text);
    return 1;
});
EM_JS(int, JsAsk, (const char* q), { return window.confirm(UTF8ToString(q)) ? 1 : 0; });
EM_JS(void, JsTell, (const char* m), { window.alert(UTF8ToString(m)); });
// clang-format on

bool g_backHeld = false;
int g_width = 0, g_height = 0;
int g_every = 1;
double g_ratio = 0;

}  // namespace

void StoreChanged() {
    JsStoreChanged();
}

bool PumpPage() {
    // A back press is a press this frame and a release the next, as a key would be.
    if (g_backHeld) {
        Input::InjectKey(KeyCode::Escape, false);
        g_backHeld = false;
    } else if (JsTakeBackPresses() > 0) {
        Input::InjectKey(KeyCode::Escape, true);
        g_backHeld = true;
    }
    float m[3];
    if (JsMotion(m)) Input::InjectSensorAcceleration({m[0], m[1], m[2]});

    JsFitCanvas();
    int w = 0, h = 0;
    CanvasSize(w, h);
    double ratio = emscripten_get_device_pixel_ratio();
    // Only a new size or density can move the safe area's edges (a turn, full screen).
    if (w == g_width && h == g_height && ratio == g_ratio) return false;
    int inset[4] = {0, 0, 0, 0};
    JsSafeInsets(inset);
    Screen::SetSafeInsets({inset[0], inset[1], inset[2], inset[3]});
    g_width = w, g_height = h, g_ratio = ratio;
    Screen::SetSize(w, h);
    // Ad layouts count in density-independent pixels, 160 to the inch; a CSS pixel is one.
    Screen::SetDpi(float(160.0 * ratio));
    return true;
}

void CanvasSize(int& width, int& height) {
    if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS)
        width = height = 1;
}

void PaceFrames(double minPeriod, double idleWait) {
    // Animation frames come at the display's rate, counted here as 60 a second.
    double period = idleWait > 0 ? idleWait : minPeriod;
    int every = std::clamp(int(std::lround(period * 60.0)), 1, 30);
    if (every == g_every) return;
    g_every = every;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, every);
    JsSetPaced(every > 1 && idleWait > 0);
}

bool OpenLink(const std::string& url) {
    return JsOpenLink(url.c_str()) != 0;
}

void Vibrate(int milliseconds) {
    JsVibrate(milliseconds);
}

void DownloadText(const std::string& fileName, const std::string& text) {
    JsDownloadText(fileName.c_str(), text.c_str());
}

void PickTextFile() {
    JsPickTextFile();
}

bool TakePickedFile(std::string& fileName, std::string& text) {
    char* name = nullptr;
    char* body = nullptr;
    if (!JsTakePicked(&name, &body)) return false;
    fileName = name;
    text = body;
    std::free(name);
    std::free(body);
    return true;
}

bool Ask(const std::string& question) {
    return JsAsk(question.c_str()) != 0;
}

void Tell(const std::string& message) {
    JsTell(message.c_str());
}

}  // namespace sl::web

// Input while the game idles: back to every animation frame at once (page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void sl_web_wake() {
    if (sl::web::g_every == 1) return;
    sl::web::g_every = 1;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

// For the page's tests and tools (page.js: stuntlane.stateDump, stuntlane.objectPoint).
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sl_web_state_dump() {
    static std::string text;
    text = sl::StateDump::Build().Dump();
    return text.c_str();
}

// "x,y": the centre of the named UI object in canvas pixels (origin bottom left); "" when there
// is no such object.
EMSCRIPTEN_KEEPALIVE const char* sl_web_object_point(const char* name) {
    static std::string text;
    text.clear();
    sl::GameObject* go = sl::GameObject::Find(name);
    sl::RectTransform* rt = go ? go->GetComponent<sl::RectTransform>() : nullptr;
    if (rt) {
        sl::Vector2 c = rt->screenCenter();
        text = std::to_string(c.x) + "," + std::to_string(c.y);
    }
    return text.c_str();
}
}
#endif
