#pragma once
// A sound emitter on an object: one clip played with Play (restart, or resume when paused),
// and any number of overlapping one-shots (PlayOneShot), all sharing the source's volume,
// pitch, mute, pause and position.
//
// The playing state is kept here, by clip length and pitch, whatever the output: the audio
// system advances it once a frame by the real (unscaled) frame time, and the sound device,
// if any, only follows it. So a voice-over of 0.5 s at pitch 1 reports isPlaying for exactly
// 0.5 s of frames headless or with sound, and a pitch of 2 halves that.
//
// Disabling the source or deactivating its object stops it; enabling it with playOnAwake
// (the default) and a clip starts it again.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sl {

enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    AudioClipRef clip;
    float volume = 1.0f;         // 0..1
    float pitch = 1.0f;          // playback speed, 0..3; 0 holds the sound where it is
    bool loop = false;           // the Play clip repeats (one-shots never do)
    bool mute = false;           // keeps playing, silently
    bool playOnAwake = true;     // start the clip whenever the source becomes enabled
    float spatialBlend = 0.0f;   // 0: heard flat, 1: attenuated and panned by position
    float minDistance = 1.0f;    // full volume up to here
    float maxDistance = 500.0f;  // linear roll-off reaches silence here
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    bool ignoreListenerPause = false;

    void Play();
    void Stop();   // the clip and every one-shot
    void Pause();  // the clip and every one-shot hold their place
    void UnPause();
    // Plays `c` once over whatever else plays, at volume x volumeScale.
    void PlayOneShot(const AudioClipRef& c, float volumeScale = 1.0f);
    // The clip or a one-shot is sounding (false while paused; true through a global pause).
    bool isPlaying() const { return !paused_ && (main_.active || !shots_.empty()); }
    bool isPaused() const { return paused_; }
    // Position of the Play clip in seconds (0 when it is not playing).
    float time() const { return main_.active ? float(main_.position) : 0.0f; }
    void set_time(float seconds);
    int voiceCount() const { return int(main_.active) + int(shots_.size()); }

    // `c` once at a world position, on a temporary 3D source that is freed when it ends.
    static void PlayClipAtPoint(const AudioClipRef& c, Vector3 position, float volume = 1.0f);

    // Distance attenuation alone, 0..1.
    float RolloffGain(float distance) const;
    // What a voice of this source is heard at from `listener`: volume, mute, the master
    // volume and the distance attenuation weighted by spatialBlend.
    float AudibleGain(Vector3 listener, float volumeScale = 1.0f) const;

    // One-shots kept per source; past it, the voice nearest to its end gives way, which
    // never shortens how long the source as a whole keeps playing.
    static constexpr int kMaxOneShots = 32;
    // Sounds at a point alive at once; past it, the one nearest to its end is moved to the
    // new point and sound (no new object), or the new sound is dropped if it is shorter
    // than everything left.
    static constexpr int kMaxTemporarySources = 256;

    void OnEnable() override;
    void OnDisable() override;
    void DumpState(Value& out) const override;

    // The audio system's side.
    struct Voice {
        AudioClipRef clip;
        double length = 0;    // the clip's
        double position = 0;  // seconds into the clip
        float volumeScale = 1;
        uint64_t id = 0;  // for the output device
        bool active = false;
        bool seek = true;  // the device must move to `position`
    };
    const Voice& mainVoice() const { return main_; }
    const std::vector<Voice>& oneShots() const { return shots_; }
    std::vector<Voice>& oneShotsForOutput() { return shots_; }
    Voice& mainVoiceForOutput() { return main_; }
    bool temporary() const { return temporary_; }
    // Moves every voice on by `seconds` of real time; voices at their end go.
    void Advance(double seconds);
    // Sources with at least one voice (playing or paused), for the audio system.
    static const std::vector<AudioSource*>& Sounding();

  private:
    bool CanPlay(const char* what) const;
    void MarkSounding();
    void UnmarkSounding();
    Voice main_;
    std::vector<Voice> shots_;
    bool paused_ = false;
    bool temporary_ = false;
    size_t soundingIndex_ = SIZE_MAX;
};

}  // namespace sl
