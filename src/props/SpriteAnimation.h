#pragma once
// The flip-book unlock of a button: the image (a child of the button) runs through its
// frames in 0.7 s, an alert sounds on the second frame, a spark shows ten frames before the
// end, and at the end the button itself becomes usable and its lock overlays (children 3
// and 4 of the button) go. The frame counter is never reset: it plays once per object.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Sprite.h"

namespace sl {

template <typename C>
class TypeBuilder;

class SpriteAnimation : public Behaviour {
  public:
    static constexpr float kLength = 0.7f;

    std::vector<Sprite> sprites;
    Ref<GameObject> sparkParticle;

    void OnEnable() override;
    int frameCounter() const { return counter; }
    static void Describe(TypeBuilder<SpriteAnimation>& t);

  private:
    Routine cakeCuttAnimation();
    void Pass();
    int counter = 0;
};

}  // namespace sl
