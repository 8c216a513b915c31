/*
 * Keeps one pending reward for the whole program: Request sets it before the video is asked for,
 * and Take clears it while returning it, so a second Take yields None.
 */
#include "services/MenuRewards.h"

#include "services/AdsUtility.h"

namespace sl {

namespace {
MenuReward pendingReward = MenuReward::None;
}

void MenuRewards::Request(MenuReward reward) {
    pendingReward = reward;
    AdsUtility::showRewardedVideo();
}

MenuReward MenuRewards::pending() {
    return pendingReward;
}

MenuReward MenuRewards::Take() {
    MenuReward r = pendingReward;
    pendingReward = MenuReward::None;
    return r;
}

void MenuRewards::Forget() {
    pendingReward = MenuReward::None;
}

}  // namespace sl
