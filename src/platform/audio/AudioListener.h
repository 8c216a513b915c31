#pragma once
// The ears of the scene: sits on the main camera. 3D sources are attenuated by their
// distance to it and panned by where they are around it.
//
// `pause` silences the whole game at once (sources marked ignoreListenerPause excepted):
// every playing source holds its place and resumes where it was when the pause is lifted.
// It is process-wide, so a pause set in the menu persists into every scene loaded after,
// until someone sets it false.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sl {

class AudioListener : public Component {
  public:
    ~AudioListener() override;

    static bool pause;
    static float volume;  // master gain, 0..1

    // The listener that hears: the first enabled one on an active object, or nullptr (then
    // 3D sources are heard as from the world origin).
    static AudioListener* Current();

    void OnEnable() override;
    void OnDisable() override;
    void DumpState(Value& out) const override;
};

}  // namespace sl
