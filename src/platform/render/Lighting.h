#pragma once
// The look of a scene: the sun (a directional `Light`), ambient light, distance fog and the
// sky. `RenderSettings` holds what is drawn; a scene sets it with a "RenderSettings"
// component and scripts change it at run time (fog colour, sky material).
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/script/Registry.h"

namespace sl {

class Light : public Component {
  public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;

    // The enabled light that lights the scene (the first), or nullptr.
    static Light* sun();
    Vector3 direction() const { return transform()->forward(); }  // where the light travels

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Light>& t);
};

class RenderSettings {
  public:
    static Color ambientLight;
    static bool fog;
    static Color fogColor;
    static float fogStartDistance;
    static float fogEndDistance;
    static std::shared_ptr<Material> skybox;  // a "Sky" material; none: the default sky
    static void Reset();
};

// A scene's lighting look, applied when the scene wakes.
class RenderSettingsComponent : public Component {
  public:
    Color ambientLight = RenderSettings::ambientLight;
    bool fog = true;
    Color fogColor{0.75f, 0.82f, 0.88f, 1};
    float fogStartDistance = 40;
    float fogEndDistance = 220;
    std::shared_ptr<Material> skybox;

    void Awake() override;
    static void Describe(TypeBuilder<RenderSettingsComponent>& t);
};

}  // namespace sl
