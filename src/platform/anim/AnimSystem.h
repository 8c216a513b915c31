#pragma once
// The animation step of the frame: after the scripts' LateUpdate, every enabled Animation
// and Animator advances (scaled time unless it asks for real time), writes its pose and
// calls the events it passed. Add it with the other systems; without it nothing animates.
#include "platform/core/EngineSystem.h"

namespace sl {

class AnimSystem : public EngineSystem {
  public:
    const char* Name() const override { return "animation"; }
    void AfterLateUpdate() override;
};

}  // namespace sl
