/*
 * Counts StartTimer down each frame while the panel is enabled, mirroring it in a label and, near
 * the end, a spinner. Once the time is down to kCloseAt, the next Update hides the panel and calls
 * LevelFail. Setting stopTimer earlier holds the countdown, so that end is not reached.
 */
#include "gameplay/RetryToCountinue.h"

#include <string>

#include "gameplay/GamePlayDesign.h"
#include "gameplay/GameplayUtil.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/script/Registry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace sl {

void RetryToCountinue::OnEnable() {
    waitSpiner->set_fillAmount(1);
    _coinButtonsText->text = std::to_string(GamePlayDesign::kContinueCost);
}

void RetryToCountinue::Update() {
    if (StartTimer > kCloseAt) {
        if (!stopTimer) StartTimer -= Time::deltaTime;
        if (StartTimer > kCloseAt) timerText->text = gameplay::FixedNoDecimals(StartTimer);
        // The step is the frame time over the time left, so the spinner speeds up: a 0.02 s frame
        // takes off 0.005 at 4 s and 0.02 at 1 s. The check above 0 guards the division after a
        // long frame.
        if (StartTimer <= kSpinnerFrom && StartTimer > 0)
            waitSpiner->set_fillAmount(waitSpiner->fillAmount() - Time::deltaTime / StartTimer);
    } else {
        stopTimer = true;
        DisablePanel();
    }
}

void RetryToCountinue::DisablePanel() {
    // Hidden before the lookup, so the panel is closed even when there is no GamePlayDesign.
    gameObject()->SetActive(false);
    GamePlayDesign* gp = GamePlayDesign::Instance();
    if (!gp) FailNullRef("GamePlayDesign.instance");
    gp->LevelFail(0.01f);
}

void RetryToCountinue::DisableDelaySpiner() {
    timerText->gameObject()->SetActive(false);
    waitSpiner->gameObject()->SetActive(false);
    tapToCouninte->SetActive(true);
}

void RetryToCountinue::Describe(TypeBuilder<RetryToCountinue>& t) {
    t.field("StartTimer", &RetryToCountinue::StartTimer)
        .field("stopTimer", &RetryToCountinue::stopTimer)
        .field("waitSpiner", &RetryToCountinue::waitSpiner)
        .field("timerText", &RetryToCountinue::timerText)
        .field("tapToCouninte", &RetryToCountinue::tapToCouninte)
        .field("_coinButtonsText", &RetryToCountinue::_coinButtonsText);
    t.method("DisablePanel", &RetryToCountinue::DisablePanel)
        .method("DisableDelaySpiner", &RetryToCountinue::DisableDelaySpiner);
}

}  // namespace sl
