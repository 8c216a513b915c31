/*
 * Keeps the play state of sounds as seconds counted against the clip's length, so it needs no
 * output device to know what is playing. Play fills main_ and PlayOneShot adds to shots_; either
 * puts the source on a process-wide list that the audio system walks, calling Advance to move the
 * positions and reading the voices for the output. When the last voice ends, or on Stop,
 * UnmarkSounding takes the source off that list. PlayClipAtPoint builds on the same steps, with a
 * second list to cap how many of its sources are alive.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"

namespace sl {

namespace {

// Ten steps of 0.1 add up to 0.9999999999999999, so without the slack a 1 s clip would last one
// frame more.
constexpr double kEndSlack = 1e-9;  // sums of frame times land a hair short of the length
constexpr float kMaxPitch = 3.0f;

uint64_t g_nextVoiceId = 1;

// Each entry's soundingIndex_ is its place in this list, which lets a source leave without a
// search. The order is not kept.
std::vector<AudioSource*>& SoundingList() {
    static std::vector<AudioSource*> list;
    return list;
}

// PlayClipAtPoint's sources not yet freed.
std::vector<AudioSource*>& Temporaries() {
    static std::vector<AudioSource*> list;
    return list;
}

// `c` is dereferenced, so callers check it first. Each voice gets a new id even for the same clip:
// the mixer matches voices by id, and a restart must reach it as a new voice.
AudioSource::Voice MakeVoice(const AudioClipRef& c, float volumeScale) {
    AudioSource::Voice v;
    v.clip = c;
    v.length = c->lengthAsDouble();
    v.volumeScale = std::clamp(volumeScale, 0.0f, 1.0f);
    v.id = g_nextVoiceId++;
    v.active = true;
    v.seek = true;
    return v;
}

}  // namespace

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
    if (temporary_) std::erase(Temporaries(), this);
    // The objects are freed without hooks at shutdown; never leave a dangling entry.
    if (soundingIndex_ != SIZE_MAX) {
        // The same swap as in UnmarkSounding, but without its Destroy, since the object is already
        // going away.
        auto& list = SoundingList();
        list[soundingIndex_] = list.back();
        list[soundingIndex_]->soundingIndex_ = soundingIndex_;
        list.pop_back();
        soundingIndex_ = SIZE_MAX;
    }
}

const std::vector<AudioSource*>& AudioSource::Sounding() {
    return SoundingList();
}

void AudioSource::MarkSounding() {
    if (soundingIndex_ != SIZE_MAX) return;
    auto& list = SoundingList();
    soundingIndex_ = list.size();
    list.push_back(this);
}

void AudioSource::UnmarkSounding() {
    if (soundingIndex_ == SIZE_MAX) return;
    auto& list = SoundingList();
    AudioSource* last = list.back();
    // The last entry fills the gap: taking A out of [A, B, C] leaves [C, B], with C's index now 0.
    // If this source is itself the last, both writes only touch its own slot, which is why its
    // index is reset after them.
    list[soundingIndex_] = last;
    last->soundingIndex_ = soundingIndex_;
    list.pop_back();
    soundingIndex_ = SIZE_MAX;
    // A PlayClipAtPoint source lives exactly as long as its sound.
    if (temporary_ && gameObject() && IsAlive()) {
        std::erase(Temporaries(), this);
        Object::Destroy(gameObject());
    }
}

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warningf("AudioSource on \"{}\": {} ignored, the source is disabled or its object inactive",
                  gameObject() ? gameObject()->path() : "?", what);
    return false;
}

// Resumes only when paused with the clip still active; a source paused with nothing but one-shots
// starts its clip from the beginning. With no loaded clip the previous main voice is ended, while
// one-shots carry on and keep the source listed.
void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    bool wasPaused = paused_;
    paused_ = false;
    if (wasPaused && main_.active) return;  // resumes where it was
    if (!clip || !clip->loaded()) {
        main_ = Voice{};
        if (shots_.empty()) UnmarkSounding();
        return;
    }
    main_ = MakeVoice(clip, 1.0f);
    MarkSounding();
}

void AudioSource::Stop() {
    main_ = Voice{};
    shots_.clear();
    paused_ = false;
    UnmarkSounding();
}

// Sets the flag even when nothing plays. PlayOneShot does not clear it, so a shot added to a
// paused source waits for UnPause, Play or Stop.
void AudioSource::Pause() {
    paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c) {
        Log::Warningf("AudioSource on \"{}\": PlayOneShot without a clip",
                      gameObject() ? gameObject()->path() : "?");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    if (!c->loaded()) return;  // a silent clip: nothing would be heard, nothing is tracked
    if (int(shots_.size()) >= kMaxOneShots) {
        // Drop whichever voice, the new one included, has least left to play: the source's
        // own end (the longest remaining voice) stays where it was.
        auto shortest = shots_.begin();
        double least = shortest->length - shortest->position;
        for (auto it = shots_.begin() + 1; it != shots_.end(); ++it)
            if (double r = it->length - it->position; r < least) least = r, shortest = it;
        // With 32 shots and 0.2 s left on the shortest, a new 0.1 s clip is dropped and a 0.5 s
        // one takes that slot.
        if (least >= c->lengthAsDouble()) return;
        *shortest = MakeVoice(c, volumeScale);
    } else {
        shots_.push_back(MakeVoice(c, volumeScale));
    }
    MarkSounding();
}

void AudioSource::set_time(float seconds) {
    if (!main_.active) return;
    main_.position = std::clamp(double(seconds), 0.0, main_.length);
    // Without the flag the device would go on from its own place, as it follows `position` only on
    // a seek.
    main_.seek = true;
}

void AudioSource::Advance(double seconds) {
    if (paused_ || (AudioListener::pause && !ignoreListenerPause)) return;
    // A pitch of 2 turns a 0.016 s frame into 0.032 s of clip. Pitch 0 or below gives no step, so
    // the voices stay where they are and the source stays listed.
    double step = seconds * double(std::clamp(pitch, 0.0f, kMaxPitch));
    if (step <= 0) return;
    if (main_.active) {
        main_.position += step;
        double len = main_.length;
        if (main_.position + kEndSlack >= len) {
            if (loop) {
                // The overshoot is kept: in a 2 s clip, 2.01 becomes 0.01. A position within the
                // slack below the end comes back from fmod unchanged, and the next line takes it
                // to 0.
                main_.position = std::fmod(main_.position, len);  // the device loops by itself: no seek
                if (main_.position + kEndSlack >= len) main_.position = 0;
            } else {
                main_ = Voice{};
            }
        }
    }
    if (!shots_.empty()) {
        for (auto& v : shots_) v.position += step;
        std::erase_if(shots_, [](const Voice& v) { return v.position + kEndSlack >= v.length; });
    }
    if (!main_.active && shots_.empty()) {
        paused_ = false;
        UnmarkSounding();
    }
}

// With minDistance 1, a logarithmic source at 4 gives 0.25, and with maxDistance 500 it never
// falls below 0.002. A linear one from 1 to 11 gives 0.5 at 6. The floor on `lo` avoids dividing
// by zero, and `hi` is never below it.
float AudioSource::RolloffGain(float distance) const {
    float lo = std::max(minDistance, 1e-4f);
    float hi = std::max(maxDistance, lo);
    if (distance <= lo) return 1.0f;
    if (rolloffMode == AudioRolloffMode::Linear) {
        if (distance >= hi || hi <= lo) return 0.0f;
        return 1.0f - (distance - lo) / (hi - lo);
    }
    // Inverse distance, held at its value from the far distance on.
    return lo / std::min(distance, hi);
}

float AudioSource::AudibleGain(Vector3 listener, float volumeScale) const {
    if (mute) return 0.0f;
    float g = std::clamp(volume, 0.0f, 1.0f) * std::clamp(volumeScale, 0.0f, 1.0f) *
              std::clamp(AudioListener::volume, 0.0f, 1.0f);
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (blend > 0 && gameObject()) {
        float d = Vector3::Distance(transform()->position(), listener);
        // Blends between flat and attenuated: a roll-off of 0.25 at blend 0.5 gives 1 - 0.75 x 0.5
        // = 0.625.
        g *= 1.0f + (RolloffGain(d) - 1.0f) * blend;
    }
    return g;
}

void AudioSource::PlayClipAtPoint(const AudioClipRef& c, Vector3 position, float volume) {
    if (!c || !c->loaded()) return;
    auto& temps = Temporaries();
    if (int(temps.size()) >= kMaxTemporarySources) {
        AudioSource* nearest = nullptr;
        double least = 0;
        for (AudioSource* t : temps) {
            // A source whose clip is no longer active counts as having nothing left, so it is the
            // first to be reused.
            double r = t->main_.active ? t->main_.length - t->main_.position : 0.0;
            if (!nearest || r < least) nearest = t, least = r;
        }
        if (least >= c->lengthAsDouble()) return;
        nearest->transform()->set_position(position);
        nearest->clip = c;
        nearest->volume = volume;
        nearest->paused_ = false;
        nearest->main_ = MakeVoice(c, 1.0f);
        nearest->MarkSounding();
        return;
    }
    GameObject* go = GameObject::Create("One shot audio");
    go->transform()->set_position(position);
    auto* src = go->AddComponent<AudioSource>();
    src->temporary_ = true;
    src->playOnAwake = false;
    src->clip = c;
    src->volume = volume;
    src->spatialBlend = 1.0f;
    src->Play();
    // The source joins the temporaries only once it really plays. One that never started is not on
    // the sounding list either, so UnmarkSounding would not free it and it is destroyed here.
    if (src->isPlaying())
        temps.push_back(src);
    else
        Object::Destroy(go);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::DumpState(Value& out) const {
    out["clip"] = clip ? Value(clip->name()) : Value();
    out["isPlaying"] = isPlaying();
    if (paused_) out["paused"] = true;
    if (main_.active) out["time"] = double(std::round(main_.position * 1000.0) / 1000.0);
    if (!shots_.empty()) out["oneShots"] = int(shots_.size());
}

}  // namespace sl
