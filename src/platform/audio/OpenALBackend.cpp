/*
 * Mirrors the caller's voice list onto OpenAL sources. Sync matches voices to slots by id, pushes
 * their current settings, starts or pauses them, and finally frees slots whose voice was absent
 * from the list. Clip buffers are made on first use and kept until the backend goes. With a
 * loopback device, sound comes out only through Render.
 */
#include "platform/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#ifndef __EMSCRIPTEN__  // the browser's OpenAL has no effects extension, so no sends to turn off
#include <AL/efx.h>
#endif

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/LogFormat.h"

namespace sl {

namespace {

// Our world is left-handed with +z into the screen; OpenAL's is right-handed.
void ToAL(Vector3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Negating one axis swaps handedness, for positions and directions alike: (1, 2, 3) becomes
    // (1, 2, -3).
    out[2] = -v.z;
}

}  // namespace

// Between Sync calls a slot is either listed in freeSlots with voice 0, or found through byVoice
// under its voice's id.
struct OpenALBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    // What was last asked of the source, not what the device reports. A voice that runs out stays
    // Playing here, so Sync does not start it over.
    enum class State { Initial, Playing, Paused };
    struct Slot {
        ALuint source = 0;
        uint64_t voice = 0;  // 0: free
        uint64_t stamp = 0;
        State state = State::Initial;
    };
    // Grows up to kMaxRealVoices and never shrinks. The other tables hold indices, because growth
    // may move the slots.
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    std::unordered_map<uint64_t, int> byVoice;
    std::unordered_map<uint64_t, ALuint> buffers;  // by clip id
    uint64_t stamp = 0;

    // OpenAL's al* calls act on whichever context is current, so this comes before them.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Null attrs ask for the defaults. On failure the caller drops the backend, whose destructor
    // frees what was opened.
    bool CreateContext(const ALCint* attrs, std::string& error) {
        context = alcCreateContext(device, attrs);
        if (!context || !alcMakeContextCurrent(context)) {
            error = "the sound device would not make a context";
            return false;
        }
        // Distance attenuation is computed by the sources (so every output agrees);
        // OpenAL only pans.
        alDistanceModel(AL_NONE);
        alDopplerFactor(0.0f);
        return true;
    }

    // Returns a slot index, or -1 at the limit or when the device refuses another source. Released
    // slots are reused before new sources are made.
    int Acquire() {
        if (!freeSlots.empty()) {
            int i = freeSlots.back();
            freeSlots.pop_back();
            return i;
        }
        if (int(slots.size()) >= kMaxRealVoices) return -1;
        ALuint s = 0;
        // Clears any earlier error, so the check below speaks only for this call.
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return -1;
        slots.push_back({s, 0, 0, State::Initial});
        return int(slots.size()) - 1;
    }

    // A failure is remembered as buffer 0, so a bad clip is neither retried nor logged again; its
    // voices hold a slot but stay silent.
    ALuint BufferFor(const AudioClip* clip) {
        if (auto it = buffers.find(clip->id()); it != buffers.end()) return it->second;
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        if (alGetError() == AL_NO_ERROR) {
            const auto& d = clip->data();
            // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, so 176400.
            alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, d.data(),
                         ALsizei(d.size() * sizeof(int16_t)), clip->frequency());
            if (alGetError() != AL_NO_ERROR) {
                Log::Warningf("Audio clip \"{}\" could not be handed to the sound device", clip->name());
                alDeleteBuffers(1, &b);
                b = 0;
            } else {
                clip->ReleaseSamples();  // the device has its own copy now
            }
        } else {
            b = 0;
        }
        buffers.emplace(clip->id(), b);
        return b;
    }

    // The slot must be an element of slots, since its index comes from its address. The source is
    // stopped first because OpenAL refuses to change the buffer of a playing or paused one.
    void Release(Slot& s) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        byVoice.erase(s.voice);
        s.voice = 0;
        s.state = State::Initial;
        freeSlots.push_back(int(&s - slots.data()));
    }
};

OpenALBackend::OpenALBackend() : impl_(std::make_unique<Impl>()) {}

OpenALBackend::~OpenALBackend() {
    // Also runs for a half-opened backend, where context or device may still be null.
    if (impl_->context) {
        impl_->MakeCurrent();
        for (auto& s : impl_->slots) {
            alSourceStop(s.source);
            alDeleteSources(1, &s.source);
        }
        // Sources went first: a buffer still attached to a source cannot be deleted.
        for (auto& [id, b] : impl_->buffers)
            if (b) alDeleteBuffers(1, &b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(impl_->context);
    }
    if (impl_->device) alcCloseDevice(impl_->device);
}

std::unique_ptr<OpenALBackend> OpenALBackend::OpenDevice(std::string& error) {
    std::unique_ptr<OpenALBackend> b(new OpenALBackend());
    b->impl_->device = alcOpenDevice(nullptr);
    if (!b->impl_->device) {
        error = "no sound device could be opened";
        return nullptr;
    }
    // No effect sends: nothing uses them, and every voice would carry their state (about 1 MiB).
#ifdef __EMSCRIPTEN__
    const ALCint* noSends = nullptr;
#else
    const ALCint noSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#endif
    if (!b->impl_->CreateContext(noSends, error)) return nullptr;
    ALCint freq = 0;
    // The rate the device really runs at, which it chose itself.
    alcGetIntegerv(b->impl_->device, ALC_FREQUENCY, 1, &freq);
    b->frequency_ = freq;
    return b;
}

std::unique_ptr<OpenALBackend> OpenALBackend::OpenLoopback(int frequency, std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "this OpenAL has no loopback device";
        return nullptr;
    }
    // Extension functions are looked up at run time, and all three must be found before a device
    // is opened.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        error = "the loopback functions are missing";
        return nullptr;
    }
    std::unique_ptr<OpenALBackend> b(new OpenALBackend());
    b->loopback_ = true;
    b->impl_->renderSamples = render;
    b->impl_->device = open(nullptr);
    if (!b->impl_->device) {
        error = "the loopback device would not open";
        return nullptr;
    }
    if (!supported(b->impl_->device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        error = "the loopback device cannot render stereo float at " + std::to_string(frequency) + " Hz";
        return nullptr;
    }
    // No limiter and no HRTF: what is rendered is what the sources say, so it can be measured.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            frequency,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            0};
    if (!b->impl_->CreateContext(attrs, error)) return nullptr;
    b->frequency_ = frequency;
    return b;
}

// Counts voices holding a slot, including paused ones and ones that have run out but are still
// listed.
int OpenALBackend::realVoices() const {
    return int(impl_->byVoice.size());
}

// Earlier voices in the list get slots first. Slots are freed only at the end, so with 64 busy, a
// newcomer replacing a dropped voice is skipped in this call and gets its slot in the next.
void OpenALBackend::Sync(const ListenerState& listener, const std::vector<VoiceState>& voices) {
    Impl& m = *impl_;
    m.MakeCurrent();
    ++m.stamp;
    float p[3], f[3], u[3];
    ToAL(listener.position, p);
    ToAL(listener.forward, f);
    ToAL(listener.up, u);
    // OpenAL wants forward first, then up, in one array.
    const float orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orientation);

    for (const VoiceState& v : voices) {
        int si;
        bool fresh = false;
        if (auto it = m.byVoice.find(v.id); it != m.byVoice.end()) {
            si = it->second;
        } else {
            si = m.Acquire();
            if (si < 0) continue;  // every real voice busy: this one waits, silent
            fresh = true;
            m.byVoice.emplace(v.id, si);
            m.slots[size_t(si)].voice = v.id;
            m.slots[size_t(si)].state = Impl::State::Initial;
            alSourcei(m.slots[size_t(si)].source, AL_BUFFER, ALint(m.BufferFor(v.clip)));
        }
        Impl::Slot& s = m.slots[size_t(si)];
        s.stamp = m.stamp;
        ALuint src = s.source;
        alSourcef(src, AL_GAIN, std::clamp(v.gain, 0.0f, 1.0f));
        // OpenAL accepts only pitches above zero. A pitch of 0 is sent as 0.001, and the hold
        // below keeps the voice from advancing.
        alSourcef(src, AL_PITCH, std::max(v.pitch, 0.001f));
        alSourcei(src, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        if (v.positional) {
            float wp[3];
            ToAL(v.worldPosition, wp);
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(src, AL_POSITION, wp);
        } else {
            // Placed on the listener itself, so it keeps to the middle however the listener moves
            // or turns.
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(src, AL_POSITION, 0, 0, 0);
        }
        if (v.seek && !fresh) {
            // Moving a voice that may have run out on the device: restart it from there.
            alSourceStop(src);
            s.state = Impl::State::Initial;
        }
        // Set before the play call, so that the source starts from this offset.
        if (fresh || v.seek) alSourcef(src, AL_SEC_OFFSET, float(v.position));
        bool hold = v.paused || v.pitch <= 0;
        // Playing a paused source resumes where it stopped. A voice that arrives held stays
        // Initial and is first played once the hold ends.
        if (!hold && s.state != Impl::State::Playing) {
            alSourcePlay(src);
            s.state = Impl::State::Playing;
        } else if (hold && s.state == Impl::State::Playing) {
            alSourcePause(src);
            s.state = Impl::State::Paused;
        }
    }
    // A stamp older than this call's means the voice was not in the list.
    for (auto& s : m.slots)
        if (s.voice && s.stamp != m.stamp) m.Release(s);
}

// Frames are left and right pairs: 480 frames write 960 floats. When it returns false the buffer
// is untouched.
bool OpenALBackend::Render(float* interleaved, int frames) {
    if (!loopback_ || !impl_->renderSamples || frames <= 0) return false;
    impl_->renderSamples(impl_->device, interleaved, frames);
    return true;
}

}  // namespace sl
