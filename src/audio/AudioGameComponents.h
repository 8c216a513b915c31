#pragma once
namespace sl {
// Registers the game's sound components: GameSoundsHandler, PlaySound, MyAudioSettings.
void RegisterAudioGameComponents();
}  // namespace sl
