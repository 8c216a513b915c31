#pragma once
// The two sound switches, process-wide and mirrored in the store: "SFX" (sound effects:
// voice-overs, ticks, the cheer) and "BackgroundSound" (the level music), 1 on, 0 off.
// Button clicks and the other interface sounds do not look at them; the menu's global
// pause (AudioListener::pause) silences everything.
#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class MyAudioSettings : public Behaviour {
  public:
    static int background;
    static int soundEffects;

    void Start() override;
    int ToggleSaveSoundEffectsSettings();
    int ToggleSaveBackgroundSoundSettings();

    static void Describe(TypeBuilder<MyAudioSettings>& t);
};

}  // namespace sl
