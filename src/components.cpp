// Every game component type the scene files may name, in one explicit list.
#include "components.h"

#include "audio/AudioGameComponents.h"
#include "gameplay/GameplayComponents.h"
#include "menus/MenusComponents.h"
#include "platform/script/Registry.h"
#include "ride/RideComponents.h"
#include "services/ServicesComponents.h"

namespace sl {

void RegisterGameComponents() {
    RegisterAudioGameComponents();
    RegisterServicesComponents();
    RegisterRideComponents();
    RegisterGameplayComponents();
    RegisterMenusComponents();
}

}  // namespace sl
