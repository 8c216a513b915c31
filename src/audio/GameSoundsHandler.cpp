/*
 * Plays the interface sounds and the menu music through AudioSource references that Describe
 * exposes as named fields. Awake makes the newest handler the shared instance and removes the one
 * before it, so code that goes through the instance reaches the current sources. The one-line play
 * and stop methods forward to their source without a check, so that source must be set before the
 * call. Both music tracks share one source, and the two ChangeGpMusic methods swap its clip.
 */
#include "audio/GameSoundsHandler.h"

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/script/Registry.h"

namespace sl {

Ref<GameSoundsHandler> GameSoundsHandler::instance;

void GameSoundsHandler::Awake() {
    GameSoundsHandler* previous = instance.get();
    // The second test keeps a handler from destroying itself when the instance already refers to
    // it. If the old handler sits on this same object, only that component goes, because
    // destroying the object would take the new handler with it.
    if (previous && previous != this) {
        // The newer scene's handler wins: its sources are the ones that scene set up.
        if (previous->gameObject() != gameObject())
            Object::Destroy(previous->gameObject());
        else
            Object::Destroy(previous);
    }
    instance = this;
    // This applies to the whole object, so whatever else sits on it outlives the scene too.
    SceneManager::DontDestroyOnLoad(gameObject());
}

void GameSoundsHandler::ClickFXSound() {
    clickFXSound->Play();
}
void GameSoundsHandler::AlertFxSound() {
    alertSound->Play();
}
void GameSoundsHandler::AcheivementFxSound() {
    acheivementFxSound->Play();
}
void GameSoundsHandler::MoneyTreeFxSound() {
    moneyTreeFxSound->Play();
}
void GameSoundsHandler::UpGradeFxSound() {
    upGradeFxSound->Play();
}
// Of the effects, this one alone has a matching stop method, so its caller can cut it off early.
void GameSoundsHandler::MultiClickFXSound() {
    multiClickFXSound->Play();
}
void GameSoundsHandler::StopMultiClickFXSound() {
    multiClickFXSound->Stop();
}
void GameSoundsHandler::CollectFXSound() {
    collectFXSound->Play();
}
void GameSoundsHandler::UnlockSound() {
    unlockFXSound->Play();
}
void GameSoundsHandler::NotificationSound() {
    notificationsSound->Play();
}
void GameSoundsHandler::MusicSound() {
    musicSound->Play();
}
void GameSoundsHandler::StopMusicSound() {
    musicSound->Stop();
}

void GameSoundsHandler::ChangeGpMusicTo2x() {
    // Only from the normal track: already fast, or holding some third clip, stays as it is.
    if (!simpleMusic || musicSound->clip != simpleMusic) return;
    // Stopping before the swap and playing after it starts the new track from its beginning.
    musicSound->Stop();
    musicSound->clip = x2music;
    musicSound->Play();
}

// Acts only while x2music is the current clip, so a call without an earlier switch leaves the
// music running without a restart. An unset x2music returns first, since a source without a clip
// could otherwise match it.
void GameSoundsHandler::ChangeGpMusicToSimple() {
    if (!x2music || musicSound->clip != x2music) return;
    musicSound->Stop();
    musicSound->clip = simpleMusic;
    musicSound->Play();
}

void GameSoundsHandler::DataLoaded() {
    MusicSound();
}

// Has no effect for either flag value, yet is registered below, so a lookup by name still finds
// it.
void GameSoundsHandler::StopSounds(bool) {}

// The strings are the names used for lookup, unusual spellings included, and they do not follow
// when a C++ member is renamed.
void GameSoundsHandler::Describe(TypeBuilder<GameSoundsHandler>& t) {
    t.field("clickFXSound", &GameSoundsHandler::clickFXSound)
        .field("notificationsSound", &GameSoundsHandler::notificationsSound)
        .field("musicSound", &GameSoundsHandler::musicSound)
        .field("collectFXSound", &GameSoundsHandler::collectFXSound)
        .field("unlockFXSound", &GameSoundsHandler::unlockFXSound)
        .field("multiClickFXSound", &GameSoundsHandler::multiClickFXSound)
        .field("gemsCollectFxSound", &GameSoundsHandler::gemsCollectFxSound)
        .field("dialogApperFxSound", &GameSoundsHandler::dialogApperFxSound)
        .field("alertSound", &GameSoundsHandler::alertSound)
        .field("upGradeFxSound", &GameSoundsHandler::upGradeFxSound)
        .field("acheivementFxSound", &GameSoundsHandler::acheivementFxSound)
        .field("moneyTreeFxSound", &GameSoundsHandler::moneyTreeFxSound)
        .field("simpleMusic", &GameSoundsHandler::simpleMusic)
        .field("x2music", &GameSoundsHandler::x2music);
    t.method("ClickFXSound", &GameSoundsHandler::ClickFXSound)
        .method("AlertFxSound", &GameSoundsHandler::AlertFxSound)
        .method("AcheivementFxSound", &GameSoundsHandler::AcheivementFxSound)
        .method("MoneyTreeFxSound", &GameSoundsHandler::MoneyTreeFxSound)
        .method("UpGradeFxSound", &GameSoundsHandler::UpGradeFxSound)
        .method("MultiClickFXSound", &GameSoundsHandler::MultiClickFXSound)
        .method("StopMultiClickFXSound", &GameSoundsHandler::StopMultiClickFXSound)
        .method("CollectFXSound", &GameSoundsHandler::CollectFXSound)
        .method("UnlockSound", &GameSoundsHandler::UnlockSound)
        .method("NotificationSound", &GameSoundsHandler::NotificationSound)
        .method("MusicSound", &GameSoundsHandler::MusicSound)
        .method("StopMusicSound", &GameSoundsHandler::StopMusicSound)
        .method("ChangeGpMusicTo2x", &GameSoundsHandler::ChangeGpMusicTo2x)
        .method("ChangeGpMusicToSimple", &GameSoundsHandler::ChangeGpMusicToSimple)
        .method("DataLoaded", &GameSoundsHandler::DataLoaded)
        .method("StopSounds", &GameSoundsHandler::StopSounds);
}

}  // namespace sl
