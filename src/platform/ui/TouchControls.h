#pragma once
// On-screen controls for fingers (a ride's throttle, brake, lean, jump and nitro buttons).
// While the player rides with the keyboard or a pad they fade out, and a touch (or a click)
// brings them back. Faded, they still take taps, so that touch also works the button under
// it. The fade is a CanvasGroup's alpha on the same object (one is added when there is none;
// an alpha the scene gave it is kept as the most it fades in to). Their buttons are not
// focused by the keyboard or a pad (ui/Navigation): the pad has its own controls for them.
#include <vector>

#include "platform/core/Component.h"
#include "platform/script/Registry.h"

namespace sl {

class CanvasGroup;

class TouchControls : public Component {
  public:
    float fadeOutSeconds = 0.4f;  // a short fade, so they do not pop
    float fadeInSeconds = 0.15f;

    // 0 faded out .. 1 shown, before the scene's own alpha.
    float fade() const { return fade_; }
    // They are wanted on screen: nothing yet, or a finger or the mouse, was used last.
    static bool Wanted();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<TouchControls>& t);

    // Once a frame, on real time (the fade goes on while the game is paused).
    static void UpdateAll(float unscaledDt);

  private:
    void Apply();
    CanvasGroup* group_ = nullptr;
    float sceneAlpha_ = 1;
    float fade_ = 1;
};

}  // namespace sl
