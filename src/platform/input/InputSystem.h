#pragma once
// The frame loop's input step: applies the queued device and scripted input first thing in
// each frame. Add it before the UI system, which routes the pointers it produces.
#include "platform/core/EngineSystem.h"

namespace sl {

class InputSystem : public EngineSystem {
  public:
    InputSystem();
    ~InputSystem() override;
    const char* Name() const override { return "input"; }
    void BeginFrame() override;
};

}  // namespace sl
