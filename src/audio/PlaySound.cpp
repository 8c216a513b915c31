/*
 * Drives the level music and the sound effects from the two switches in MyAudioSettings: one
 * chooses between playing and pausing the music, the other gates each effect call. Awake finds the
 * sources and publishes them as statics, so it has to run before the static music calls, which use
 * the music source without a check.
 */
#include "audio/PlaySound.h"

#include "audio/MyAudioSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/script/Registry.h"

namespace sl {

Ref<AudioSource> PlaySound::audioEffect;
Ref<AudioSource> PlaySound::voicOvers;
Ref<PlaySound> PlaySound::instance;
int PlaySound::deathSoundIndex = 1;

void PlaySound::Awake() {
    audioEffect = GetComponent<AudioSource>();
    // Without a child object the voice-over source is null; the music source is still set.
    Transform* first = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
    voicOvers = first ? first->gameObject()->GetComponent<AudioSource>() : nullptr;
    // Must follow the assignment of audioEffect, which it uses at once.
    BgMusicCheck();
    instance = this;
}

// Applies the switch again, since it may have changed while this object was disabled.
void PlaySound::OnEnable() {
    BgMusicCheck();
}

void PlaySound::PlayEffect(Ref<AudioSource> audioSrc, const AudioClipRef& clip, float volume) {
    if (MyAudioSettings::soundEffects != 1) return;
    if (audioSrc->isPlaying()) return;
    audioSrc->PlayOneShot(clip, volume);
}

void PlaySound::PlayTickEffect(Ref<AudioSource> audioSrc, const AudioClipRef& clip, float volume) {
    if (MyAudioSettings::soundEffects != 1) return;
    audioSrc->PlayOneShot(clip, volume);
}

// Overlaps whatever the source is playing, as a tick does; PlayEffect is the call that gives way
// to a busy source.
void PlaySound::PlayVo(Ref<AudioSource> audioSrc, const AudioClipRef& clip, float volume) {
    PlayTickEffect(std::move(audioSrc), clip, volume);
}

void PlaySound::StopEffect() {
    audioEffect->Stop();
}

void PlaySound::PlayClipAtPoint(const AudioClipRef& clip, Vector3 position, float volume) {
    if (MyAudioSettings::soundEffects != 1) return;
    AudioSource::PlayClipAtPoint(clip, position, volume);
}

void PlaySound::PlayCrowdSound() {
    if (MyAudioSettings::soundEffects != 1) return;
    // The check above leaves 1 as the only possible value of the switch, so the volume here is 1.
    AudioSource::PlayClipAtPoint(CrowdSound, transform()->position(), float(MyAudioSettings::soundEffects));
}

void PlaySound::PlayCrashSound() {
    PlayCrowdSound();
}

// Pausing keeps the position in the track, so switching the music back on resumes it. A switch
// value other than 1 counts as off.
void PlaySound::BgMusicCheck() {
    if (MyAudioSettings::background == 1)
        audioEffect->Play();
    else
        audioEffect->Pause();
}

// Leaves the switch alone, so the next BgMusicCheck starts the music again if it is on.
void PlaySound::PauseBgMusic() {
    audioEffect->Pause();
}

void PlaySound::Describe(TypeBuilder<PlaySound>& t) {
    t.field("CrowdSound", &PlaySound::CrowdSound)
        .field("GameplaySound", &PlaySound::GameplaySound)
        .field("crowSound", &PlaySound::crowSound)
        .field("chkPointVo", &PlaySound::chkPointVo)
        .field("three", &PlaySound::three)
        .field("two", &PlaySound::two)
        .field("one", &PlaySound::one)
        .field("go", &PlaySound::go)
        .field("amzaing", &PlaySound::amzaing)
        .field("keepGoing", &PlaySound::keepGoing)
        .field("enjoyingIt", &PlaySound::enjoyingIt)
        .field("watchIt", &PlaySound::watchIt)
        .field("wow", &PlaySound::wow)
        .field("typeEffect", &PlaySound::typeEffect);
    t.method("PlayCrowdSound", &PlaySound::PlayCrowdSound)
        .method("PlayCrashSound", &PlaySound::PlayCrashSound);
}

}  // namespace sl
