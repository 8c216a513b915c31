// Cost of 1,000 play requests a frame on the null sound output, in four shapes: one-shots
// over 50 sources, idle-tested voice-overs (PlayEffect's pattern), clip restarts on 1,000
// sources and sounds at a world position (a temporary source each). For each: the
// requests alone and the whole frame (the audio system's bookkeeping, the temporary
// objects' creation and destruction), median and 99th percentile.
// Usage: bench_audio_play [FRAMES]   (default 300, after 30 warm-up frames)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRequests = 1000;

struct Stats {
    double median, p99;
};

// Sorts its own copy, so the caller's samples keep their order. The 99th percentile is the nearest
// rank, rounded up: 300 samples give (29700 + 99) / 100 - 1 = index 296, and 10 samples give index
// 9, the largest. The vector must not be empty, because size() - 1 would wrap.
Stats Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    size_t p99 = std::min(us.size() - 1, (us.size() * 99 + 99) / 100 - 1);
    return {us[us.size() / 2], us[p99]};
}

// Builds a mono sine clip at 8000 samples a second, so 0.5 s makes 4,000 samples.
sl::AudioClipRef Clip(const char* name, double seconds) {
    std::vector<float> s(size_t(seconds * 8000));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(float(i) * 0.3f);
    return sl::AudioClip::FromSamples(name, s, 1, 8000);
}

// Each case runs in an engine of its own, destroyed on return. The callback receives the sources
// and the frame number, which is negative during warm-up.
void Run(const char* what, int frames, int sourceCount,
         const std::function<void(std::vector<sl::AudioSource*>&, int)>& request) {
    sl::EngineOptions o;
    o.headless = true;
    sl::Engine engine(o);
    sl::AudioOptions ao;
    ao.output = sl::AudioOutput::Null;
    auto* audio = static_cast<sl::AudioSystem*>(engine.AddSystem(std::make_unique<sl::AudioSystem>(ao)));
    std::vector<sl::AudioSource*> sources;
    for (int i = 0; i < sourceCount; ++i) {
        auto* s = sl::GameObject::Create("S")->AddComponent<sl::AudioSource>();
        s->playOnAwake = false;
        // Lengths run from 0.5 s to 0.99 s and repeat every 50 sources, so the clips don't all end
        // in the same frame.
        s->clip = Clip("c", 0.5 + 0.01 * (i % 50));
        sources.push_back(s);
    }
    std::vector<double> req, frame;
    size_t maxVoices = 0;
    // Frames -30 to -1 do the same work but are not recorded; they still count towards the voice
    // peak.
    for (int f = -30; f < frames; ++f) {
        auto t0 = Clock::now();
        request(sources, f);
        auto t1 = Clock::now();
        engine.Step();
        auto t2 = Clock::now();
        maxVoices = std::max(maxVoices, audio->voices().size());
        if (f >= 0) {
            req.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            frame.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
        }
    }
    Stats r = Summarise(req), t = Summarise(frame);
    std::printf(
        "%-34s requests %8.1f us (p99 %8.1f)  %6.0f ns each | whole frame %8.1f us (p99 %8.1f) | up to %zu "
        "voices\n",
        what, r.median, r.p99, r.median * 1000.0 / kRequests, t.median, t.p99, maxVoices);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 0 in atoi and is raised to 10, which also keeps the sample
    // vectors from being empty.
    int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    sl::Log::SetEcho(false);
    auto shot = Clip("shot", 0.3), vo = Clip("vo", 0.6);
    std::printf("bench_audio_play: %d requests a frame, %d frames, null output\n", kRequests, frames);
    Run("one-shots over 50 sources", frames, 50, [&](auto& src, int) {
        for (int i = 0; i < kRequests; ++i) src[size_t(i % 50)]->PlayOneShot(shot, 0.5f);
    });
    Run("idle-tested voice-overs, 50 sources", frames, 50, [&](auto& src, int) {
        for (int i = 0; i < kRequests; ++i) {
            sl::AudioSource* s = src[size_t(i % 50)];
            // A request that finds the source busy costs only the test, yet it still counts among
            // the 1,000 the time per request is divided by.
            if (!s->isPlaying()) s->PlayOneShot(vo, 1.0f);
        }
    });
    // One source per request, so a single pass over them makes the 1,000 restarts.
    Run("Play restarts on 1000 sources", frames, kRequests, [&](auto& src, int) {
        for (auto* s : src) s->Play();
    });
    Run("PlayClipAtPoint (temporary sources)", frames, 0, [&](auto&, int f) {
        for (int i = 0; i < kRequests; ++i)
            sl::AudioSource::PlayClipAtPoint(shot, sl::Vector3{float(i % 40), float(f % 7), 0}, 0.8f);
    });
    return 0;
}
