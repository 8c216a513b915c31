#pragma once
// Our own mixer: voices summed into stereo float, played through SDL's audio device or
// rendered on request into memory (tests, and writing a run's sound to a WAV file).
//
// A sound library's context would do the same with 256 voices made ready whatever the game
// asks for (8 MiB); here a voice is a few dozen bytes and only sounding ones exist. Mono
// voices are panned by their direction from the listener between two speakers in front, at
// the same levels the game was tuned with: -4.5 dB a side in the middle, all in one side at
// 30 degrees or more. Short clips are decoded once and kept; long ones (the music) are read
// from their files as they play, a tenth of a second at a time, so they are never held whole.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace sl {

// What the device is handed for a mixed sample: itself up to 0.8, then bent smoothly towards
// full scale, never past it.
float SoftLimit(float x);

class MixerBackend : public AudioBackend {
  public:
    ~MixerBackend() override;
    // The default sound device through SDL; nullptr with `error` when none opens.
    static std::unique_ptr<MixerBackend> OpenDevice(std::string& error);
    // Renders only when asked (Render), at `frequency`; needs no sound card.
    static std::unique_ptr<MixerBackend> OpenLoopback(int frequency);

    const char* Name() const override { return device_ ? "device" : "loopback"; }
    void Sync(const ListenerState& listener, const std::vector<VoiceState>& voices) override;
    bool Render(float* interleaved, int frames) override;
    int frequency() const override { return frequency_; }

    // Real voices at most; voices past it are kept by the sources but not heard until one
    // frees up.
    static constexpr int kMaxRealVoices = 64;
    int realVoices() const;

    // The gains of a mono voice in the left and right ear for its direction across the
    // listener: -1 all left, 0 in front (or at the listener), 1 all right.
    static void PanGains(float across, float& left, float& right);

    // Clips longer than this are streamed.
    static constexpr double kStreamSeconds = 8.0;

  private:
    struct Samples {
        std::vector<int16_t> pcm;  // interleaved; empty when streamed
        std::string file;          // streamed from here
        int channels = 1;
        int frequency = 44100;
        int64_t frames = 0;
    };
    struct Stream;
    struct Voice {
        uint64_t id = 0;
        std::shared_ptr<const Samples> samples;
        double frame = 0;                     // read position, in the clip's frames
        double step = 1;                      // clip frames per output frame
        float left = 0, right = 0;            // target gains
        float heardLeft = 0, heardRight = 0;  // gains reached, moved towards the targets
        bool loop = false;
        bool playing = false;
        bool ended = false;
        uint64_t stamp = 0;
        std::shared_ptr<Stream> stream;  // a streamed clip's open file and what was read of it
    };
    MixerBackend() = default;
    std::shared_ptr<const Samples> SamplesFor(const AudioClip* clip);
    static std::shared_ptr<Stream> OpenStream(const Samples& s);
    void Mix(float* out, int frames);  // lock held
    void MixStream(Voice& m, float* out, int frames);
    static void Callback(void* self, uint8_t* stream, int bytes);

    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    std::unordered_map<uint64_t, std::shared_ptr<const Samples>> clips_;  // by clip id
    uint64_t stamp_ = 0;
    uint32_t device_ = 0;  // SDL's audio device; 0 for the loopback
    int frequency_ = 0;
};

}  // namespace sl
