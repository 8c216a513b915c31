// Every game component type the scene files may name, in one explicit list.
#include "components.h"

#include "platform/script/Registry.h"

namespace sl {

void RegisterGameComponents() {}

}  // namespace sl
