#pragma once
namespace sl {
// Registers every script component of the game with the engine's registry.
void RegisterGameComponents();
}  // namespace sl
