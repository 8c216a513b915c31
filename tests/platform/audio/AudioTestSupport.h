#pragma once
// Clips made in code and an engine with the null sound output, for the sound tests.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

namespace sl::test {

// A sine tone; a low sample rate keeps long clips small.
inline AudioClipRef Tone(const std::string& name, double seconds, float hz = 440.0f, float amplitude = 0.5f,
                         int rate = 8000) {
    std::vector<float> s(size_t(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * float(i) / float(rate));
    return AudioClip::FromSamples(name, s, 1, rate);
}

struct AudioFixture : EngineFixture {
    explicit AudioFixture(AudioOutput output = AudioOutput::Null) {
        AudioOptions o;
        o.output = output;
        audio = static_cast<AudioSystem*>(engine.AddSystem(std::make_unique<AudioSystem>(o)));
    }
    AudioSource* Source(const std::string& name = "Source") {
        auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    // Frames until `s` stops playing (at most `limit`).
    int FramesPlaying(const AudioSource* s, int limit = 10000) {
        int n = 0;
        while (s->isPlaying() && n < limit) {
            engine.Step();
            ++n;
        }
        return n;
    }
    AudioSystem* audio = nullptr;
};

}  // namespace sl::test
