#pragma once
// The effects the ride switches: clip animations, animator triggers, materials and
// particle effects of scene objects.
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"

namespace sl::ride {

using MaterialRef = std::shared_ptr<Material>;

// Enables the Animation on `go`, which starts its clip.
void EnableAnimation(GameObject& go);
// Fires the trigger on the Animator of `go`.
void FireTrigger(GameObject& go, const std::string& trigger);
// Gives the renderer of `go` that material.
void SetMaterial(GameObject& go, const MaterialRef& material);
// Plays or stops the particle effect on `go`.
void PlayParticles(GameObject& go);
void StopParticles(GameObject& go);

// A star pickup is collected by whichever of the wheels and the rider's body touches it
// first; collecting removes it at the end of the frame, so a touch by another of them in
// the same frame finds it taken and counts nothing.
inline bool PickupTaken(const GameObject& pickup) {
    return pickup.destroyRequested();
}

}  // namespace sl::ride
