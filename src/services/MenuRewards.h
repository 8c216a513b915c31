#pragma once
// Which reward the menu's next rewarded video pays. The energy panel's video button asks
// for an energy cell, the coins button for coins; the advertising service's completion
// event does not say which video it was, so the request is remembered here and the menu
// pays it on the completion, once. A video that is skipped or never shown pays nothing;
// the next request replaces the one before, and leaving the menu forgets it.
namespace sl {

enum class MenuReward { None, Coins, Energy };

class MenuRewards {
  public:
    MenuRewards() = delete;

    // Remembers the reward, then asks the ad façade for a rewarded video.
    static void Request(MenuReward reward);
    static MenuReward pending();
    // The pending reward, now cleared.
    static MenuReward Take();
    static void Forget();
};

}  // namespace sl
