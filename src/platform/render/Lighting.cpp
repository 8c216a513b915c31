/*
 * Keeps the enabled lights in one list, and the fog, ambient light and sky settings in statics. A
 * light joins the list in OnEnable and leaves it in OnDisable; a RenderSettingsComponent copies
 * its fields over the statics when it wakes, so the last to wake wins.
 */
#include "platform/render/Lighting.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace sl {

namespace {
std::vector<Light*>& Lights() {
    static std::vector<Light*> v;
    return v;
}
}  // namespace

Color RenderSettings::ambientLight{0.42f, 0.45f, 0.5f, 1};
bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.75f, 0.82f, 0.88f, 1};
float RenderSettings::fogStartDistance = 40;
float RenderSettings::fogEndDistance = 220;
std::shared_ptr<Material> RenderSettings::skybox;

// Restates the initial values above, so a change to a default belongs in both places.
void RenderSettings::Reset() {
    ambientLight = {0.42f, 0.45f, 0.5f, 1};
    fog = false;
    fogColor = {0.75f, 0.82f, 0.88f, 1};
    fogStartDistance = 40;
    fogEndDistance = 220;
    skybox = nullptr;
}

// The earliest enabled light still alive wins; switching a light off and on moves it to the end.
// Null when there is none.
Light* Light::sun() {
    for (Light* l : Lights())
        if (l->IsAlive()) return l;
    return nullptr;
}

void Light::OnEnable() {
    Lights().push_back(this);
}
void Light::OnDisable() {
    std::erase(Lights(), this);
}

void Light::Describe(TypeBuilder<Light>& t) {
    t.field("color", &Light::color).field("intensity", &Light::intensity);
}

void RenderSettingsComponent::Awake() {
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::skybox = skybox;
}

void RenderSettingsComponent::Describe(TypeBuilder<RenderSettingsComponent>& t) {
    t.field("ambientLight", &RenderSettingsComponent::ambientLight)
        .field("fog", &RenderSettingsComponent::fog)
        .field("fogColor", &RenderSettingsComponent::fogColor)
        .field("fogStartDistance", &RenderSettingsComponent::fogStartDistance)
        .field("fogEndDistance", &RenderSettingsComponent::fogEndDistance)
        .field("skybox", &RenderSettingsComponent::skybox);
}

}  // namespace sl
