/*
 * Builds the engine's full set of systems in one call and adds two sections to the state dump. The
 * order of the AddSystem calls is the order the systems are handed to the engine, so a new system
 * has to go in at the right point.
 */
#include "platform/StandardSystems.h"

#include "platform/anim/AnimSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/StateDump.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/sdk/SdkSystem.h"
#include "platform/ui/UiSystem.h"

namespace sl {

void AddStandardSystems(Engine& engine, const SystemsOptions& options) {
    engine.AddSystem(std::make_unique<InputSystem>());
    engine.AddSystem(std::make_unique<UiSystem>());
    engine.AddSystem(std::make_unique<PhysicsSystem>());
    engine.AddSystem(std::make_unique<AnimSystem>());
    engine.AddSystem(std::make_unique<AudioSystem>());
    engine.AddSystem(std::make_unique<sdk::SdkSystem>(options.ads));
    StateDump::SetSection("ads", [] { return Value(sdk::AdsDumpList()); });
    StateDump::SetSection("analytics", [] { return Value(sdk::AnalyticsDumpList()); });
}

}  // namespace sl
