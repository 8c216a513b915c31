#pragma once
// The interface sounds (clicks, alerts, rewards) and the menu music. One handler lives at
// a time and survives scene loads; a newer one (the next scene's) replaces it, so each
// scene that brings a handler brings its own sources.
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class GameSoundsHandler : public Behaviour {
  public:
    static Ref<GameSoundsHandler> instance;

    Ref<AudioSource> clickFXSound;
    Ref<AudioSource> notificationsSound;
    Ref<AudioSource> musicSound;
    Ref<AudioSource> collectFXSound;
    Ref<AudioSource> unlockFXSound;
    Ref<AudioSource> multiClickFXSound;
    Ref<AudioSource> gemsCollectFxSound;  // nothing plays it; kept for the scenes
    Ref<AudioSource> dialogApperFxSound;  // nothing plays it; kept for the scenes
    Ref<AudioSource> alertSound;
    Ref<AudioSource> upGradeFxSound;
    Ref<AudioSource> acheivementFxSound;
    Ref<AudioSource> moneyTreeFxSound;
    AudioClipRef simpleMusic;
    AudioClipRef x2music;

    void Awake() override;

    void ClickFXSound();
    void AlertFxSound();
    void AcheivementFxSound();
    void MoneyTreeFxSound();
    void UpGradeFxSound();
    void MultiClickFXSound();
    void StopMultiClickFXSound();
    void CollectFXSound();
    void UnlockSound();
    void NotificationSound();
    void MusicSound();
    void StopMusicSound();
    void ChangeGpMusicTo2x();
    void ChangeGpMusicToSimple();
    void DataLoaded();
    void StopSounds(bool flag);

    static void Describe(TypeBuilder<GameSoundsHandler>& t);
};

}  // namespace sl
