#pragma once
// The star timer: a bar on the HUD that starts full and drains as the level clock
// (`GamePlayDesign::timeS`) eats the level's time budget T; three star markers sit on it
// where the fill crosses the thresholds set by the level's perfect time P. At the finish
// the stars still covered are the level's time stars, stored as "star" + (N - 1).
//
// Without a usable budget for the level (the table lacks it, or it is not a whole number of
// seconds above 0) there is nothing to drain against: the bar stays full, the markers sit
// at 20, 245 and 490, and the finish rates 3 stars, so what is stored agrees with what the
// bar showed. A perfect time the scene lacks counts as 0.
//
// The bar is set up on its first enable in a scene. Enabled again later (its object switched
// off and on, as the HUD is during a run) it goes on from where it was.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Sprite.h"

namespace sl {

class Image;
template <typename C>
class TypeBuilder;

class StarTimerBarHandler : public Behaviour {
  public:
    static constexpr float kBarLength = 490.0f;
    static constexpr float kFirstMarkerX = 20.0f;

    std::vector<float> levelTimers;         // budget T per level index
    std::vector<float> levelPerfectTimers;  // perfect time P per level index
    Ref<Image> starTimerFiller;
    Ref<Transform> star1, star2, star3;
    int selectedLevel = 0;  // level index, N - 1
    float starPos1 = 0, starPos2 = 0, starPos3 = 0;
    int gaindStar = 0;
    Ref<Image> star1Image, star2Image, star3Image;
    Sprite starActiveSprite, starDeactiveSprite;
    float starlimit = 0;
    bool startTimerBar = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    int CheckStarGained();
    void StarPassed();
    void ReadLevelTimeFromFile();

    // The level's budget is known (T > 0): the bar drains.
    bool hasBudget() const { return hasBudget_; }

    // Stars for a fill f against the thresholds: >= for two and three stars, any fill for one.
    static int StarsForFill(float fill, float pos1, float pos2, float pos3);
    // The fill's next value, easing towards the target of a clock at `timeS`.
    static float EaseFill(float fill, float budget, float timeS, float dt);

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<StarTimerBarHandler>& t);

  private:
    Routine StartBarAfterDelay();
    float fill() const;
    void set_fill(float f);
    bool hasBudget_ = false;
    float budget_ = 0;
    bool setUp_ = false;
};

}  // namespace sl
