#pragma once
// A placeholder script of the rewarded-video buttons; it does nothing.
#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"

namespace sl {

class rewardedvideo : public Behaviour {
  public:
    void Start() override {}
    void Update() override {}
    void rewardedVideoFtn() {}

    static void Describe(TypeBuilder<rewardedvideo>& t) {
        t.method("rewardedVideoFtn", &rewardedvideo::rewardedVideoFtn);
    }
};

}  // namespace sl
