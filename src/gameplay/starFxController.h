#pragma once
// The star reveal of the complete panel: the earned stars switch on one after another,
// `delay` seconds apart. The down-arrow key replays it.
#include <vector>

#include "platform/core/Behaviour.h"

namespace sl {

template <typename C>
class TypeBuilder;

class starFxController : public Behaviour {
  public:
    std::vector<Ref<GameObject>> starFX;  // the three star effects, in order
    int ea = 0;                           // stars to reveal, 0..3; set before the panel shows
    int currentEa = 0;
    float delay = 0.5f;
    float currentDelay = 0;
    bool isEnd = false;
    static Ref<starFxController> myStarFxController;

    void Awake() override;
    void Start() override;
    void Update() override;
    void Reset();

    static void Describe(TypeBuilder<starFxController>& t);
};

}  // namespace sl
