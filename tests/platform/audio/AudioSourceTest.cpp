// Sources on the null output: the playing state must follow clip length and pitch exactly,
// because the game's idle tests (a voice-over is dropped while another plays) rest on it.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/script/SceneLoader.h"

namespace sl {
namespace {

using test::AudioFixture;
using test::Tone;

// Built with the fixture's default argument, so every test here runs on AudioOutput::Null. gtest
// constructs a new fixture for each TEST_F, which gives each test its own engine and AudioSystem.
struct AudioSourceTest : AudioFixture {};

TEST_F(AudioSourceTest, PlayingTimeFollowsLengthAndPitch) {
    // Frames of 1/60 s: a clip of L seconds at pitch p plays for ceil(L / p * 60) frames.
    struct Case {
        double length;
        float pitch;
        int frames;
    };
    // Only the last case falls between frames: 1.0 / 1.8 * 60 = 33.3, rounded up to 34. The other
    // three land exactly on a frame, so a small rounding error in the added-up time would show as
    // one frame too many.
    for (Case c : {Case{0.5, 1.0f, 30}, Case{0.5, 2.0f, 15}, Case{0.5, 0.5f, 60}, Case{1.0, 1.8f, 34}}) {
        AudioSource* s = Source();
        s->clip = Tone("t", c.length);
        s->pitch = c.pitch;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(FramesPlaying(s), c.frames) << "length " << c.length << " pitch " << c.pitch;
    }
}

TEST_F(AudioSourceTest, PitchChangedWhilePlayingChangesTheRemainingTime) {
    AudioSource* s = Source();
    s->clip = Tone("t", 1.0);
    s->Play();
    engine.StepFrames(30);  // half the clip
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->pitch = 2.0f;  // the other half at double speed: 15 frames
    EXPECT_EQ(FramesPlaying(s), 15);
    s->pitch = 0.0f;  // pitch 0 holds the sound where it is
    // The clip ran out in the FramesPlaying call above, so this Play begins at 0, and the exact
    // 0.0f below shows that 100 frames at pitch 0 add nothing. Such a source never ends by itself;
    // FramesPlaying on it would run to its limit.
    s->Play();
    engine.StepFrames(100);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClip) {
    AudioSource* s = Source();
    s->clip = Tone("music", 2.0);
    s->Play();
    s->PlayOneShot(Tone("a", 0.5), 0.5f);
    engine.StepFrames(15);
    s->PlayOneShot(Tone("b", 0.5), 1.0f);
    // The clip counts as a voice along with its one-shots: 1 + 2 = 3. Fifteen frames later "a" has
    // had its 30 frames and "b" is halfway, which leaves 2.
    EXPECT_EQ(s->voiceCount(), 3) << "neither one-shot cuts the clip or the other short";
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f) << "the clip went on untouched";
    engine.StepFrames(15);
    EXPECT_EQ(s->voiceCount(), 2) << "the first one-shot ended after its 0.5 s";
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->voiceCount(), 0) << "Stop ends the one-shots too";

    // A source with only one-shots is playing until the last one ends.
    s->PlayOneShot(Tone("c", 0.25));
    s->PlayOneShot(Tone("d", 0.5));
    // Both start in the same frame, so the longer one decides: 30 frames, not 15 and not the sum
    // of 45. The stopped music clip does not come back with them.
    EXPECT_EQ(FramesPlaying(s), 30);
}

TEST_F(AudioSourceTest, PastTheOneShotCapTheShortestRemainingGivesWayAndTheEndStays) {
    AudioSource* s = Source();
    // The long voice goes in first, so a rule that dropped the oldest voice would fail here. With
    // it there are kMaxOneShots + 11 plays, and 11 of them have to give way.
    s->PlayOneShot(Tone("long", 1.0));
    for (int i = 0; i < AudioSource::kMaxOneShots + 10; ++i) s->PlayOneShot(Tone("short", 0.1));
    EXPECT_EQ(s->voiceCount(), AudioSource::kMaxOneShots);
    // The short voices are over after 6 frames, so a count of 60 is possible only if the 1 s voice
    // survived.
    EXPECT_EQ(FramesPlaying(s), 60) << "the long voice is never the one dropped";
}

TEST_F(AudioSourceTest, PauseHoldsAndPlayResumesWhilePlayRestartsAPlayingClip) {
    AudioSource* s = Source();
    s->clip = Tone("t", 1.0);
    s->Play();
    engine.StepFrames(12);
    s->Pause();
    EXPECT_FALSE(s->isPlaying()) << "a paused source is not playing";
    engine.StepFrames(50);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    s->Play();  // resumes, as the level music's "resume or start" expects
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    engine.StepFrames(6);
    s->Pause();
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3f, 1e-4f);
    s->Play();  // playing: starts over
    EXPECT_EQ(s->time(), 0.0f);
    // Moving to 0.75 s of a 1 s clip leaves 0.25 s, hence 15 frames.
    s->set_time(0.75f);
    EXPECT_EQ(FramesPlaying(s), 15);
}

TEST_F(AudioSourceTest, LoopWrapsAndDisablingStopsWhileEnablingReplaysOnAwake) {
    GameObject* go = GameObject::Create("Engine");
    // The object is inactive while its clip and loop are set, so the source first comes alive at
    // SetActive(true) with its clip already in place. playOnAwake keeps its default here, unlike
    // in sources made by Source().
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Tone("loop", 0.5);
    s->loop = true;
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "playOnAwake starts the clip when the source comes alive";
    // 45 frames are 0.75 s, one and a half rounds of the 0.5 s loop, so the time reads 0.25.
    engine.StepFrames(45);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Emptied so that the message looked for below can only come from the Play call that follows.
    Log::Clear();
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Log::Contains("disabled or its object inactive"));
    go->SetActive(true);
    EXPECT_EQ(s->time(), 0.0f) << "enabled again: the clip starts over";
}

TEST_F(AudioSourceTest, GlobalPauseHoldsEverySourcePersistsIntoTheNextSceneAndResumes) {
    AudioSource* music = Source("Music");
    music->clip = Tone("m", 5.0);
    music->Play();
    AudioSource* fx = Source("Fx");
    fx->PlayOneShot(Tone("fx", 1.0));
    AudioSource* ui = Source("Ui");
    ui->ignoreListenerPause = true;
    ui->clip = Tone("ui", 5.0);
    ui->Play();
    engine.StepFrames(6);

    // The flag is static and belongs to no one listener; this test sets it without adding an
    // AudioListener at all.
    AudioListener::pause = true;
    // 120 frames are 2 s, twice the length of the "fx" one-shot, so it would be over if its time
    // had run. The source named "Ui" goes from 0.1 s to 2.1 s.
    engine.StepFrames(120);
    EXPECT_NEAR(music->time(), 0.1f, 1e-4f);
    EXPECT_TRUE(fx->isPlaying()) << "held, not ended";
    EXPECT_NEAR(ui->time(), 2.1f, 1e-4f) << "a source that ignores the pause goes on";
    for (const VoiceState& v : audio->voices())
        EXPECT_EQ(v.paused, v.clip != ui->clip.get()) << "what the output is told for " << v.clip->name();

    // A new scene's music starts held while the pause lasts.
    test::TempDir dir;
    dir.Write(
        "next.json",
        R"({"objects": [{"name": "LevelMusic", "components": [{"type": "AudioSource", "clip": "sounds/coin.ogg"}]}]})");
    ASSERT_TRUE(engine.scenes().LoadNow(dir.file("next.json")));
    AudioSource* level = GameObject::Find("LevelMusic")->GetComponent<AudioSource>();
    engine.StepFrames(30);
    // A held source still reports isPlaying, unlike one stopped by its own Pause. Only its time
    // shows that it is waiting at the start.
    EXPECT_TRUE(level->isPlaying());
    EXPECT_EQ(level->time(), 0.0f);

    AudioListener::pause = false;
    engine.StepFrames(6);
    EXPECT_NEAR(level->time(), 0.1f, 1e-4f);
}

TEST_F(AudioSourceTest, PlayClipAtPointUsesATemporarySourceThatIsFreedWhenItEnds) {
    auto count = [] {
        int n = 0;
        // IsAlive leaves out an object that has been destroyed but is still in the scene's list.
        for (GameObject* go : SceneManager::Current().Objects())
            if (go->IsAlive() && go->name() == "One shot audio") ++n;
        return n;
    };
    AudioSource::PlayClipAtPoint(Tone("boom", 0.5), Vector3{4, 0, 0}, 0.7f);
    AudioSource::PlayClipAtPoint(Tone("boom2", 0.25), Vector3{4, 0, 0}, 0.7f);
    // A null clip makes no object, so the count stays at 2.
    AudioSource::PlayClipAtPoint(nullptr, Vector3{}, 1.0f);
    EXPECT_EQ(count(), 2);
    // Both objects have the same name and position, so the checks hold whichever one Find returns.
    GameObject* go = GameObject::Find("One shot audio");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->position(), (Vector3{4, 0, 0}));
    EXPECT_EQ(go->GetComponent<AudioSource>()->spatialBlend, 1.0f);
    engine.StepFrames(15);
    EXPECT_EQ(count(), 1);
    engine.StepFrames(15);
    EXPECT_EQ(count(), 0);

    // Past the cap no more objects are made, and the longest sound is never the one taken.
    AudioSource::PlayClipAtPoint(Tone("long", 2.0), Vector3{}, 1.0f);
    for (int i = 0; i < AudioSource::kMaxTemporarySources + 50; ++i)
        AudioSource::PlayClipAtPoint(Tone("short", 0.1), Vector3{float(i), 0, 0}, 1.0f);
    EXPECT_EQ(count(), AudioSource::kMaxTemporarySources);
    // After 1 s the 0.1 s sounds are long gone and only the 2 s one is left. The next 61 frames
    // make 121, one more than the 120 it needs.
    engine.StepFrames(60);
    EXPECT_EQ(count(), 1);
    engine.StepFrames(61);
    EXPECT_EQ(count(), 0);
}

TEST_F(AudioSourceTest, RollOffByDistance) {
    struct Case {
        // The gain is what distance and blend alone leave, before the volumes. Linear falls as
        // (maxD - distance) / (maxD - minD): at 6 of 1 to 11 that is 5 / 10 = 0.5, and a blend of
        // 0.5 mixes it with 1 to give 0.75. Logarithmic is minD / distance, 2 / 4 = 0.5, and stops
        // falling at maxD: 2 / 10 = 0.2 even at 40.
        AudioRolloffMode mode;
        float minD, maxD, distance, blend, gain;
    };
    const auto Lin = AudioRolloffMode::Linear;
    const auto Log_ = AudioRolloffMode::Logarithmic;
    const Case cases[] = {
        {Lin, 1, 11, 0, 1, 1.0f},  {Lin, 1, 11, 1, 1, 1.0f},  {Lin, 1, 11, 6, 1, 0.5f},
        {Lin, 1, 11, 11, 1, 0.0f}, {Lin, 1, 11, 30, 1, 0.0f}, {Lin, 1, 11, 6, 0.5f, 0.75f},
        {Lin, 1, 11, 30, 0, 1.0f}, {Log_, 2, 10, 4, 1, 0.5f}, {Log_, 2, 10, 40, 1, 0.2f},
        {Lin, 5, 5, 6, 1, 0.0f},  // no room between the distances: silent past the near one
    };
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<AudioListener>();
    // Away from the origin, so a distance measured from the world's centre instead of the listener
    // would give wrong gains.
    cam->transform()->set_position({10, 2, -10});
    for (const Case& c : cases) {
        AudioSource* s = Source();
        s->rolloffMode = c.mode;
        s->minDistance = c.minD;
        s->maxDistance = c.maxD;
        s->spatialBlend = c.blend;
        s->volume = 0.8f;
        s->transform()->set_position(cam->transform()->position() + Vector3{0, c.distance, 0});
        s->PlayOneShot(Tone("t", 1.0), 0.5f);
        engine.Step();
        ASSERT_EQ(audio->voices().size(), 1u);
        // The factor 0.4 is the source's volume of 0.8 times the one-shot's own 0.5.
        EXPECT_NEAR(audio->voices()[0].gain, 0.4f * c.gain, 1e-5f)
            << "mode " << int(c.mode) << " at " << c.distance << " blend " << c.blend;
        s->mute = true;
        engine.Step();
        EXPECT_EQ(audio->voices()[0].gain, 0.0f) << "muted";
        // The 1 s tone has played only two frames, so its source must go at once, or the next case
        // would find two voices where it asserts one.
        Object::DestroyImmediate(s->gameObject());
    }
}

TEST_F(AudioSourceTest, SceneFilesNameClipsByPathAndCopiesKeepEveryField) {
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("audio/sources.json")));
    auto* coin = GameObject::Find("Coin")->GetComponent<AudioSource>();
    ASSERT_TRUE(coin->clip && coin->clip->loaded());
    EXPECT_EQ(coin->clip, AudioClip::Load("sounds/coin.ogg")) << "decoded once, shared by path";
    EXPECT_EQ(coin->rolloffMode, AudioRolloffMode::Linear);
    EXPECT_TRUE(coin->isPlaying());
    EXPECT_EQ(AudioListener::Current(), GameObject::Find("Main Camera")->GetComponent<AudioListener>());

    auto* broken = GameObject::Find("Broken")->GetComponent<AudioSource>();
    // A file that can't be loaded still gives a clip object, with loaded() false and length 0,
    // rather than a null reference.
    ASSERT_TRUE(broken->clip);
    EXPECT_FALSE(broken->clip->loaded());
    EXPECT_EQ(broken->clip->length(), 0.0f);
    EXPECT_FALSE(broken->isPlaying()) << "a missing file is silence";

    GameObject* copy = Instantiate(coin->gameObject());
    auto* c = copy->GetComponent<AudioSource>();
    EXPECT_EQ(c->clip, coin->clip);
    // This value and those below have to match the Coin source in audio/sources.json; change them
    // together.
    EXPECT_EQ(c->volume, 0.8f);
    EXPECT_EQ(c->pitch, 1.5f);
    EXPECT_TRUE(c->loop);
    EXPECT_EQ(c->maxDistance, 5.0f);
    EXPECT_EQ(c->rolloffMode, AudioRolloffMode::Linear);

    // This clip is built from samples, with no file to load it from, so the copy can only get it
    // by sharing the reference.
    coin->clip = Tone("made in code", 0.2);
    EXPECT_EQ(Instantiate(coin->gameObject())->GetComponent<AudioSource>()->clip, coin->clip);
}

TEST_F(AudioSourceTest, MissingOrCorruptFilesGiveSilenceAndOneLogLine) {
    test::TempDir dir;
    dir.Write("garbage.ogg", std::string(4096, 'x'));
    struct Case {
        std::string file;
        const char* why;
    };
    for (const Case& c :
         {Case{dir.file("garbage.ogg"), "corrupt"}, Case{dir.file("absent.wav"), "missing"}}) {
        Log::Clear();
        auto a = AudioClip::LoadFile(c.file);
        // The second load returns the same clip object even though the first failed, which is why
        // the log gets one line and not two.
        auto b = AudioClip::LoadFile(c.file);
        EXPECT_EQ(a, b);
        EXPECT_FALSE(a->loaded()) << c.why;
        int lines = 0;
        for (auto& l : Log::Lines()) lines += l.find("is silent") != std::string::npos;
        EXPECT_EQ(lines, 1) << c.why;
        AudioSource* s = Source();
        s->clip = a;
        s->Play();
        s->PlayOneShot(a);
        EXPECT_FALSE(s->isPlaying()) << c.why;
    }
    Log::Clear();
    // Load takes a path relative to the content folder, while LoadFile above is given a full path.
    // A refused path also returns a clip that can be asked for loaded().
    EXPECT_FALSE(AudioClip::Load("../outside.ogg")->loaded());
    EXPECT_TRUE(Log::Contains("not a path inside the content folder"));
}

}  // namespace
}  // namespace sl
