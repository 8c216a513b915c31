#pragma once
namespace sl {
// Registers the level's component types (the level controller, the star timer and its
// table, checkpoints, the result count-up) and the level props, and points the ride's
// links at the level's class-wide state.
void RegisterGameplayComponents();
}  // namespace sl
