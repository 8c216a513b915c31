// The component types of this folder that scene files may name.
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/script/Registry.h"

namespace sl {

void RegisterRenderComponents() {
    Registry::Register<Camera>("Camera");
    Registry::Register<MeshRenderer>("MeshRenderer");
    Registry::Register<Light>("Light");
    Registry::Register<RenderSettingsComponent>("RenderSettings");
    Registry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace sl
