#pragma once
// What a button click (or a press, a release, a slider move) calls: methods bound in the
// scene file, each a registered method of a component on some object, with a fixed string,
// int, float or bool argument, and listeners added by code.
//
//   "onClick": [{"target": "Scripts", "component": "MainMenu", "method": "MainMenuButtons",
//                "arg": "play"}]
//
// "component" may be left out (the first component of the target that has the method);
// "arg" must match the method's argument. A float method bound without "arg" receives the
// event's own value (a slider's value). Bindings are checked when the file loads.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Value.h"
#include "platform/script/FieldCodec.h"

namespace sl {

struct PersistentCall {
    Ref<GameObject> target;
    std::string component;  // type name; empty: any component with the method
    std::string method;
    Value arg;  // null: none (or the event's value)
};

class UiEvent {
  public:
    std::vector<PersistentCall> calls;

    void AddListener(std::function<void()> fn);
    void AddListener(std::function<void(float)> fn);
    void RemoveAllListeners();
    int listenerCount() const { return int(listeners_.size()); }
    // Calls every bound method, then every listener. `value` is passed to float methods
    // bound without an argument and to float listeners.
    void Invoke(float value = 0) const;

    // The component a call reaches, or nullptr with the reason.
    static Component* FindReceiver(const PersistentCall& c, std::string& why);

  private:
    std::vector<std::function<void(float)>> listeners_;
};

template <>
struct FieldCodec<UiEvent> {
    static bool Read(const Value& v, UiEvent& out, LoadContext& ctx, std::string& err);
    static Value Write(const UiEvent& e, const SaveContext& ctx);
};

}  // namespace sl
