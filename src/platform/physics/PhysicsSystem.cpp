/*
 * Owns the physics world and connects it to the engine: fixed steps and scene events are passed on
 * to it, and drawing takes body poses from it.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Interpolation.h"

namespace sl {

// The drawing callback holds a bare pointer to the world, so it must not outlive this object.
PhysicsSystem::PhysicsSystem() : world_(std::make_unique<physics::PhysicsWorld>()) {
    // Bodies are drawn between their last two steps.
    RenderInterpolation::SetSource(
        [w = world_.get()](float alpha, std::vector<InterpolatedPose>& out) { w->DrawnPoses(alpha, out); });
    // Components that came before the system: bodies first, so colliders find them.
    Engine* e = Engine::Current();
    // Without an engine there are no scenes to search; the world simply starts empty.
    if (!e) return;
    std::vector<GameObject*> objs = e->scenes().Objects();
    // Only components already awoken and active are enabled here, so none gets OnEnable ahead of
    // its Awake.
    for (GameObject* go : objs)
        for (Rigidbody* rb : go->GetComponents<Rigidbody>())
            if (rb->awoken() && rb->isActiveAndEnabled()) rb->OnEnable();
    for (GameObject* go : objs)
        for (Collider* c : go->GetComponents<Collider>())
            if (c->awoken() && c->isActiveAndEnabled()) c->OnEnable();
    // Joints come last, as they tie together bodies that the first pass added.
    for (GameObject* go : objs)
        for (Joint* j : go->GetComponents<Joint>())
            if (j->awoken() && j->isActiveAndEnabled()) j->OnEnable();
}

PhysicsSystem::~PhysicsSystem() {
    // Runs before world_ is destroyed, since members go after the destructor's body, so drawing
    // cannot call into a dead world.
    RenderInterpolation::SetSource(nullptr);
}

void PhysicsSystem::FixedStep(float dt) {
    world_->Step(dt);
}
// The flag stays set until OnSceneLoaded clears it.
void PhysicsSystem::OnSceneUnloading() {
    world_->set_sceneUnloading(true);
}
void PhysicsSystem::OnSceneLoaded() {
    world_->set_sceneUnloading(false);
}
int PhysicsSystem::solverIterations() const {
    return world_->solverIterations();
}
void PhysicsSystem::set_solverIterations(int n) {
    world_->set_solverIterations(n);
}
btDiscreteDynamicsWorld* PhysicsSystem::bulletWorld() const {
    return world_->bullet();
}

}  // namespace sl
