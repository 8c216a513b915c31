/*
 * Fades on-screen controls by the last input device used. Awake finds or adds the canvas group and
 * records its alpha, UpdateAll moves the fade of the enabled controls towards 0 or 1, and Apply
 * writes the product of the two to the group.
 */
#include "platform/ui/TouchControls.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Value.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

namespace sl {

namespace {
std::vector<TouchControls*>& Enabled() {
    static std::vector<TouchControls*> v;
    return v;
}
}  // namespace

bool TouchControls::Wanted() {
    InputDevice d = Input::lastDevice();
    return d != InputDevice::Keyboard && d != InputDevice::Pad;
}

void TouchControls::Awake() {
    group_ = GetComponent<CanvasGroup>();
    if (!group_) group_ = gameObject()->AddComponent<CanvasGroup>();
    // Must be read before the first Apply, which overwrites the group's alpha; read later, a faded
    // value would pass for the scene's own.
    sceneAlpha_ = group_->alpha;
    // A scene that opens mid-ride (a restart, a checkpoint) shows them as they are wanted,
    // without a fade.
    fade_ = Wanted() ? 1.0f : 0.0f;
    Apply();
}

void TouchControls::OnEnable() {
    Enabled().push_back(this);
}

void TouchControls::OnDisable() {
    std::erase(Enabled(), this);
}

void TouchControls::Apply() {
    if (group_ && group_->IsAlive()) group_->alpha = sceneAlpha_ * fade_;
}

void TouchControls::UpdateAll(float unscaledDt) {
    bool wanted = Wanted();
    for (TouchControls* t : Enabled()) {
        float target = wanted ? 1.0f : 0.0f;
        if (t->fade_ == target) continue;
        float seconds = wanted ? t->fadeInSeconds : t->fadeOutSeconds;
        // With 0.4 seconds and a 0.04 second frame the fade moves by 0.1. Zero or negative seconds
        // jump straight to the target, which also avoids a division by zero.
        t->fade_ = seconds > 0 ? Mathf::MoveTowards(t->fade_, target, unscaledDt / seconds) : target;
        t->Apply();
    }
}

void TouchControls::DumpState(Value& out) const {
    out["fade"] = double(fade_);
}

void TouchControls::Describe(TypeBuilder<TouchControls>& t) {
    t.field("fadeOutSeconds", &TouchControls::fadeOutSeconds)
        .field("fadeInSeconds", &TouchControls::fadeInSeconds);
}

}  // namespace sl
