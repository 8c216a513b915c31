/*
 * Drives all playback from one place in the frame, Animations first and Animators second, each
 * with its own choice of clock.
 */
#include "platform/anim/AnimSystem.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"

namespace sl {

// Each entry is checked again just before its step, because an event fired earlier in the loop may
// have disabled or destroyed it.
void AnimSystem::AfterLateUpdate() {
    // Snapshots: events may enable, disable or destroy animations.
    for (auto& a : Animation::Enabled())
        if (Animation* p = a.get(); p && p->isActiveAndEnabled())
            p->Advance(p->unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    for (auto& a : Animator::Enabled())
        if (Animator* p = a.get(); p && p->isActiveAndEnabled())
            p->Advance(p->unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

}  // namespace sl
