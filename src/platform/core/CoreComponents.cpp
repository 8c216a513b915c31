// The core's component types that scene files may name.
#include "platform/core/Transform.h"
#include "platform/script/Registry.h"

namespace sl {

void RegisterCoreComponents() {}

}  // namespace sl
