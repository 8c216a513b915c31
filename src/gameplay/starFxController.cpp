/*
 * Switches on the first `ea` effects of starFX one by one, on a countdown that Update runs down by
 * the frame time. Reset puts every effect out and rewinds the countdown; Start calls it once, and
 * the down arrow calls it again. When the target is reached `isEnd` holds the countdown until the
 * next Reset.
 */
#include "gameplay/starFxController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/script/Registry.h"

namespace sl {

Ref<starFxController> starFxController::myStarFxController;

void starFxController::Awake() {
    myStarFxController = this;
}
void starFxController::Start() {
    Reset();
}

void starFxController::Reset() {
    for (auto& fx : starFX)
        if (fx) fx->SetActive(false);
    currentEa = 0;
    isEnd = false;
    // The first star waits a full delay too.
    currentDelay = delay;
}

void starFxController::Update() {
    if (!isEnd) {
        currentDelay -= Time::deltaTime;
        if (currentDelay <= 0) {
            // Never more stars than there are effects.
            int target = std::clamp(ea, 0, int(starFX.size()));
            // With ea 2 and delay 0.5 the stars come on at about 0.5 and 1.0 seconds, and `isEnd`
            // is set at about 1.5.
            if (currentEa >= target) {
                isEnd = true;
                currentEa = 0;
                currentDelay = delay;
            } else {
                currentDelay = delay;
                if (GameObject* fx = starFX[size_t(currentEa)].get()) fx->SetActive(true);
                ++currentEa;
            }
        }
    }
    if (Input::GetKeyDown(KeyCode::DownArrow)) Reset();
}

void starFxController::Describe(TypeBuilder<starFxController>& t) {
    t.field("starFX", &starFxController::starFX)
        .field("ea", &starFxController::ea)
        .field("currentEa", &starFxController::currentEa)
        .field("delay", &starFxController::delay)
        .field("currentDelay", &starFxController::currentDelay)
        .field("isEnd", &starFxController::isEnd);
    t.method("Reset", &starFxController::Reset);
}

}  // namespace sl
