/*
 * Enters three sound component types in the engine's registry, each under a string that matches
 * its class name.
 */
#include "audio/AudioGameComponents.h"

#include "audio/GameSoundsHandler.h"
#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "platform/script/Registry.h"

namespace sl {

void RegisterAudioGameComponents() {
    Registry::Register<GameSoundsHandler>("GameSoundsHandler");
    Registry::Register<PlaySound>("PlaySound");
    Registry::Register<MyAudioSettings>("MyAudioSettings");
}

}  // namespace sl
