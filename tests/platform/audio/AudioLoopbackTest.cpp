// Through the loopback output, which renders into memory with no sound card: what the
// sources say is what is heard (gain, roll-off, panning, pitch, the global pause), and
// every sound the game ships is audible and unclipped.
//
// With SL_AUDIO_WAV_DIR set, each shipped clip is also written there as rendered, for
// measuring with sox (`sox FILE -n stat`).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "AudioTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"

namespace sl {
namespace {

constexpr int kRate = 44100;

struct Levels {
    double peak = 0, rmsL = 0, rmsR = 0;
    int longestFullScaleRun = 0;  // consecutive samples at full scale: the mark of clipping
    int crossings = 0;            // zero crossings of the left channel
    double rms() const { return std::sqrt((rmsL * rmsL + rmsR * rmsR) / 2); }
};

Levels Measure(const std::vector<float>& st) {
    Levels m;
    double sl = 0, sr = 0;
    int run = 0;
    size_t n = st.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        float l = st[2 * i], r = st[2 * i + 1];
        m.peak = std::max({m.peak, double(std::fabs(l)), double(std::fabs(r))});
        sl += double(l) * l;
        sr += double(r) * r;
        run = (std::fabs(l) >= 0.999f || std::fabs(r) >= 0.999f) ? run + 1 : 0;
        m.longestFullScaleRun = std::max(m.longestFullScaleRun, run);
        if (i > 0 && (st[2 * (i - 1)] < 0) != (l < 0)) ++m.crossings;
    }
    m.rmsL = n ? std::sqrt(sl / double(n)) : 0;
    m.rmsR = n ? std::sqrt(sr / double(n)) : 0;
    return m;
}

double Db(double x) {
    return 20.0 * std::log10(std::max(x, 1e-12));
}

struct AudioLoopbackTest : test::AudioFixture {
    AudioLoopbackTest() : AudioFixture(AudioOutput::Loopback) {}
    void SetUp() override {
        if (std::string(audio->outputName()) != "loopback") GTEST_SKIP() << "no loopback output here";
        listener = GameObject::Create("Main Camera")->AddComponent<AudioListener>();
    }
    std::vector<float> Render(double seconds) {
        std::vector<float> all, block;
        int left = int(std::lround(seconds * kRate));
        while (left > 0) {
            int n = std::min(left, 1024);
            EXPECT_TRUE(audio->Render(block, n));
            all.insert(all.end(), block.begin(), block.end());
            left -= n;
        }
        return all;
    }
    AudioListener* listener = nullptr;
};

TEST_F(AudioLoopbackTest, RollOffPanningPitchAndPauseAreHeard) {
    auto tone = test::Tone("tone", 2.0, 441.0f, 0.5f, kRate);
    AudioSource* s = Source();
    s->clip = tone;
    s->loop = true;
    s->Play();
    Levels flat = Measure(Render(0.5));
    EXPECT_GT(flat.rms(), 0.1);
    EXPECT_NEAR(flat.rmsL, flat.rmsR, 1e-3) << "a flat source sits in the middle";

    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->minDistance = 1;
    s->maxDistance = 11;
    s->transform()->set_position({0, 0, 6});  // straight ahead: half the gain, no pan
    Levels half = Measure(Render(0.5));
    EXPECT_NEAR(half.rms() / flat.rms(), 0.5, 0.03);

    s->transform()->set_position({3, 0, 0});  // to the right of a camera looking along +z
    Levels right = Measure(Render(0.5));
    EXPECT_GT(right.rmsR, 2 * right.rmsL) << "panned right";

    s->spatialBlend = 0;
    s->pitch = 2;
    Levels fast = Measure(Render(0.5));
    EXPECT_NEAR(double(fast.crossings) / flat.crossings, 2.0, 0.05) << "pitch 2 doubles the frequency";

    AudioListener::pause = true;
    EXPECT_LT(Measure(Render(0.2)).peak, 1e-4) << "the global pause silences the output";
    AudioListener::pause = false;
    EXPECT_GT(Measure(Render(0.2)).rms(), 0.1) << "and lifting it brings the sound back";
}

TEST_F(AudioLoopbackTest, SamplesAreReadAtFirstPlayAndFreedOnceTheDeviceHoldsThem) {
    // A copy of a shipped sound, so the file can go away after the scene "loaded" it.
    test::TempDir dir;
    std::filesystem::copy_file(Resources::ContentDir() + "/sounds/coin.ogg", dir.file("kept.ogg"));
    std::filesystem::copy_file(Resources::ContentDir() + "/sounds/coin.ogg", dir.file("gone.ogg"));
    auto kept = AudioClip::LoadFile(dir.file("kept.ogg"));
    auto gone = AudioClip::LoadFile(dir.file("gone.ogg"));
    ASSERT_TRUE(kept->loaded() && gone->loaded());
    float length = gone->length();
    EXPECT_GT(length, 0.05f) << "the header alone gives the length";

    AudioSource* s = Source();
    s->clip = kept;
    s->Play();
    EXPECT_GT(Measure(Render(0.1)).rms(), 0.01) << "decoded when first played, and heard";
    std::vector<int16_t> first = kept->data();  // decoded again after the device took its copy
    ASSERT_FALSE(first.empty());

    std::filesystem::remove(dir.file("gone.ogg"));
    Log::Clear();
    EXPECT_TRUE(gone->data().empty()) << "never decoded at load, so the lost file is silence";
    EXPECT_TRUE(Log::Contains("\"" + gone->path() + "\" is silent"));
    EXPECT_EQ(gone->length(), length) << "and its length stays what the scene was told";
}

TEST_F(AudioLoopbackTest, EveryShippedSoundIsAudibleAndUnclipped) {
    const char* wavDir = std::getenv("SL_AUDIO_WAV_DIR");
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(Resources::ContentDir() + "/sounds"))
        if (e.path().extension() == ".ogg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (auto& f : files) {
        auto clip = AudioClip::LoadFile(f.string());
        ASSERT_TRUE(clip->loaded()) << f;
        // Clipping in the file itself shows as flat tops at full scale in the decoded samples
        // (the render below is quieter than the file, so it would hide them).
        int run = 0, longest = 0;
        for (int16_t v : clip->data()) {
            run = (v >= 32700 || v <= -32700) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 3) << clip->name() << " is clipped in its file";
        // The engine loop is heard anywhere from pitch 0.5 to 1.8 (the bike's range).
        std::vector<float> pitches = {1.0f};
        if (clip->name() == "engine_loop") pitches = {0.5f, 1.0f, 1.8f};
        for (float pitch : pitches) {
            AudioSource* s = Source();
            s->clip = clip;
            s->pitch = pitch;
            s->Play();
            std::vector<float> out = Render(std::min(clip->lengthAsDouble() / pitch, 8.0));
            Object::DestroyImmediate(s->gameObject());
            Levels m = Measure(out);
            std::string what = clip->name() + " at pitch " + std::to_string(pitch);
            EXPECT_GT(Db(m.peak), -20.0) << what << " is nearly silent";
            EXPECT_GT(Db(m.rms()), -40.0) << what << " is nearly silent";
            EXPECT_LE(m.peak, 1.0) << what << " goes past full scale";
            EXPECT_LT(m.longestFullScaleRun, 3) << what << " is clipped";
            if (wavDir && pitch == 1.0f) {
                SF_INFO info{};
                info.samplerate = kRate;
                info.channels = 2;
                info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
                std::string path = std::string(wavDir) + "/" + clip->name() + ".wav";
                if (SNDFILE* w = sf_open(path.c_str(), SFM_WRITE, &info)) {
                    sf_writef_float(w, out.data(), sf_count_t(out.size() / 2));
                    sf_close(w);
                }
            }
        }
    }
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// A desktop run opens the sound device (under CI, SDL's dummy driver) or, without one,
// goes on silently with one log line; either way sources behave the same.
TEST(AudioDeviceTest, OpensTheDeviceOrFallsBackToSilence) {
    EngineOptions o;
    o.headless = false;
    Engine engine(o);
    Log::SetEcho(false);
    auto* audio = static_cast<AudioSystem*>(engine.AddSystem(std::make_unique<AudioSystem>()));
    std::string out = audio->outputName();
    EXPECT_TRUE(out == "device" || (out == "null" && Log::Contains("without sound"))) << out;
    auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
    s->clip = test::Tone("t", 0.5);
    s->Play();
    s->PlayOneShot(test::Tone("u", 0.25));
    int frames = 0;
    while (s->isPlaying() && frames < 100) {
        engine.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    Log::SetEcho(true);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The wave writer: a headless run's sound, frame by frame, ends where the sources say.
TEST(AudioWavTest, AHeadlessRunWritesItsSoundAndEachSoundEndsOnTime) {
    test::TempDir dir;
    std::string wav = dir.file("run.wav");
    {
        Engine engine;
        Log::SetEcho(false);
        AudioOptions o;
        o.output = AudioOutput::Loopback;
        o.wavPath = wav;
        auto* audio = static_cast<AudioSystem*>(engine.AddSystem(std::make_unique<AudioSystem>(o)));
        if (std::string(audio->outputName()) != "loopback") GTEST_SKIP() << "no loopback output here";
        auto* s = GameObject::Create("S")->AddComponent<AudioSource>();
        s->clip = test::Tone("t", 0.5, 441.0f, 0.5f, kRate);
        s->Play();
        engine.StepFrames(60);
        Log::SetEcho(true);
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> all(size_t(info.frames) * 2);
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    EXPECT_EQ(info.frames, kRate) << "one second of frames, one second of sound";
    auto part = [&](double from, double to) {
        return Measure(
            std::vector<float>(all.begin() + long(from * kRate) * 2, all.begin() + long(to * kRate) * 2));
    };
    EXPECT_GT(part(0.0, 0.49).rms(), 0.1);
    EXPECT_LT(part(0.51, 1.0).peak, 1e-4) << "silent once the clip's half second is over";
}

}  // namespace
}  // namespace sl
