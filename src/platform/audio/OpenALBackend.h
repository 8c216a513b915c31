#pragma once
// Output through OpenAL Soft: the default device, or a loopback device that renders on
// request into memory (tests, and writing a run's sound to a WAV file).
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace sl {

class OpenALBackend : public AudioBackend {
  public:
    ~OpenALBackend() override;
    // nullptr with `error` when no device opens (no sound card, ALSOFT_DRIVERS=null aside).
    static std::unique_ptr<OpenALBackend> OpenDevice(std::string& error);
    // Stereo float at `frequency`; needs no sound card.
    static std::unique_ptr<OpenALBackend> OpenLoopback(int frequency, std::string& error);

    const char* Name() const override { return loopback_ ? "loopback" : "device"; }
    void Sync(const ListenerState& listener, const std::vector<VoiceState>& voices) override;
    bool Render(float* interleaved, int frames) override;
    int frequency() const override { return frequency_; }

    // Real voices at most; voices past it are kept by the sources but not heard until one
    // frees up.
    static constexpr int kMaxRealVoices = 64;
    int realVoices() const;

  private:
    struct Impl;
    OpenALBackend();
    std::unique_ptr<Impl> impl_;
    bool loopback_ = false;
    int frequency_ = 0;
};

}  // namespace sl
