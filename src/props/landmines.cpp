/*
 * Sets off a mine on contact by raising the shared crash flag, switching the mine's visuals,
 * failing the level after a delay and playing a sound. The two visual children are optional; the
 * level and the sound source are required, and a missing one ends in FailNullRef.
 */
#include "props/landmines.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/script/Registry.h"
#include "props/PropLevel.h"
#include "ride/Motorcycle_Controller.h"

namespace sl {

void landmines::OnTriggerEnter(Collider* other) {
    // The tag is searched, not compared, so "OurPlayer" matches as well as "Player".
    if (!other || other->gameObject()->tag().find("Player") == std::string::npos) return;
    Motorcycle_Controller::crash = true;

    Transform* t = transform();
    if (t->childCount() > 0) t->children()[0]->gameObject()->SetActive(true);
    if (t->childCount() > 1) Object::Destroy(t->children()[1]->gameObject(), kBodyLinger);

    PropLevel* level = PropLevel::Current();
    if (!level) FailNullRef("GamePlayDesign on the object tagged \"scripts\"");
    level->LevelFail(kFailDelay);

    GameObject* sources = GameObject::Find("AudioSources");
    if (!sources || sources->transform()->childCount() < 2)
        FailNullRef("the second child of \"AudioSources\"");
    AudioSource* boom = sources->transform()->children()[1]->gameObject()->GetComponent<AudioSource>();
    if (!boom) FailNullRef("AudioSource on the second child of \"AudioSources\"");
    // An entry while the sound is still playing does not restart it.
    if (!boom->isPlaying()) boom->Play();
}

void landmines::Describe(TypeBuilder<landmines>&) {}

}  // namespace sl
