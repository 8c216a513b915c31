// The level's accessibility pieces: the caption line of the voice-overs and the hazard cues.
#include <gtest/gtest.h>

#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "gameplay/GameplayTestSupport.h"
#include "gameplay/VoiceCaptions.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "props/HazardCue.h"
#include "state/Accessibility.h"

namespace sl {
namespace {

using test::LevelFixture;

// Plays made-up clips through PlaySound and reads back what the caption line shows, then checks
// that hazard cues follow their switch. Make builds a small caption scene by hand: a voice source
// that PlaySound and the captions share through the static voicOvers, and a plate with a text line
// under the object that carries VoiceCaptions. Preferences are stored before the components that
// depend on them are created, and a step of the engine comes before the results are read.
struct Captions : LevelFixture {
    AudioSource* voice = nullptr;
    VoiceCaptions* captions = nullptr;
    GameObject* plate = nullptr;
    void Make(bool on) {
        PlayerPrefs::SetInt(access::kSubtitles, on ? 1 : 0);
        MyAudioSettings::soundEffects = 1;
        GameObject* src = GameObject::Create("VoiceOvers");
        voice = src->AddComponent<AudioSource>();
        voice->playOnAwake = false;
        PlaySound::voicOvers = voice;
        GameObject* holder = GameObject::Create("Subtitles");
        plate = GameObject::Create("Caption", holder->transform());
        plate->AddComponent<RectTransform>();
        GameObject* line = GameObject::Create("Line", plate->transform());
        line->AddComponent<RectTransform>();
        captions = holder->AddComponent<VoiceCaptions>();
        captions->label = line->AddComponent<Text>();
        captions->plate = plate;
        // The two lists pair up by position: the words for clips[0] are captions[0].
        captions->clips = {"vo_three", "vo_checkpoint"};
        captions->captions = {"Three!", "Checkpoint!"};
        captions->minSeconds = 1.0f;
        engine.Step();
    }
    static AudioClipRef Clip(const char* name, float seconds) {
        // The caption is looked up by the clip's name, so the samples only set the length: 0.4 s
        // at 22050 samples a second is 8820 of them.
        return AudioClip::FromSamples(name, std::vector<float>(size_t(22050 * seconds), 0.2f), 1, 22050);
    }
    // A hidden plate reads as empty text, whatever the label still holds.
    std::string Shown() const { return plate->activeSelf() ? captions->label->text : ""; }
};

TEST_F(Captions, AVoiceShowsItsWordsForLongEnoughToRead) {
    Make(true);
    EXPECT_EQ(Shown(), "");
    PlaySound::PlayEffect(voice, Clip("vo_three", 0.4f), 1);
    engine.Step();
    EXPECT_EQ(Shown(), "Three!");
    // The 0.4 s clip is over by now, but minSeconds holds its caption for 1 s. The further 0.5 s
    // below takes the total to about 1.2 s, past that limit.
    engine.StepSeconds(0.7);
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(Shown(), "Three!") << "a short call stays up for a second";
    engine.StepSeconds(0.5);
    EXPECT_EQ(Shown(), "");

    // a clip without words (the typing tick) shows nothing; the next voice replaces the last
    PlaySound::PlayTickEffect(voice, Clip("typing_tick", 0.1f), 0.2f);
    engine.Step();
    EXPECT_EQ(Shown(), "");
    PlaySound::PlayEffect(voice, Clip("vo_three", 0.2f), 1);
    // At 0.3 s the first caption still has most of its second left, so the next one has to replace
    // it rather than wait.
    engine.StepSeconds(0.3);
    PlaySound::PlayEffect(voice, Clip("vo_checkpoint", 0.5f), 1);
    engine.Step();
    EXPECT_EQ(Shown(), "Checkpoint!");
}

TEST_F(Captions, NothingShowsWithSubtitlesOffOrNoVoice) {
    Make(false);
    PlaySound::PlayEffect(voice, Clip("vo_three", 0.4f), 1);
    engine.Step();
    EXPECT_EQ(Shown(), "");
    PlaySound::voicOvers = nullptr;
    // Switched on by hand, so that the missing voice source alone accounts for the empty line.
    captions->on = true;
    engine.Step();  // no voice source in the scene: nothing to show, no fault
    EXPECT_EQ(Shown(), "");
}

TEST_F(LevelFixture, HazardCuesShowOnlyWithTheirSwitch) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on ? "cues on" : "cues off");
        PlayerPrefs::SetInt(access::kHazardCues, on);
        // A new cue is built for each setting, after the preference is stored. The sign is a child
        // with its own renderer, because the switch has to reach the children as well as the cue
        // itself.
        GameObject* cue = GameObject::Create("Cue");
        cue->AddComponent<MeshRenderer>();
        GameObject* sign = GameObject::Create("Sign", cue->transform());
        sign->AddComponent<MeshRenderer>();
        cue->AddComponent<HazardCue>();
        engine.Step();
        EXPECT_EQ(cue->GetComponent<MeshRenderer>()->enabled(), on == 1);
        EXPECT_EQ(sign->GetComponent<MeshRenderer>()->enabled(), on == 1);
        Object::Destroy(cue);
        engine.Step();
    }
}

}  // namespace
}  // namespace sl
