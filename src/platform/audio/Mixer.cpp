/*
 * Mixes voices in software into stereo float, for an SDL device or for a caller that pulls
 * samples. Sync, on the game's side, matches the voices it is given to its own by id and sets
 * their target gains, step and pause state; Mix then adds each playing voice to the output, moving
 * its own frame position as it goes. On a device Mix runs in SDL's audio callback, so voices_ is
 * shared between threads and guarded by lock_. Short clips play from memory, longer ones through a
 * Stream per voice that reads the file in chunks.
 */
#include "platform/audio/Mixer.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioClip.h"
#include "platform/core/LogFormat.h"

namespace sl {

namespace {

// A gain change is spread over this many output frames (3 ms at 44.1 kHz), so a voice that
// moves or fades does not click.
constexpr float kGainStep = 1.0f / 128.0f;
// Brings 16-bit samples to -1..1: -32768 becomes exactly -1.
constexpr float kToFloat = 1.0f / 32768.0f;

// Moves at most 1/128 per call and lands exactly on the target when it is nearer than that; a full
// fade from 0 to 1 takes 128 frames.
float Towards(float from, float to) {
    return from + std::clamp(to - from, -kGainStep, kGainStep);
}

// Frames read from a streamed file at a time: a tenth of a second.
constexpr int64_t kChunk = 4096;

}  // namespace

struct MixerBackend::Stream {
    SNDFILE* file = nullptr;
    // `raw` is laid out by fileChannels, `buf` by channels. They differ when a file with more than
    // two channels is folded down.
    int fileChannels = 1;
    int channels = 1;
    std::vector<float> buf;  // frames start .. start + count, `channels` each
    std::vector<float> raw;
    int64_t start = 0, count = 0;
    ~Stream() {
        if (file) sf_close(file);
    }

    // Frame `i` of the clip, read from the file when it is not at hand; nullptr past the end.
    // Reading on from the last chunk keeps its last frame, so a slow voice does not seek back.
    const float* At(int64_t i) {
        if (i >= start && i < start + count) return &buf[size_t(i - start) * size_t(channels)];
        bool onward = i == start + count && count > 0;
        size_t kept = 0;
        if (onward) {
            // Asking for frame 4096 after holding 0..4095 moves frame 4095 to the front, and the
            // new chunk follows it: start becomes 4095. The file already stands at 4096, so no
            // seek is made.
            std::copy_n(&buf[size_t(count - 1) * size_t(channels)], channels, buf.begin());
            kept = 1;
        } else if (sf_seek(file, sf_count_t(i), SEEK_SET) < 0) {
            count = 0;
            return nullptr;
        }
        raw.resize(size_t(kChunk) * size_t(fileChannels));
        sf_count_t got = sf_readf_float(file, raw.data(), kChunk);
        // Growing the buffer preserves its contents, so the kept frame at the front survives.
        buf.resize((kept + size_t(kChunk)) * size_t(channels));
        for (sf_count_t f = 0; f < got; ++f) {
            const float* in = &raw[size_t(f) * size_t(fileChannels)];
            float* out = &buf[(kept + size_t(f)) * size_t(channels)];
            if (channels == fileChannels) {
                for (int c = 0; c < channels; ++c) out[c] = std::clamp(in[c], -1.0f, 1.0f);
            } else {  // more than stereo: folded to mono, as a decoded clip is
                float sum = 0;
                for (int c = 0; c < fileChannels; ++c) sum += in[c];
                out[0] = std::clamp(sum / float(fileChannels), -1.0f, 1.0f);
            }
        }
        start = onward ? i - 1 : i;
        // When nothing more could be read, count is just the kept frame, and the next line returns
        // nullptr for `i`.
        count = int64_t(kept) + std::max<int64_t>(got, 0);
        return i < start + count ? &buf[size_t(i - start) * size_t(channels)] : nullptr;
    }
};

void MixerBackend::PanGains(float across, float& left, float& right) {
    // The speakers stand 30 degrees either side: past them a sound is in one ear only.
    float p = std::clamp(across / 0.5f, -1.0f, 1.0f);
    float angle = (p + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    // Equal power would give 0.71 a side in the middle; the levels the game was mixed at
    // give 0.596 there and 1 in the near ear at the side.
    float scale = 0.8425f + 0.1575f * std::fabs(p);
    left = std::cos(angle) * scale;
    right = std::sin(angle) * scale;
    // The cosine of a rounded pi/2 is not quite 0, so the far ear is set to silence outright.
    if (p >= 1.0f) left = 0;
    if (p <= -1.0f) right = 0;
}

MixerBackend::~MixerBackend() {
    if (device_) {
        // Closing the device ends the callback while voices_ and lock_ still exist. A loopback
        // mixer has no device and never touched SDL.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::unique_ptr<MixerBackend> MixerBackend::OpenDevice(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device could be opened (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<MixerBackend> m(new MixerBackend());
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // 23 ms a block
    want.callback = &MixerBackend::Callback;
    // The callback holds this raw pointer. Handing the unique_ptr to the caller does not move the
    // object, so it stays valid until the destructor closes the device.
    want.userdata = m.get();
    // Only the rate may differ from what was asked; SDL converts the rest, so Callback can count
    // on two float channels.
    m->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!m->device_) {
        error = std::string("no sound device could be opened (") + SDL_GetError() + ")";
        // Balances the init above. device_ is 0 here, so the destructor does not quit the
        // subsystem a second time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    m->frequency_ = have.freq;
    // SDL opens a device paused, so frequency_ is in place before the first callback.
    SDL_PauseAudioDevice(m->device_, 0);
    return m;
}

std::unique_ptr<MixerBackend> MixerBackend::OpenLoopback(int frequency) {
    std::unique_ptr<MixerBackend> m(new MixerBackend());
    // The floor also keeps the division by frequency_ in Sync away from zero.
    m->frequency_ = std::max(frequency, 1000);
    return m;
}

int MixerBackend::realVoices() const {
    std::lock_guard<std::mutex> hold(lock_);
    return int(voices_.size());
}

std::shared_ptr<const MixerBackend::Samples> MixerBackend::SamplesFor(const AudioClip* clip) {
    if (!clip) return nullptr;
    if (auto it = clips_.find(clip->id()); it != clips_.end()) return it->second;
    auto s = std::make_shared<Samples>();
    // A long clip with a file keeps only its path and figures here; the samples are read by each
    // voice's own Stream.
    if (!clip->file().empty() && clip->lengthAsDouble() > kStreamSeconds) {
        s->file = clip->file();
        s->channels = clip->channels();
        s->frequency = clip->frequency();
        s->frames = clip->samples();
        return clips_.emplace(clip->id(), std::move(s)).first->second;
    }
    s->pcm = clip->data();
    s->channels = clip->channels();
    s->frequency = clip->frequency();
    // Counts frames, not samples: 100000 interleaved stereo values are 50000 frames.
    s->frames = int64_t(s->pcm.size() / size_t(std::max(s->channels, 1)));
    clip->ReleaseSamples();  // the mixer holds its own copy now
    std::shared_ptr<const Samples> kept = s->frames > 0 ? std::move(s) : nullptr;
    // An empty result is stored as well, so a clip without samples is looked up once and not
    // decoded again at each Sync.
    clips_.emplace(clip->id(), kept);
    return kept;
}

void MixerBackend::Sync(const ListenerState& listener, const std::vector<VoiceState>& voices) {
    // Clips are decoded here, before the lock, so a first play never stalls the device.
    std::vector<std::shared_ptr<const Samples>> samples;
    samples.reserve(voices.size());
    for (const VoiceState& v : voices) samples.push_back(SamplesFor(v.clip));

    // With up along +y and forward along +z this is +x, so a positive pan is to the right.
    Vector3 across = Vector3::Cross(listener.up, listener.forward).normalized();
    std::lock_guard<std::mutex> hold(lock_);
    // Voices named in this call take the new stamp; those still carrying an older one at the end
    // have stopped and are erased.
    ++stamp_;
    for (size_t i = 0; i < voices.size(); ++i) {
        const VoiceState& v = voices[i];
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& x) { return x.id == v.id; });
        bool fresh = it == voices_.end();
        if (fresh) {
            // A voice left out is offered again at the next Sync and, once a slot is free, comes
            // in at the position its source has reached by then, not at its start.
            if (int(voices_.size()) >= kMaxRealVoices) continue;  // every real voice busy: this one waits
            voices_.push_back(Voice{});
            it = voices_.end() - 1;
            it->id = v.id;
            it->samples = samples[i];
            if (it->samples && !it->samples->file.empty()) it->stream = OpenStream(*it->samples);
        }
        Voice& m = *it;
        m.stamp = stamp_;
        int rate = m.samples ? m.samples->frequency : frequency_;
        bool stereo = m.samples && m.samples->channels == 2;
        float gain = std::clamp(v.gain, 0.0f, 1.0f);
        float pan = 0;
        if (v.positional) {
            Vector3 d = v.worldPosition - listener.position;
            float len = d.magnitude();
            // A source at the listener's own position has no direction and is centred.
            pan = len > 1e-6f ? Vector3::Dot(d, across) / len : 0.0f;
        }
        // Stereo clips are not repanned, only turned down on the far side: a pan of 0.5 gives left
        // 0.5 and right 1, and in the middle both stay full.
        if (stereo) {
            m.left = gain * std::min(1.0f, 1.0f - pan);
            m.right = gain * std::min(1.0f, 1.0f + pan);
        } else {
            PanGains(pan, m.left, m.right);
            m.left *= gain;
            m.right *= gain;
        }
        // A new voice starts at its target gain; ramping up from 0 would soften its attack.
        if (fresh) {
            m.heardLeft = m.left;
            m.heardRight = m.right;
        }
        // Clip frames per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output moves by
        // 0.5.
        m.step = double(std::max(v.pitch, 0.001f)) * rate / frequency_;
        m.loop = v.loop;
        // Otherwise the voice runs on by its own step. Taking over the source's position at each
        // Sync would make it jump, as that moves in whole game frames. A seek also revives a voice
        // that had run out.
        if (fresh || v.seek) {
            m.frame = std::max(0.0, v.position) * rate;
            m.ended = false;
        }
        m.playing = !v.paused && v.pitch > 0;
    }
    std::erase_if(voices_, [&](const Voice& m) { return m.stamp != stamp_; });
}

std::shared_ptr<MixerBackend::Stream> MixerBackend::OpenStream(const Samples& s) {
    SF_INFO info{};
    SNDFILE* f = sf_open(s.file.c_str(), SFM_READ, &info);
    if (!f || info.channels < 1) {
        if (f) sf_close(f);
        Log::Warningf("Audio clip \"{}\" is silent: the file can no longer be read", s.file);
        // The voice then has samples but no stream, and Mix passes over it.
        return nullptr;
    }
    auto st = std::make_shared<Stream>();
    st->file = f;
    st->fileChannels = info.channels;
    st->channels = s.channels;
    return st;
}

void MixerBackend::MixStream(Voice& m, float* out, int frames) {
    Stream& st = *m.stream;
    const auto n = double(m.samples->frames);
    const bool stereo = st.channels == 2;
    for (int i = 0; i < frames; ++i) {
        if (m.frame >= n) {
            if (!m.loop) {
                m.ended = true;
                return;
            }
            // Keeps the part past the end, so a loop does not drift when the step is not a whole
            // number.
            m.frame = std::fmod(m.frame, n);
        }
        auto i0 = int64_t(m.frame);
        auto t = float(m.frame - double(i0));
        const float* a = st.At(i0);
        if (!a) {
            m.ended = true;  // the file ended early: silence, as a short decode gives
            return;
        }
        // Copied out before the next At, which may refill the buffer and leave `a` pointing at
        // other data.
        float l0 = a[0], r0 = stereo ? a[1] : a[0];
        // The last frame has no neighbour, so its own value is held instead of being blended.
        const float* b = i0 + 1 < m.samples->frames ? st.At(i0 + 1) : nullptr;
        float l1 = b ? b[0] : l0, r1 = b ? (stereo ? b[1] : b[0]) : r0;
        m.heardLeft = Towards(m.heardLeft, m.left);
        m.heardRight = Towards(m.heardRight, m.right);
        out[2 * i] += (l0 + (l1 - l0) * t) * m.heardLeft;
        out[2 * i + 1] += (r0 + (r1 - r0) * t) * m.heardRight;
        m.frame += m.step;
    }
}

// The caller must hold lock_. Voices are summed with no limit, so the result can pass full scale;
// Callback bends it back, Render returns it as it is.
void MixerBackend::Mix(float* out, int frames) {
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    for (Voice& m : voices_) {
        if (!m.playing || m.ended || !m.samples) continue;
        if (!m.samples->file.empty()) {
            if (m.stream) MixStream(m, out, frames);
            continue;
        }
        const Samples& s = *m.samples;
        const int16_t* pcm = s.pcm.data();
        const auto n = double(s.frames);
        const bool stereo = s.channels == 2;
        for (int i = 0; i < frames; ++i) {
            if (m.frame >= n) {
                if (!m.loop) {
                    m.ended = true;
                    break;
                }
                m.frame = std::fmod(m.frame, n);
            }
            auto i0 = int64_t(m.frame);
            auto t = float(m.frame - double(i0));
            // On the last frame a looping voice blends towards frame 0, which joins the ends
            // smoothly; one that does not loop holds its last value.
            int64_t i1 = i0 + 1 < s.frames ? i0 + 1 : (m.loop ? 0 : i0);
            m.heardLeft = Towards(m.heardLeft, m.left);
            m.heardRight = Towards(m.heardRight, m.right);
            if (stereo) {
                float l0 = pcm[2 * i0], l1 = pcm[2 * i1], r0 = pcm[2 * i0 + 1], r1 = pcm[2 * i1 + 1];
                out[2 * i] += (l0 + (l1 - l0) * t) * kToFloat * m.heardLeft;
                out[2 * i + 1] += (r0 + (r1 - r0) * t) * kToFloat * m.heardRight;
            } else {
                float a = pcm[i0], b = pcm[i1];
                // At position 10.25 this is three quarters of frame 10 and one quarter of frame
                // 11.
                float x = (a + (b - a) * t) * kToFloat;
                out[2 * i] += x * m.heardLeft;
                out[2 * i + 1] += x * m.heardRight;
            }
            m.frame += m.step;
        }
    }
}

// Returns values up to 0.8 unchanged and approaches 1 beyond: 1.0 becomes 0.8 + 0.2 x tanh(1),
// about 0.95. The curve leaves the knee at slope 1, so there is no corner there, and the sign is
// kept.
float SoftLimit(float x) {
    constexpr float knee = 0.8f, room = 1.0f - knee;
    float a = std::fabs(x);
    if (a <= knee) return x;
    return std::copysign(knee + room * std::tanh((a - knee) / room), x);
}

void MixerBackend::Callback(void* self, uint8_t* stream, int bytes) {
    auto* m = static_cast<MixerBackend*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // A stereo float frame is 8 bytes, so a block of 1024 frames arrives as 8192.
    int frames = bytes / int(2 * sizeof(float));
    {
        // Held for the mixing alone; the limiter works only on `out`, so Sync need not wait for
        // it.
        std::lock_guard<std::mutex> hold(m->lock_);
        m->Mix(out, frames);
    }
    // A device takes nothing past full scale. Loud moments (a crash over the engine and a voice)
    // are bent smoothly towards it above 0.8 rather than cut flat, which crackles.
    for (int i = 0; i < frames * 2; ++i) out[i] = SoftLimit(out[i]);
}

bool MixerBackend::Render(float* interleaved, int frames) {
    // With a device open the callback moves the voices on; mixing here as well would make them
    // skip ahead in what is heard.
    if (device_ || frames <= 0) return false;
    std::lock_guard<std::mutex> hold(lock_);
    Mix(interleaved, frames);
    return true;
}

}  // namespace sl
