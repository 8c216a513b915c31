#pragma once
// The continue window of the retry panel: a countdown label and a circular spinner; when
// the window runs out the panel closes and the level fails.
//
// The label shows the time left rounded (halves away from zero) and is last written while
// more than 0.5 s remain, so the panel closes with it showing 1.
#include "platform/core/Behaviour.h"

namespace sl {

class Image;
class Text;
template <typename C>
class TypeBuilder;

class RetryToCountinue : public Behaviour {
  public:
    static constexpr float kSpinnerFrom = 4.1f;  // the spinner moves once this little is left
    static constexpr float kCloseAt = 0.5f;

    float StartTimer = 5;
    bool stopTimer = false;
    Ref<Image> waitSpiner;
    Ref<Text> timerText;
    Ref<GameObject> tapToCouninte;
    Ref<Text> _coinButtonsText;

    void OnEnable() override;
    void Update() override;
    void DisablePanel();
    void DisableDelaySpiner();

    static void Describe(TypeBuilder<RetryToCountinue>& t);
};

}  // namespace sl
