/*
 * Records the last checkpoint touched and rebuilds the bike there after a crash. OnTriggerEnter
 * stores the point and the score, Reset forwards to that stored point, and Respawn spawns the
 * prefab, restores the score and hands the new bike to the level controller and the progress
 * strip. Reset therefore does nothing until a trigger has set a point.
 */
#include "gameplay/Checkpoint.h"

#include "gameplay/CheckPointMap.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/GameplayUtil.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/script/Registry.h"
#include "platform/script/SceneLoader.h"
#include "ride/Motorcycle_Controller.h"

namespace sl {

void Checkpoint::Start() {
    audioSource = GetComponent<AudioSource>();
    moto = motorcyclePrefab;
}

void Checkpoint::OnTriggerEnter(Collider* other) {
    // Touching the current point again keeps the score of the first touch. Going from A to B and
    // back to A does make A the last point again, with the newer score.
    if (lastPoint == this) return;
    if (!other || other->gameObject()->tag() != tagToCheck) return;
    lastPoint = this;
    objectToChangeColor->material()->color = activatedColor;
    audioSource->Play();
    scoreAtLastPoint = Motorcycle_Controller::score;
}

GameObject* Checkpoint::Reset() {
    RespawnPoint* point = lastPoint.get();
    return point ? point->Respawn() : nullptr;  // the bike asks only while a point is set
}

GameObject* Checkpoint::Respawn() {
    std::string error;
    GameObject* bike = SceneLoader::InstantiatePrefab(moto, nullptr, &error);
    // A failed spawn returns before the score or any reference is changed.
    if (!bike) {
        Log::Errorf("Checkpoint: the bike \"{}\" could not be spawned: {}", moto, error);
        return nullptr;
    }
    bike->transform()->set_position(transform()->position());
    bike->transform()->set_rotation(Quaternion::identity());
    // Points won after the checkpoint are dropped: 300 at the flag and 450 at the crash gives 300
    // again.
    Motorcycle_Controller::score = scoreAtLastPoint;

    // The level controller and the progress strip would go on pointing at the wreck,
    // which the bike controller destroys right after this call.
    if (GamePlayDesign* gp = GamePlayDesign::Instance()) {
        gp->_playerBike = bike;
        gp->Player = bike;
        gp->StartRunFromCheckpoint();
    }
    if (GameObject* body = gameplay::FindTaggedInTree(bike, "BikeBody"))
        for (CheckPointMap* strip : FindObjectsOfType<CheckPointMap>()) strip->Player = body->transform();
    return bike;
}

void Checkpoint::Describe(TypeBuilder<Checkpoint>& t) {
    t.field("motorcyclePrefab", &Checkpoint::motorcyclePrefab)
        .field("tagToCheck", &Checkpoint::tagToCheck)
        .field("activatedColor", &Checkpoint::activatedColor)
        .field("objectToChangeColor", &Checkpoint::objectToChangeColor)
        .field("audioSource", &Checkpoint::audioSource);
}

}  // namespace sl
