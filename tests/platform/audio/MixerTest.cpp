// The mixer on its own: panning levels, the end of a clip, loops across their end, stereo
// kept apart, seeking, the cap on real voices, and long clips read from their files.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "TestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"

namespace sl {
namespace {

constexpr int kRate = 8000;

// A constant level, so a rendered frame tells which voice sounds and how loud.
AudioClipRef Level(const std::string& name, double seconds, float left, float right, bool stereo) {
    std::vector<float> s;
    auto n = size_t(std::lround(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        s.push_back(left);
        if (stereo) s.push_back(right);
    }
    return AudioClip::FromSamples(name, s, stereo ? 2 : 1, kRate);
}

VoiceState Voice(uint64_t id, const AudioClipRef& clip) {
    VoiceState v;
    v.id = id;
    v.clip = clip.get();
    return v;
}

struct Out {
    std::vector<float> st;
    float l(size_t frame) const { return st[2 * frame]; }
    float r(size_t frame) const { return st[2 * frame + 1]; }
};

Out Render(MixerBackend& m, int frames) {
    Out o;
    o.st.resize(size_t(frames) * 2);
    EXPECT_TRUE(m.Render(o.st.data(), frames));
    return o;
}

TEST(MixerTest, MonoVoicesArePannedAtTheLevelsTheGameWasMixedAt) {
    struct Case {
        float across, left, right;
    } cases[] = {
        {0.0f, 0.596f, 0.596f},                           // in front, or at the listener
        {0.5f, 0.0f, 1.0f},                               // 30 degrees right: the right speaker alone
        {1.0f, 0.0f, 1.0f},                               // beside
        {-0.5f, 1.0f, 0.0f},    {0.25f, 0.353f, 0.851f},  // between: louder on its side
    };
    for (const Case& c : cases) {
        float l = -1, r = -1;
        MixerBackend::PanGains(c.across, l, r);
        EXPECT_NEAR(l, c.left, 0.01f) << c.across;
        EXPECT_NEAR(r, c.right, 0.01f) << c.across;
    }
}

TEST(MixerTest, ClipsEndLoopAcrossTheirEndAndKeepStereoApart) {
    auto m = MixerBackend::OpenLoopback(kRate);
    auto once = Level("once", 0.01, 0.5f, 0, false);  // 80 frames
    auto loop = Level("loop", 0.01, 0.25f, 0, false);
    auto stereo = Level("stereo", 1.0, 0.5f, -0.25f, true);
    ListenerState ear;
    VoiceState a = Voice(1, once), b = Voice(2, loop), c = Voice(3, stereo);
    b.loop = true;

    m->Sync(ear, {a});
    Out o = Render(*m, 100);
    EXPECT_NEAR(o.l(79), 0.5f * 0.596f, 1e-3f);
    EXPECT_EQ(o.l(81), 0.0f) << "silent once the clip is over";
    m->Sync(ear, {b});
    o = Render(*m, 400);
    EXPECT_NEAR(o.l(350), 0.25f * 0.596f, 1e-3f) << "a loop goes round past its end";
    m->Sync(ear, {c});
    o = Render(*m, 10);
    EXPECT_NEAR(o.l(5), 0.5f, 1e-3f);
    EXPECT_NEAR(o.r(5), -0.25f, 1e-3f) << "a stereo clip keeps its channels";
}

TEST(MixerTest, SeekPitchPauseAndTheVoiceCap) {
    auto m = MixerBackend::OpenLoopback(kRate);
    // Half a second at 0.1, then half at 0.3: the level tells where the voice reads.
    std::vector<float> s(size_t(kRate), 0.1f);
    std::fill(s.begin() + kRate / 2, s.end(), 0.3f);
    auto clip = AudioClip::FromSamples("steps", s, 1, kRate);
    ListenerState ear;
    VoiceState v = Voice(1, clip);
    v.position = 0.6;
    m->Sync(ear, {v});
    EXPECT_NEAR(Render(*m, 10).l(5), 0.3f * 0.596f, 1e-3f) << "a new voice starts where the source is";
    v.position = 0.1;
    v.seek = true;
    m->Sync(ear, {v});
    EXPECT_NEAR(Render(*m, 10).l(5), 0.1f * 0.596f, 1e-3f) << "and a seek moves it";
    v.seek = false;
    v.pitch = 2;
    m->Sync(ear, {v});
    Render(*m, 2000);  // 0.25 s at twice the speed: 0.5 s of the clip
    EXPECT_NEAR(Render(*m, 10).l(5), 0.3f * 0.596f, 1e-3f);
    v.paused = true;
    m->Sync(ear, {v});
    EXPECT_EQ(Render(*m, 10).l(5), 0.0f) << "paused";

    std::vector<VoiceState> many;
    for (uint64_t id = 1; id <= MixerBackend::kMaxRealVoices + 8; ++id) many.push_back(Voice(id, clip));
    m->Sync(ear, many);
    EXPECT_EQ(m->realVoices(), MixerBackend::kMaxRealVoices);
    m->Sync(ear, {});
    EXPECT_EQ(m->realVoices(), 0) << "voices no longer listed are let go";
}

// A long clip is read from its file as it plays: where a voice starts, seeks, reads on
// across the file's chunks and loops round all come from the right place in the file.
TEST(MixerTest, LongClipsAreReadFromTheirFilesAsTheyPlay) {
    test::TempDir dir;
    std::string path = dir.file("long.wav");
    const int seconds = int(MixerBackend::kStreamSeconds) + 2;
    {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        // The level tells the time: 0.05 for each second in.
        std::vector<float> s(size_t(seconds * kRate));
        for (size_t i = 0; i < s.size(); ++i) s[i] = 0.05f * float(i / kRate);
        sf_writef_float(f, s.data(), sf_count_t(seconds * kRate));
        sf_close(f);
    }
    auto clip = AudioClip::LoadFile(path);
    ASSERT_GT(clip->length(), MixerBackend::kStreamSeconds);
    auto m = MixerBackend::OpenLoopback(kRate);
    ListenerState ear;
    VoiceState v = Voice(1, clip);
    v.position = 3.5;
    v.loop = true;
    float centre = 0, unused = 0;
    MixerBackend::PanGains(0, centre, unused);
    auto level = [&](int frames) { return Render(*m, frames).l(size_t(frames - 1)) / centre; };
    m->Sync(ear, {v});
    EXPECT_NEAR(level(10), 0.15f, 1e-4f) << "started where the source is";
    EXPECT_NEAR(level(3 * kRate), 0.30f, 1e-4f) << "read on across chunks";
    v.seek = true;
    v.position = 1.2;
    m->Sync(ear, {v});
    EXPECT_NEAR(level(10), 0.05f, 1e-4f) << "and a seek moves it back";
    v.seek = false;
    v.pitch = 0.5f;  // slower than the file: reads on without seeking back
    m->Sync(ear, {v});
    EXPECT_NEAR(level(kRate), 0.05f, 1e-4f);
    v.pitch = 1;
    v.seek = true;
    v.position = seconds - 0.5;
    m->Sync(ear, {v});
    EXPECT_NEAR(level(kRate), 0.0f, 1e-4f) << "a loop goes round to the file's start";
}

// A loud mix reaches the device bent, not cut: unchanged at ordinary levels, rising all the way,
// never past full scale, and with no step where the bend begins.
TEST(MixerTest, LoudMixesAreBentBelowFullScale) {
    for (float x : {0.0f, 0.25f, -0.5f, 0.8f, -0.8f}) EXPECT_FLOAT_EQ(SoftLimit(x), x);
    float last = SoftLimit(0.0f);
    for (float x = 0.01f; x < 1.6f; x += 0.01f) {
        float y = SoftLimit(x);
        EXPECT_GT(y, last) << x;
        EXPECT_LT(y, 1.0f) << x;
        EXPECT_LT(y - last, 0.0101f) << x;  // slope at most 1: no jump at the knee
        EXPECT_FLOAT_EQ(SoftLimit(-x), -y);
        last = y;
    }
    EXPECT_LE(SoftLimit(100.0f), 1.0f);
    EXPECT_GE(SoftLimit(-100.0f), -1.0f);
}

}  // namespace
}  // namespace sl
