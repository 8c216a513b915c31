#pragma once
// Content files by path moved to core/ (every floor of the engine reads them); this name stays
// for code written before the move.
#include "platform/core/Resources.h"
