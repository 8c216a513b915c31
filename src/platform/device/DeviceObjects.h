#pragma once
// The small scripts that keep the movie card and the toast running frame by frame. They
// sit on objects of their own ("FullScreenMovie", "Toast") that survive scene loads, made
// when first needed; their state is what Handheld::movie() and Toast report.
#include "platform/core/Behaviour.h"

namespace sl {

class MovieCard : public Behaviour {
  public:
    void Update() override;
    void OnDestroy() override;
    void DumpState(Value& out) const override;
};

class ToastNotice : public Behaviour {
  public:
    void Update() override;
    void OnDestroy() override;
    void DumpState(Value& out) const override;
};

}  // namespace sl
