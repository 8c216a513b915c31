#pragma once
// The engine's systems in the order the frame needs them, for the game, its tools and
// tests that want the whole engine: input, UI, physics, animation, sound, the service
// stand-ins, and (in a window) drawing. Why this order: the top of core/Engine.h.
#include "platform/core/Engine.h"
#include "platform/sdk/StandIn.h"

namespace sl {

struct SystemsOptions {
    sdk::StandInOverrides ads;  // fill rate, rewarded availability and load time
};

void AddStandardSystems(Engine& engine, const SystemsOptions& options = {});

}  // namespace sl
