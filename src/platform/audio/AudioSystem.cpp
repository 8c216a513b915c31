/*
 * Drives the sources once a frame and passes what they play to one output backend chosen at
 * construction. BeginFrame advances the source clocks; EndFrame flattens listener and voices into
 * plain state structs with Collect, hands them over with Sync and, when a WAV file is open,
 * renders that frame's share of samples into it. Render takes the same Collect and Sync path on
 * demand, without moving the source clocks. Collect uses up the voices' seek flags, so its result
 * has to reach Sync.
 */
#include "platform/audio/AudioSystem.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#ifdef __EMSCRIPTEN__
#include "platform/audio/OpenALBackend.h"
#else
#include "platform/audio/Mixer.h"
#endif
#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace sl {

namespace {

AudioOutput FromEnvironment(AudioOutput fallback) {
    const char* e = std::getenv("SL_AUDIO");
    if (!e || !*e) return fallback;
    if (!std::strcmp(e, "null")) return AudioOutput::Null;
    if (!std::strcmp(e, "device")) return AudioOutput::Device;
    if (!std::strcmp(e, "loopback")) return AudioOutput::Loopback;
    Log::Warningf("SL_AUDIO=\"{}\" is not one of null, device, loopback; ignored", e);
    return fallback;
}

}  // namespace

AudioSystem::AudioSystem(AudioOptions options) : options_(std::move(options)) {
    AudioOutput want = options_.output;
    if (want == AudioOutput::Auto) {
        // Auto goes in as the fallback too, so an unset, empty or unknown variable leaves it at
        // Auto and the engine's headless option decides. With no engine running, the result is
        // Null.
        want = FromEnvironment(want);
        if (want == AudioOutput::Auto) {
            Engine* e = Engine::Current();
            want = (!e || e->options().headless) ? AudioOutput::Null : AudioOutput::Device;
        }
    }
    std::string error;
#ifdef __EMSCRIPTEN__
    // The browser mixes through its own OpenAL.
    using Output = OpenALBackend;
#else
    using Output = MixerBackend;
#endif
    if (want == AudioOutput::Device) {
        backend_ = Output::OpenDevice(error);
        if (!backend_) Log::Warningf("Audio: {}; the game goes on without sound", error);
    } else if (want == AudioOutput::Loopback) {
#ifdef __EMSCRIPTEN__
        backend_ = Output::OpenLoopback(options_.loopbackFrequency, error);
#else
        backend_ = Output::OpenLoopback(options_.loopbackFrequency);
#endif
        if (!backend_) Log::Warningf("Audio: {}; the game goes on without sound", error);
    }
    // Both a chosen null output and a failed open end here. From now on backend_ is never null,
    // which the other methods rely on.
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
    // Must follow the choice of backend, whose name and frequency it asks for.
    if (!options_.wavPath.empty()) OpenWav();
    AudioClip::SetDecodeSamples(want != AudioOutput::Null);
}

AudioSystem::~AudioSystem() {
    if (wav_) sf_close(static_cast<SNDFILE*>(wav_));
    // The decode switch is static like the listener's two values, so it would otherwise carry over
    // from a system with a null output.
    AudioClip::SetDecodeSamples(true);
    // Let the next engine of this process (tests) start unpaused and at full volume.
    AudioListener::pause = false;
    AudioListener::volume = 1.0f;
}

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

bool AudioSystem::isNull() const {
    return dynamic_cast<NullAudioBackend*>(backend_.get()) != nullptr;
}

void AudioSystem::BeginFrame() {
    double dt = Time::unscaledDeltaTime;
    auto& list = AudioSource::Sounding();
    // From the back: a source that falls silent swaps the (already moved) last one into its place.
    for (size_t i = list.size(); i-- > 0;) {
        // Guards the index in case the list has shrunk past `i` since the loop began.
        if (i >= list.size()) continue;
        list[i]->Advance(dt);
    }
}

void AudioSystem::Collect() {
    voices_.clear();
    ListenerState& ls = listener_;
    // Starts from defaults each time, so with no current listener nothing remains of the last
    // one's position.
    ls = ListenerState{};
    if (AudioListener* l = AudioListener::Current()) {
        ls.position = l->transform()->position();
        ls.forward = l->transform()->forward();
        ls.up = l->transform()->up();
    }
    // A held game (a full-screen ad in front) is silent whatever its sources ask.
    Engine* engine = Engine::Current();
    bool gameHeld = engine && engine->held();
    for (AudioSource* s : AudioSource::Sounding()) {
        bool held = gameHeld || s->isPaused() || (AudioListener::pause && !s->ignoreListenerPause);
        float pitch = std::clamp(s->pitch, 0.0f, 3.0f);
        bool spatial = s->spatialBlend > 0.0f;
        Vector3 where = spatial ? s->transform()->position() : Vector3{};
        // Taken with a scale of 1 and shared by the source's voices; each one multiplies in its
        // own volumeScale below.
        float base = s->AudibleGain(ls.position, 1.0f);
        auto add = [&](AudioSource::Voice& v, bool loop) {
            VoiceState st;
            st.id = v.id;
            st.clip = v.clip.get();
            st.position = v.position;
            st.seek = v.seek;
            // Silencing only zeroes the gain. The voice is still handed over and keeps its place,
            // unlike a held one, which is marked paused.
            st.gain = silenced_ ? 0.0f : base * v.volumeScale;
            st.pitch = pitch;
            st.loop = loop;
            // Distance counts from any blend above 0, panning only from 0.5: a source at 0.3 gets
            // quieter far away but stays centred.
            st.positional = s->spatialBlend >= 0.5f;
            st.worldPosition = where;
            st.paused = held;
            // Cleared once copied, so a jump is passed on once. Left set, it would pull the output
            // back to the frame clock's position on every Sync.
            v.seek = false;
            voices_.push_back(st);
        };
        if (s->mainVoice().active) add(s->mainVoiceForOutput(), s->loop);
        for (auto& v : s->oneShotsForOutput()) add(v, false);
    }
}

void AudioSystem::EndFrame() {
    Collect();
    backend_->Sync(listener_, voices_);
    if (wav_) WriteWav(Time::unscaledDeltaTime);
}

bool AudioSystem::Render(std::vector<float>& interleaved, int frames) {
    // A backend without a sample rate cannot render, and `interleaved` is then left untouched.
    if (backend_->frequency() <= 0 || frames <= 0) return false;
    Collect();
    backend_->Sync(listener_, voices_);
    interleaved.resize(size_t(frames) * 2);
    return backend_->Render(interleaved.data(), frames);
}

void AudioSystem::OpenWav() {
    // On this and the failure below wav_ stays null, so EndFrame skips the writing and the game
    // runs on.
    if (backend_->frequency() <= 0 || backend_->Name() != std::string("loopback")) {
        Log::Warningf("Audio: no WAV written to \"{}\": only the loopback output renders to a file",
                      options_.wavPath);
        return;
    }
    SF_INFO info{};
    info.samplerate = backend_->frequency();
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(options_.wavPath.c_str(), SFM_WRITE, &info);
    if (!f) {
        Log::Warningf("Audio: cannot write \"{}\": {}", options_.wavPath, sf_strerror(nullptr));
        return;
    }
    wav_ = f;
}

void AudioSystem::WriteWav(double seconds) {
    // The fraction is carried over so the file keeps pace with the clock. At 44100 Hz a frame of
    // 1/64 s wants 689.0625 samples a channel: 689 are written, 0.0625 is kept, and the sixteenth
    // such frame writes 690.
    double want = seconds * backend_->frequency() + wavCarry_;
    int frames = int(std::floor(want));
    wavCarry_ = want - frames;
    if (frames <= 0) return;
    scratch_.resize(size_t(frames) * 2);
    if (!backend_->Render(scratch_.data(), frames)) return;
    sf_writef_float(static_cast<SNDFILE*>(wav_), scratch_.data(), frames);
}

}  // namespace sl
