// The engine's own component types, registered folder by folder. Each folder keeps its
// list in its own Register*Components function.
#include "platform/script/Registry.h"

namespace sl {

void RegisterPlatformComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterAnimComponents();
    RegisterAudioComponents();
    RegisterDeviceComponents();
    RegisterSdkComponents();
}

}  // namespace sl
