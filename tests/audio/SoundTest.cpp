// The game's sound classes on the null output, with the shipped clips.
#include <gtest/gtest.h>

#include "audio/AudioGameComponents.h"
#include "audio/GameSoundsHandler.h"
#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/store/SettingsStore.h"

namespace sl {
namespace {

// The switches, the current player and the current handler are statics that outlive a test's
// engine. They are set back here so that a test does not start from what the one before it left
// behind.
struct SoundTest : test::AudioFixture {
    SoundTest() {
        RegisterAudioGameComponents();
        MyAudioSettings::soundEffects = 1;
        MyAudioSettings::background = 1;
        PlaySound::audioEffect = nullptr;
        PlaySound::voicOvers = nullptr;
        PlaySound::instance = nullptr;
        GameSoundsHandler::instance = nullptr;
    }
    // The level scene, up to its first frame (the settings start there).
    void LoadLevel() {
        std::string err;
        ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("audio/level_sounds.json"), &err)) << err;
        engine.Step();
    }
    AudioSource* Music() { return PlaySound::audioEffect.get(); }
    AudioSource* Voice() { return PlaySound::voicOvers.get(); }
    // Dereferences the static instance, so LoadLevel has to run before this, Music() or Voice() is
    // of use.
    PlaySound& Player() { return *PlaySound::instance; }
};

TEST_F(SoundTest, FirstStartWritesBothKeysAndStoredSwitchesWin) {
    struct Case {
        const char* what;
        int storedSfx, storedBg;  // -1: absent
        int sfx, bg;
    };
    const Case cases[] = {
        {"first start", -1, -1, 1, 1},
        {"effects off", 0, -1, 0, 1},
        {"music off", -1, 0, 1, 0},
        {"both on", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The cases share one engine and one store, so each begins by emptying the store and
        // setting the statics back; otherwise a case would see the switches of the case before.
        PlayerPrefs::Current().DeleteAll();
        MyAudioSettings::soundEffects = 1;
        MyAudioSettings::background = 1;
        if (c.storedSfx >= 0) PlayerPrefs::SetInt("SFX", c.storedSfx);
        if (c.storedBg >= 0) PlayerPrefs::SetInt("BackgroundSound", c.storedBg);
        LoadLevel();
        // The default of -1 tells a key that was written from one still absent: after the first
        // start this must read 1.
        EXPECT_EQ(PlayerPrefs::GetInt("SFX", -1), c.sfx) << c.what;
        EXPECT_EQ(PlayerPrefs::GetInt("BackgroundSound", -1), c.bg) << c.what;
        EXPECT_EQ(MyAudioSettings::soundEffects, c.sfx) << c.what;
        EXPECT_EQ(MyAudioSettings::background, c.bg) << c.what;
        EXPECT_EQ(Music()->isPlaying(), c.bg == 1) << c.what;
        EXPECT_FALSE(Music()->mute) << c.what << ": the settings un-mute the music";
    }
    // Music off: paused again whenever the player is enabled.
    Music()->Play();
    // The last case left this switch at 1. It goes off only after the music plays, so the pause
    // checked below has to come from disabling and enabling the player.
    MyAudioSettings::background = 0;
    Player().set_enabled(false);
    Player().set_enabled(true);
    EXPECT_TRUE(Music()->isPaused());
}

TEST_F(SoundTest, EffectsOffSilencesVoicesTicksAndCheersButNotClicks) {
    PlayerPrefs::SetInt("SFX", 0);
    LoadLevel();
    ASSERT_EQ(MyAudioSettings::soundEffects, 0);
    PlaySound::PlayEffect(PlaySound::voicOvers, Player().three, 1.0f);
    PlaySound::PlayTickEffect(PlaySound::voicOvers, Player().typeEffect, 0.2f);
    PlaySound::PlayVo(PlaySound::voicOvers, Player().wow, 1.0f);
    EXPECT_FALSE(Voice()->isPlaying());
    // Only the effects are off, so the level's music is playing on the source that cheers use. It
    // is stopped here so that a cheer would show.
    PlaySound::StopEffect();
    PlaySound::PlayEffect(PlaySound::audioEffect, Player().crowSound, 1.0f);
    EXPECT_FALSE(Music()->isPlaying()) << "no cheer";
    PlaySound::PlayClipAtPoint(Player().CrowdSound, Vector3{}, 1.0f);
    Player().PlayCrowdSound();
    // A clip played at a point shows up as an object of this name. None may exist after the two
    // calls above, while the crash sound at the end of the test must make one.
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);

    GameSoundsHandler::instance->ClickFXSound();
    EXPECT_TRUE(GameSoundsHandler::instance->clickFXSound->isPlaying()) << "clicks ignore the switch";

    // The same cheer is repeated with the switch on, which shows that the silence above came from
    // the switch and not from a missing clip.
    MyAudioSettings::soundEffects = 1;
    PlaySound::StopEffect();
    PlaySound::PlayEffect(PlaySound::audioEffect, Player().crowSound, 1.0f);
    EXPECT_TRUE(Music()->isPlaying()) << "with effects on, the cheer takes the stopped music source";
    Player().PlayCrashSound();
    EXPECT_NE(GameObject::Find("One shot audio"), nullptr);
}

TEST_F(SoundTest, AVoiceOverAskedForWhileAnotherPlaysIsDroppedWhileTicksOverlap) {
    LoadLevel();
    PlaySound::PlayEffect(PlaySound::voicOvers, Player().three, 1.0f);
    engine.StepFrames(10);
    PlaySound::PlayEffect(PlaySound::voicOvers, Player().two, 1.0f);
    // The count must be 1 before the first one-shot is read on the next line.
    ASSERT_EQ(Voice()->voiceCount(), 1);
    EXPECT_EQ(Voice()->oneShots()[0].clip, Player().three) << "\"two\" was dropped, not queued";
    // Counting the remaining frames also plays the first voice to its end, which the request after
    // it needs.
    int left = FramesPlaying(Voice());
    // At 60 frames a second a clip lasts its length times 60, rounded up, and ten frames have
    // already gone: a clip of 1 s would leave 50. The 1e-6 keeps a tiny rounding error from adding
    // a frame when the product is whole.
    EXPECT_EQ(left, int(std::ceil(Player().three->lengthAsDouble() * 60 - 1e-6)) - 10);
    PlaySound::PlayEffect(PlaySound::voicOvers, Player().two, 1.0f);
    EXPECT_EQ(Voice()->oneShots()[0].clip, Player().two) << "idle again: the next one plays";

    PlaySound::PlayTickEffect(PlaySound::voicOvers, Player().typeEffect, 0.2f);
    PlaySound::PlayTickEffect(PlaySound::voicOvers, Player().typeEffect, 0.2f);
    // One voice for "two" and one for each tick make 3.
    EXPECT_EQ(Voice()->voiceCount(), 3) << "ticks play over the voice and each other";
}

TEST_F(SoundTest, ANewerHandlerReplacesTheOldOneAndSurvivesSceneLoads) {
    std::string err;
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("audio/handler_scene.json"), &err)) << err;
    // Held as Refs because these test false once their object is destroyed, so they can still be
    // asked after the second load of the scene.
    Ref<GameSoundsHandler> first = GameSoundsHandler::instance;
    ASSERT_TRUE(first);
    Ref<AudioSource> firstMusic = first->musicSound;
    EXPECT_TRUE(firstMusic->isPlaying());

    // A scene without a handler: the handler and its music carry on.
    test::TempDir dir;
    dir.Write("empty.json", R"({"objects": [{"name": "Nothing"}]})");
    ASSERT_TRUE(engine.scenes().LoadNow(dir.file("empty.json")));
    engine.StepFrames(30);
    EXPECT_EQ(GameSoundsHandler::instance, first);
    EXPECT_TRUE(firstMusic->isPlaying());
    // 30 frames at 60 a second are 0.5 s, so this time shows that the music ran on through the
    // load without starting again.
    EXPECT_NEAR(firstMusic->time(), 0.5f, 1e-3f);

    // A scene with its own: the newer one wins, the older goes with its sources.
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("audio/handler_scene.json"), &err)) << err;
    EXPECT_NE(GameSoundsHandler::instance, first);
    // The new handler is current right after the load, but the old object is checked only after a
    // frame has run.
    engine.Step();
    EXPECT_FALSE(first) << "the replaced handler's object is destroyed";
    EXPECT_FALSE(firstMusic);
    GameSoundsHandler::instance->ClickFXSound();
    EXPECT_TRUE(GameSoundsHandler::instance->clickFXSound->isPlaying());
}

TEST_F(SoundTest, ChangeGpMusicTo2xSwitchesOnlyFromTheNormalTrack) {
    std::string err;
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("audio/handler_scene.json"), &err)) << err;
    GameSoundsHandler& h = *GameSoundsHandler::instance;
    AudioSource& music = *h.musicSound;
    // A clip that is neither of the handler's two tracks, to show that a switch leaves a track it
    // does not expect alone.
    auto other = test::Tone("third", 3.0);
    struct Case {
        const char* what;
        AudioClipRef holds;
        void (GameSoundsHandler::*op)();
        AudioClipRef after;
        bool restarts;
    };
    const Case cases[] = {
        {"normal to fast", h.simpleMusic, &GameSoundsHandler::ChangeGpMusicTo2x, h.x2music, true},
        {"already fast", h.x2music, &GameSoundsHandler::ChangeGpMusicTo2x, h.x2music, false},
        {"a third clip", other, &GameSoundsHandler::ChangeGpMusicTo2x, other, false},
        {"fast to normal", h.x2music, &GameSoundsHandler::ChangeGpMusicToSimple, h.simpleMusic, true},
        {"already normal", h.simpleMusic, &GameSoundsHandler::ChangeGpMusicToSimple, h.simpleMusic, false},
    };
    for (const Case& c : cases) {
        music.Stop();
        music.clip = c.holds;
        music.Play();
        // Half a second of play moves the time off 0, so a time of exactly 0 after the call can
        // only mean a restart.
        engine.StepFrames(30);
        (h.*c.op)();
        EXPECT_EQ(music.clip, c.after) << c.what;
        EXPECT_TRUE(music.isPlaying()) << c.what;
        EXPECT_EQ(music.time() == 0.0f, c.restarts) << c.what;
    }
    // If both tracks were the same clip, the cases above could not tell a switch from no switch.
    ASSERT_NE(h.simpleMusic, h.x2music);
}

TEST_F(SoundTest, TogglesStoreTheFlippedSwitchAndReturnIt) {
    LoadLevel();
    auto* settings = GameObject::Find("PlaySound")->GetComponent<MyAudioSettings>();
    // The level starts with both switches at 1, so the first toggle gives 0 and the second gives 1
    // again.
    EXPECT_EQ(settings->ToggleSaveSoundEffectsSettings(), 0);
    EXPECT_EQ(MyAudioSettings::soundEffects, 0);
    EXPECT_EQ(settings->ToggleSaveSoundEffectsSettings(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("SFX"), 1);
    EXPECT_EQ(settings->ToggleSaveBackgroundSoundSettings(), 0);
    EXPECT_EQ(MyAudioSettings::background, 0);
    EXPECT_TRUE(Music()->isPlaying()) << "the music toggle leaves the music source alone";
}

TEST_F(SoundTest, TheGlobalPauseSilencesEverythingWhateverTheSwitches) {
    LoadLevel();
    // Set before the click and the voice-over are asked for, so sounds started during the pause
    // are covered as well as the music already playing.
    AudioListener::pause = true;
    GameSoundsHandler::instance->ClickFXSound();
    PlaySound::PlayEffect(PlaySound::voicOvers, Player().go, 1.0f);
    engine.Step();
    // The loop below would pass on an empty list, so enough voices must exist first.
    ASSERT_GE(audio->voices().size(), 3u);
    for (const VoiceState& v : audio->voices()) EXPECT_TRUE(v.paused) << v.clip->name();
}

}  // namespace
}  // namespace sl
