#pragma once
// What an output must do: follow, once a frame, the voices the sources say are sounding.
// The sources own the playing state; an output only makes it heard (or not, for the null
// output), so the game behaves the same with or without a sound device.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace sl {

class AudioClip;

struct VoiceState {
    uint64_t id = 0;                  // stable for the life of the voice
    const AudioClip* clip = nullptr;  // alive for the call
    double position = 0;              // seconds into the clip
    bool seek = false;                // start from `position` (new voice or moved)
    float gain = 1;                   // everything but panning applied: volume, mute, distance
    float pitch = 1;
    bool loop = false;
    bool positional = false;  // panned by `worldPosition` around the listener
    Vector3 worldPosition;
    bool paused = false;
};

struct ListenerState {
    Vector3 position;
    Vector3 forward{0, 0, 1};
    Vector3 up{0, 1, 0};
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Every voice that should exist now; voices missing from the list are to be silenced.
    virtual void Sync(const ListenerState& listener, const std::vector<VoiceState>& voices) = 0;
    // Loopback outputs render on request: `frames` stereo frames of float samples.
    virtual bool Render(float* /*interleaved*/, int /*frames*/) { return false; }
    virtual int frequency() const { return 0; }
};

// Hears nothing, costs nothing: headless runs, CI and machines without a sound device.
class NullAudioBackend : public AudioBackend {
  public:
    const char* Name() const override { return "null"; }
    void Sync(const ListenerState&, const std::vector<VoiceState>&) override {}
};

}  // namespace sl
