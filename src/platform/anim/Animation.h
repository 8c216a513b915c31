#pragma once
// Legacy clip playback on an object: named clips played, cross-faded and stopped by
// scripts, buttons and other clips' events. With `playAutomatically` the default clip
// (`clip`, else the first) starts each time the component is enabled; disabling it stops
// and rewinds every clip. Time is scaled unless `unscaledTime` (pause menus).
#include <memory>
#include <string>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Component.h"
#include "platform/script/Registry.h"

namespace sl {

class Animation : public Component {
  public:
    ClipList clips;
    std::string clip;
    bool playAutomatically = true;
    bool unscaledTime = false;

    bool Play();
    bool Play(const std::string& name);
    bool CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // The state of a clip (time, speed, weight), or nullptr.
    AnimationState* state(const std::string& name);
    void AddClip(std::shared_ptr<const AnimationClip> c);
    int GetClipCount() const { return int(clips.clips.size()); }

    // One step of the animation system.
    void Advance(float dt);

    void OnLoaded() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Animation>& t);
    static std::vector<Ref<Animation>> Enabled();

  private:
    void SyncStates();
    void PlayByName(std::string name) { Play(name); }
    void CrossFadeByName(std::string name) { CrossFade(name); }
    void StopAll() { Stop(); }
    ClipPlayer player_;
};

}  // namespace sl
