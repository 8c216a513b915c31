#pragma once
// A respawn point of the course. Passing it (a collider tagged `tagToCheck`) makes it the
// last point and remembers the stunt score of that moment; after a crash the bike
// controller calls Reset(), which spawns a fresh bike here with that score, and then
// destroys the wreck. No scene reload is involved.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "state/RunState.h"

namespace sl {

class AudioSource;
class MeshRenderer;
template <typename C>
class TypeBuilder;

class Checkpoint : public RespawnPoint, public CheckpointState {
  public:
    std::string motorcyclePrefab;  // the bike with its rider, as a prefab path
    std::string tagToCheck = "Player";
    Color activatedColor{0, 1, 0, 1};
    Ref<MeshRenderer> objectToChangeColor;
    Ref<AudioSource> audioSource;

    // `lastPoint`, `moto` and `scoreAtLastPoint` are in state/RunState.h: the bike reads them.

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    // Spawns the bike at the last point, identity rotation, and restores the score. Also
    // points the level controller and the progress strip at the new bike, and after a
    // failure the controller begins a new run with it. Returns it.
    static GameObject* Reset();
    GameObject* Respawn() override;

    static void Describe(TypeBuilder<Checkpoint>& t);
};

}  // namespace sl
