#pragma once
// The UI's part of the frame: routes this frame's pointers right after input (so a tap acts
// before the scripts' Update of the same frame), moves the keyboard's and pads' focus, fades
// the touch controls, and updates the widgets' state colours.
// Add it after the InputSystem.
#include "platform/core/EngineSystem.h"

namespace sl {

class UiSystem : public EngineSystem {
  public:
    UiSystem();
    ~UiSystem() override;
    const char* Name() const override { return "ui"; }
    void BeginFrame() override;
    void AfterLateUpdate() override;
};

}  // namespace sl
