#pragma once
// The count-up of a result label: filler texts flash by, then the real value settles, and
// the next count-up of the chain is switched on. The last one of the complete panel also
// asks for the level-complete interstitial and plays the panel buttons' entrance.
//
// The chain's later labels are authored with this component switched off; switching it on
// (with its object active) starts their count-up.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace sl {

class Animation;
class Text;
template <typename C>
class TypeBuilder;

class LetterTyping : public Behaviour {
  public:
    static constexpr float kStep = 0.05f;     // seconds each filler text shows
    static constexpr float kAdsDelay = 0.3f;  // real seconds before the interstitial
    static constexpr float kTickVolume = 0.2f;

    Ref<Text> MyText;
    std::vector<std::string> randomValues;
    std::string orginalValue;  // decimal integer text
    float initalDelay = 0;
    Ref<LetterTyping> _nextToShow;
    bool play_ticksound = false;
    bool showAdsOnComplete = false;
    Ref<Animation> lvlCompleteButtonAnimation;

    void OnEnable() override;
    void startPrinting();

    // The value to count up to; 0 when the text is not a decimal integer.
    int Target() const;

    static void Describe(TypeBuilder<LetterTyping>& t);

  private:
    Routine CountUp();
    Routine AdsAfterCountUp();
    void SwitchOnNext();
};

}  // namespace sl
