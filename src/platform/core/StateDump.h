#pragma once
// The state dump that tests and tools read: scene, frame, time, every stored key, every
// object's activity and what its components show, the log, and the sections other parts
// add ("analytics", "ads").
#include <functional>
#include <string>

#include "platform/core/Value.h"

namespace sl {

class StateDump {
  public:
    static Value Build();
    static bool WriteFile(const std::string& path, std::string& error);
    // A top-level member filled when a dump is built (for example "ads": the requests made).
    static void SetSection(const std::string& name, std::function<Value()> fill);
    static void ClearSections();
};

}  // namespace sl
