#pragma once
// Runs the sound: once a frame it moves every sounding source on by the real frame time
// (BeginFrame; paused sources and a global pause hold), frees the temporary sources of
// PlayClipAtPoint that have ended, and hands the voices to the output (EndFrame).
//
// The output: Auto picks the null output for headless engines and the sound device
// otherwise, falling back to the null output (one log line) when none opens. The
// environment variable SL_AUDIO=null|device|loopback overrides Auto. A loopback output
// renders nothing by itself: tests pull samples with Render, and with `wavPath` set the
// system appends each frame's sound to that WAV file (32-bit float, stereo), so a
// headless run can be listened to and measured.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/EngineSystem.h"

namespace sl {

enum class AudioOutput { Auto, Null, Device, Loopback };

struct AudioOptions {
    AudioOutput output = AudioOutput::Auto;
    int loopbackFrequency = 44100;
    std::string wavPath;  // loopback only
};

class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(AudioOptions options = {});
    ~AudioSystem() override;

    const char* Name() const override { return "audio"; }
    void BeginFrame() override;
    void EndFrame() override;

    // The system of the running engine, or nullptr.
    static AudioSystem* Current();

    AudioBackend& output() { return *backend_; }
    const char* outputName() const { return backend_->Name(); }
    bool isNull() const;
    // Stereo float frames of what plays now (loopback output only); hands the latest
    // state to the output first.
    bool Render(std::vector<float>& interleaved, int frames);
    // While the window is minimised everything goes on playing at no volume, and is heard
    // again when it is restored; the game's own switches are left as they are.
    void SetSilenced(bool on) { silenced_ = on; }
    bool silenced() const { return silenced_; }
    // The voices handed to the output at the last EndFrame (or Render).
    const std::vector<VoiceState>& voices() const { return voices_; }

  private:
    void Collect();
    void OpenWav();
    void WriteWav(double seconds);
    AudioOptions options_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<VoiceState> voices_;
    ListenerState listener_;
    bool silenced_ = false;
    void* wav_ = nullptr;  // SNDFILE*
    double wavCarry_ = 0;
    std::vector<float> scratch_;
};

}  // namespace sl
