#pragma once
// The scene-file value type moved to core/ (the state dump and the layer table use it); this
// name stays for code written before the move.
#include "platform/core/Value.h"
