#pragma once
// The engine system that owns the physics world: `engine.AddSystem(std::make_unique<PhysicsSystem>())`.
// Each physics step of the frame loop steps the world once with Time::fixedDeltaTime (0.01 s
// by default) and then hands out contact and trigger events. Components enabled before the
// system was added join it when it is made.
//
// The solver runs `solverIterations` iterations a step (10 by default); joints may ask for
// more of their own (Joint::solverIterations).
#include <memory>

#include "platform/core/EngineSystem.h"

class btDiscreteDynamicsWorld;

namespace sl {

namespace physics {
class PhysicsWorld;
}

class PhysicsSystem : public EngineSystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    const char* Name() const override { return "Physics"; }
    void FixedStep(float dt) override;
    void OnSceneUnloading() override;
    void OnSceneLoaded() override;

    int solverIterations() const;
    void set_solverIterations(int n);

    physics::PhysicsWorld& world() { return *world_; }
    // Tools and benchmarks only.
    btDiscreteDynamicsWorld* bulletWorld() const;

  private:
    std::unique_ptr<physics::PhysicsWorld> world_;
};

}  // namespace sl
