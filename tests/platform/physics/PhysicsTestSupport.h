#pragma once
// A headless engine whose frames are exactly one physics step, with the physics system,
// small builders for bodies and ground, and a script that records what it is told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sl::test {

struct QuietLog {
    QuietLog() {
        Log::SetEcho(false);
        Log::Clear();
    }
    ~QuietLog() { Log::SetEcho(true); }
};

inline EngineOptions OneStepFrames() {
    EngineOptions o;
    o.frameTime = 0.01;  // one physics step a frame
    return o;
}

struct PhysicsWorldTest : ::testing::Test, QuietLog {
    PhysicsWorldTest() : engine(OneStepFrames()) {
        physics = static_cast<PhysicsSystem*>(engine.AddSystem(std::make_unique<PhysicsSystem>()));
    }
    Engine engine;
    PhysicsSystem* physics = nullptr;

    // A box, dynamic when mass > 0, static otherwise.
    GameObject* Box(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, float mass = 1,
                    Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->set_position(pos);
        if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
        go->AddComponent<BoxCollider>()->set_size(size);
        return go;
    }
    GameObject* Ball(const std::string& name, Vector3 pos, float radius = 0.5f, float mass = 1) {
        GameObject* go = GameObject::Create(name);
        go->transform()->set_position(pos);
        if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
        go->AddComponent<SphereCollider>()->set_radius(radius);
        return go;
    }
    // Flat ground at y = 0 from x = -50 to 50.
    GameObject* Ground(const std::string& name = "Ground") {
        GameObject* go = GameObject::Create(name);
        go->set_tag("Ground");
        go->AddComponent<GroundCollider>()->set_points({{-50, 0}, {50, 0}});
        return go;
    }
};

// Records the physics events a script receives as "<receiver> <event> <other>".
class EventRecorder : public Behaviour {
  public:
    std::vector<std::string>* out = nullptr;
    std::vector<Collision> collisions;
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Add("enter", c.gameObject->name());
    }
    void OnTriggerEnter(Collider* c) override { Add("trigger-enter", c->gameObject()->name()); }
    void OnTriggerExit(Collider* c) override { Add("trigger-exit", c->gameObject()->name()); }

  private:
    void Add(const char* what, const std::string& other) {
        if (out) out->push_back(gameObject()->name() + " " + what + " " + other);
    }
};

}  // namespace sl::test
