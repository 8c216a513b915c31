#include "audio/MyAudioSettings.h"

#include "audio/PlaySound.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"

namespace sl {

int MyAudioSettings::background = 1;
int MyAudioSettings::soundEffects = 1;

namespace {

// A stored switch wins; without one, the current value becomes the stored one.
void LoadOrStore(const char* key, int& flag) {
    if (PlayerPrefs::HasKey(key))
        flag = PlayerPrefs::GetInt(key);
    else
        PlayerPrefs::SetInt(key, flag);
}

}  // namespace

void MyAudioSettings::Start() {
    LoadOrStore("SFX", soundEffects);
    LoadOrStore("BackgroundSound", background);
    // Expected beside the level's PlaySound; in a scene without one there is no music to set.
    if (!PlaySound::audioEffect) return;
    PlaySound::BgMusicCheck();
    PlaySound::audioEffect->mute = false;
}

int MyAudioSettings::ToggleSaveSoundEffectsSettings() {
    PlayerPrefs::SetInt("SFX", 1 - soundEffects);
    PlayerPrefs::Save();
    soundEffects = 1 - soundEffects;
    return PlayerPrefs::GetInt("SFX", 0);
}

int MyAudioSettings::ToggleSaveBackgroundSoundSettings() {
    PlayerPrefs::SetInt("BackgroundSound", 1 - background);
    PlayerPrefs::Save();
    background = 1 - background;
    return PlayerPrefs::GetInt("BackgroundSound", 0);
}

void MyAudioSettings::Describe(TypeBuilder<MyAudioSettings>& t) {
    t.method("ToggleSaveSoundEffectsSettings", &MyAudioSettings::ToggleSaveSoundEffectsSettings)
        .method("ToggleSaveBackgroundSoundSettings", &MyAudioSettings::ToggleSaveBackgroundSoundSettings);
}

}  // namespace sl
