#pragma once
// What the bike's wheels touch: fan zones that lift or push the bike, pickups, see-through
// pipes, ground pieces that fall away (`Wheels`), bridges that break under the rear wheel
// (`WheelsTriggers`), and the dust trail on dirt (`BikeTrailDustHandler`). Each wheel is a
// direct child of the bike's root, which carries the Motorcycle_Controller.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"
#include "ride/RideFx.h"

namespace sl {

class Motorcycle_Controller;
class Rigidbody;

class Wheels : public Behaviour {
  public:
    static constexpr float kFallDelay = 0.35f;
    static constexpr float kFallenLifetime = 2.0f;

    ride::MaterialRef pipeOrigMat;
    ride::MaterialRef pipeTranMat;
    bool isFanOn = false;
    bool isFanOn2 = false;

    void Start() override { isFanOn = false; }
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    static void Describe(TypeBuilder<Wheels>& t);

  private:
    Motorcycle_Controller& Controller() const;
    Routine ReleaseGround(Ref<Rigidbody> piece);
    void Pickup(GameObject& star, int index);
};

class WheelsTriggers : public Behaviour {
  public:
    static constexpr float kBridgeDelay = 0.1f;
    static constexpr float kBridgeCameraDistance = 12.0f;

    ride::MaterialRef pipeOrigMat;
    ride::MaterialRef pipeTranMat;

    void OnCollisionEnter(const Collision& c) override;
    void OnTriggerExit(Collider* other) override;

    static void Describe(TypeBuilder<WheelsTriggers>& t);

  private:
    Routine ReleaseBridge(Ref<Rigidbody> bridge);
};

class BikeTrailDustHandler : public Behaviour {
  public:
    Ref<GameObject> dustParticle;

    void OnCollisionEnter(const Collision& c) override;

    static void Describe(TypeBuilder<BikeTrailDustHandler>& t) {
        t.field("dustParticle", &BikeTrailDustHandler::dustParticle);
    }
};

}  // namespace sl
