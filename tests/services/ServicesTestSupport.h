#pragma once
// A headless engine with the services' stand-ins, and look-ups into their request log.
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/device/Application.h"
#include "platform/render/Screen.h"
#include "platform/sdk/SdkSystem.h"

namespace sl::test {

// The entries of the ads list with that "call" (or "event").
inline std::vector<Value> AdEntries(const std::string& what) {
    std::vector<Value> out;
    for (auto& e : sdk::AdsDumpList()) {
        const Value* c = e.find("call");
        if (!c) c = e.find("event");
        if (c && c->asString() == what) out.push_back(e);
    }
    return out;
}

inline std::string Str(const Value& v, const char* key) {
    const Value* m = v.find(key);
    return m && m->isString() ? m->asString() : std::string();
}

struct ServicesFixture : EngineFixture {
    explicit ServicesFixture(sdk::StandInOverrides o = {}) {
        Screen::Reset();
        Application::ClearOpenedURLs();
        sdk = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>(o)));
    }
    ~ServicesFixture() override { Screen::Reset(); }
    // Initialises the mediation service and waits for its succeeded event.
    void InitAds(bool consent = true) {
        sdk::Mediation().Init(consent);
        engine.StepSeconds(sdk->settings().initSeconds + 0.05);
    }
    sdk::SdkSystem* sdk = nullptr;
};

}  // namespace sl::test
