#pragma once
// The level's sound player: its background music (the source on this object) and the
// voice-over source (on its first child), the level's clips, and static play calls that
// respect the sound-effects switch of MyAudioSettings.
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class PlaySound : public Behaviour {
  public:
    static Ref<AudioSource> audioEffect;  // background music
    static Ref<AudioSource> voicOvers;
    static Ref<PlaySound> instance;
    static int deathSoundIndex;  // nothing reads it

    AudioClipRef CrowdSound;
    AudioClipRef GameplaySound;  // nothing plays it
    AudioClipRef crowSound;
    AudioClipRef chkPointVo;
    AudioClipRef three, two, one, go;
    AudioClipRef amzaing, keepGoing, enjoyingIt, watchIt, wow;
    AudioClipRef typeEffect;

    void Awake() override;
    void OnEnable() override;

    // Once on `audioSrc`, only while effects are on and the source is idle: a voice-over
    // never cuts another short, and one asked for meanwhile is dropped, not queued.
    static void PlayEffect(Ref<AudioSource> audioSrc, const AudioClipRef& clip, float volume);
    // Once on `audioSrc` while effects are on, over whatever it plays.
    static void PlayTickEffect(Ref<AudioSource> audioSrc, const AudioClipRef& clip, float volume);
    static void PlayVo(Ref<AudioSource> audioSrc, const AudioClipRef& clip, float volume);
    static void StopEffect();
    static void PlayClipAtPoint(const AudioClipRef& clip, Vector3 position, float volume);
    void PlayCrowdSound();
    void PlayCrashSound();
    // Music on (resumed, or started) when background music is switched on, else paused.
    static void BgMusicCheck();
    static void PauseBgMusic();

    static void Describe(TypeBuilder<PlaySound>& t);
};

}  // namespace sl
