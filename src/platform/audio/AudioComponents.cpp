// The component types of this folder that scene files may name.
#include "platform/script/Registry.h"

namespace sl {

void RegisterAudioComponents() {}

}  // namespace sl
