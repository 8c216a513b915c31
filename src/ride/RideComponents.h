#pragma once
namespace sl {
// Registers the ride's component types: the bike controller, its wheels and rider trigger,
// the camera rigs and the autopilot.
void RegisterRideComponents();
}  // namespace sl
