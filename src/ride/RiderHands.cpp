/*
 * Turns the wanted controls into input for the bike. Apply handles the jump first, then tilt, then
 * either touches on the control images or the controller's button flags, chosen by forMobile;
 * Release clears the wishes and sends them through the same path. Touches and the jump are
 * remembered as held, so repeated calls act only on changes.
 */
#include "ride/RiderHands.h"

#include <algorithm>

#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"

namespace sl {

void RiderHands::Apply(Motorcycle_Controller& mc) {
    if (jump != jumpHeld_) {
        // The level's jump button; a bare ride (no HUD) has none, and gets what it would do.
        if (!Input::InjectPointerOnObject("JumpButton", jump) && jump) mc.isJump = true;
        jumpHeld_ = jump;
    }
    if (mc.usingAccelerometer) {
        // Tilt steering turns the frame by the tilt alone; the buttons only move the rider.
        float x = leanBack ? -1.0f : leanForward ? 1.0f : 0.0f;
        if (mc.forMobile) x = -x;
        Input::InjectTilt({x, -0.5f, -0.85f});
    }
    if (mc.forMobile) {
        const Ref<Image>* images[4] = {&mc.throttleTexture, &mc.brakeTexture, &mc.leftTexture,
                                       &mc.rightTexture};
        // The order must match images: index i is also the mask bit and the finger offset. Under
        // tilt steering the lean entries are false, so a lean touch still held is let go.
        bool want[4] = {throttle, brake, leanBack && !mc.usingAccelerometer,
                        leanForward && !mc.usingAccelerometer};
        for (int i = 0; i < 4; ++i) {
            bool held = (touchMask_ >> i) & 1;
            if (held == want[i]) continue;
            Image* img = images[i]->get();
            RectTransform* rt = img ? img->rectTransform() : nullptr;
            // The mask bit stays as it was, so the touch is tried again on the next call.
            if (!rt) continue;
            Input::InjectTouch(firstFinger_ + i, rt->screenCenter(), want[i]);
            touchMask_ ^= 1 << i;
        }
        return;
    }
    mc.isAccBtn = throttle;
    mc.isBrakeBtn = brake;
    mc.isLeftBtn = leanBack;
    mc.isRightBtn = leanForward;
}

void RiderHands::Release(Motorcycle_Controller& mc) {
    throttle = brake = leanBack = leanForward = jump = false;
    // Apply is skipped only when the bike reads touches, tilt is off and nothing is held.
    if (touchMask_ || jumpHeld_ || mc.usingAccelerometer || !mc.forMobile) Apply(mc);
}

std::vector<Vector3> RiderHands::Mines() {
    std::vector<Vector3> at;
    for (Behaviour* b : FindObjectsOfType<Behaviour>())
        if (b->typeInfo() && b->typeInfo()->name == "landmines") at.push_back(b->transform()->position());
    std::sort(at.begin(), at.end(), [](Vector3 a, Vector3 b) { return a.x < b.x; });
    return at;
}

}  // namespace sl
