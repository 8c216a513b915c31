/*
 * Keeps one notice as a text and a countdown in file-level state, while a persistent scene object,
 * reused by later notices, runs the countdown on unscaled time and hides the notice if it is
 * destroyed.
 */
#include "platform/device/Toast.h"

#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Value.h"
#include "platform/device/Application.h"
#include "platform/device/DeviceObjects.h"

namespace sl {

namespace {
std::string g_text;
float g_remaining = 0;
Ref<GameObject> g_object;
}  // namespace

void Toast::Show(const std::string& text) {
    g_text = text;
    g_remaining = Application::settings().toastSeconds;
    Log::Infof("Toast: {}", text);
    if (!g_object) {
        GameObject* go = GameObject::Create("Toast");
        SceneManager::DontDestroyOnLoad(go);
        go->AddComponent<ToastNotice>();
        g_object = go;
    }
}

bool Toast::visible() {
    return g_remaining > 0 && g_object;
}

const std::string& Toast::text() {
    return g_text;
}

float Toast::remaining() {
    return visible() ? g_remaining : 0.0f;
}

void ToastNotice::Update() {
    if (g_remaining > 0) g_remaining -= Time::unscaledDeltaTime;
    // Turns a negative or vanishingly small remainder into exactly 0, so visible() becomes false.
    if (g_remaining < 1e-6f) g_remaining = 0;
}

void ToastNotice::OnDestroy() {
    // An object that is no longer the current one must not reset the state.
    if (g_object.get() == gameObject()) {
        g_object = nullptr;
        g_remaining = 0;
    }
}

void ToastNotice::DumpState(Value& out) const {
    out["text"] = g_text;
    out["visible"] = Toast::visible();
}

}  // namespace sl
