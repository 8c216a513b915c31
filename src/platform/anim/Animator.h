#pragma once
// A state machine over clips, driven by parameters that scripts set. Written in a scene
// (the "controller" field, inline) or in a controller file under content/:
//
//   {"clips": [CLIP, "anim/press.json"],
//    "parameters": [{"name": "Button", "type": "bool", "default": true},
//                   {"name": "RandomId", "type": "int"}, {"name": "Go", "type": "trigger"}],
//    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Pressed", "clip": "press", "speed": 1}],
//    "defaultState": "Idle",
//    "transitions": [{"from": "Idle", "to": "Pressed", "duration": 0.1,
//                     "conditions": [{"parameter": "Button", "mode": "IfNot"}]},
//                    {"from": "Any", "to": "Idle", "conditions": [{"parameter": "Go", "mode": "If"}]}]}
//
// Modes: "If" / "IfNot" (bools and triggers), "Equals", "NotEqual", "Greater", "Less" (with
// "threshold"). A transition may also wait for "exitTime" (a fraction of the state's clip);
// one without conditions waits for the clip's end. Each frame the first transition that
// holds, those from "Any" first, cross-fades to its state over "duration" seconds and uses
// up the triggers it tested. Clips that play once hold their last frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Component.h"
#include "platform/script/Registry.h"

namespace sl {

struct AnimatorController {
    enum class ParamType { Float, Int, Bool, Trigger };
    struct Parameter {
        std::string name;
        ParamType type = ParamType::Float;
        float defaultValue = 0;
    };
    struct Condition {
        enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
        int parameter = 0;  // index into parameters
        Mode mode = Mode::If;
        float threshold = 0;
    };
    struct State {
        std::string name;
        std::string clip;
        float speed = 1;
    };
    struct Transition {
        int from = -1;  // state index; -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        float duration = 0.25f;
        float exitTime = -1;  // < 0: none
        bool canTransitionToSelf = false;
    };
    ClipList clips;
    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;
    std::string file;
    Value source;

    int FindParameter(const std::string& name) const;
    int FindState(const std::string& name) const;
    static bool Parse(const Value& v, AnimatorController& out, LoadContext& ctx, std::string& error);
};

struct ControllerRef {
    std::shared_ptr<const AnimatorController> controller;
};

template <>
struct FieldCodec<ControllerRef> {
    static bool Read(const Value& v, ControllerRef& out, LoadContext& ctx, std::string& err);
    static Value Write(const ControllerRef& c, const SaveContext& ctx);
};

class Animator : public Component {
  public:
    ControllerRef controller;
    float speed = 1;
    bool unscaledTime = false;

    void SetFloat(const std::string& name, float v);
    void SetInteger(const std::string& name, int v);
    void SetBool(const std::string& name, bool v);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    // Jumps to a state at once (no fade).
    void Play(const std::string& state);
    void CrossFade(const std::string& state, float seconds);
    const std::string& currentState() const;
    bool IsInTransition() const { return transitionTo_ >= 0; }
    float GetCurrentStateNormalizedTime() const;

    void Advance(float dt);
    void OnLoaded() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(TypeBuilder<Animator>& t);
    static std::vector<Ref<Animator>> Enabled();

  private:
    bool Prepare();
    float* Param(const std::string& name, AnimatorController::ParamType want, const char* what);
    const float* Param(const std::string& name) const;
    void Enter(int state, float duration);
    bool Holds(const AnimatorController::Transition& t) const;
    void SetTriggerByName(std::string n) { SetTrigger(n); }
    void SetBoolTrue(std::string n) { SetBool(n, true); }
    void SetBoolFalse(std::string n) { SetBool(n, false); }
    void PlayByName(std::string n) { Play(n); }
    const AnimatorController* prepared_ = nullptr;
    std::vector<float> values_;
    ClipPlayer player_;
    int current_ = -1;
    int transitionTo_ = -1;
};

}  // namespace sl
