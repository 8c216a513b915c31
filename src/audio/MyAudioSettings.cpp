#include "audio/MyAudioSettings.h"

#include "audio/PlaySound.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"

namespace sl {

int MyAudioSettings::background = 1;
int MyAudioSettings::soundEffects = 1;

namespace {

// A stored switch wins; without one, the current value becomes the stored one.
void LoadOrStore(const std::string& key, int& flag) {
    if (PlayerPrefs::HasKey(key))
        flag = PlayerPrefs::GetInt(key);
    else
        PlayerPrefs::SetInt(key, flag);
}

}  // namespace

void MyAudioSettings::Start() {
    LoadOrStore(GameConstants::sfx, soundEffects);
    LoadOrStore(GameConstants::backgroundSound, background);
    // Expected beside the level's PlaySound; in a scene without one there is no music to set.
    if (!PlaySound::audioEffect) return;
    PlaySound::BgMusicCheck();
    PlaySound::audioEffect->mute = false;
}

int MyAudioSettings::ToggleSaveSoundEffectsSettings() {
    PlayerPrefs::SetInt(GameConstants::sfx, 1 - soundEffects);
    PlayerPrefs::Save();
    soundEffects = 1 - soundEffects;
    return PlayerPrefs::GetInt(GameConstants::sfx, 0);
}

int MyAudioSettings::ToggleSaveBackgroundSoundSettings() {
    PlayerPrefs::SetInt(GameConstants::backgroundSound, 1 - background);
    PlayerPrefs::Save();
    background = 1 - background;
    return PlayerPrefs::GetInt(GameConstants::backgroundSound, 0);
}

void MyAudioSettings::Describe(TypeBuilder<MyAudioSettings>& t) {
    t.method("ToggleSaveSoundEffectsSettings", &MyAudioSettings::ToggleSaveSoundEffectsSettings)
        .method("ToggleSaveBackgroundSoundSettings", &MyAudioSettings::ToggleSaveBackgroundSoundSettings);
}

}  // namespace sl
