// What the wheels touch: fan impulses per wheel, pickups, see-through pipes, the bridge the
// rear wheel breaks, falling ground pieces and the dust trail.
#include <gtest/gtest.h>

#include <cmath>

#include "RideTestSupport.h"
#include "platform/physics/Collision.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "ride/Wheels.h"

namespace sl {
namespace {

using test::RideFixture;

// Exercises the wheel components by calling their trigger and collision handlers directly, with
// objects made in code, and then stepping the engine to let impulses, delays and removals take
// effect. Bike has to be called first: it loads the rig, whose "Level" object Tagged needs, and
// fills in the pointers to the bike and its two wheels. Expected times are bracketed by one check
// just before and one just after.
struct RideWheels : RideFixture {
    void Bike(Vector3 at, bool ground) {
        LoadRig();
        if (ground) AddGround({{-50, 0}, {200, 0}});
        mc = SpawnBike(at);
        engine.StepFrames(1);
        front = mc->frontWheel->GetComponent<Wheels>();
        rear = mc->rearWheel->GetComponent<Wheels>();
    }
    // The default position is well away from the bike, so the only contacts are those a test
    // delivers by hand.
    GameObject* Tagged(const std::string& tag, Vector3 at = {50, 10, 0}) {
        GameObject* go = GameObject::Create(tag, GameObject::Find("Level")->transform());
        go->set_tag(tag);
        go->transform()->set_position(at);
        return go;
    }
    // Fills in only the other side of the contact, with no points or velocities. The body is
    // looked up on the object itself, so a plain collider gives a collision without one, which the
    // last part of the falling-ground test relies on.
    static Collision Touch(GameObject* other) {
        Collision c;
        c.gameObject = other;
        c.collider = other->GetComponent<Collider>();
        c.rigidbody = other->GetComponent<Rigidbody>();
        return c;
    }
    Motorcycle_Controller* mc = nullptr;
    Wheels* front = nullptr;
    Wheels* rear = nullptr;
};

TEST_F(RideWheels, FanImpulsesActPerWheel) {
    Bike({0, 40, 0}, false);  // falling freely: only gravity and the fans push
    GameObject* fan = Tagged("fan");
    Collider* zone = fan->AddComponent<BoxCollider>();
    zone->set_isTrigger(true);
    mc->isAccBtn = true;
    front->OnTriggerEnter(zone);
    rear->OnTriggerEnter(zone);
    EXPECT_TRUE(front->isFanOn && rear->isFanOn);
    EXPECT_TRUE(Log::Contains("sadncjka"));
    // The baseline momentum is taken after this step, so the throttle already counts in every step
    // measured.
    engine.Step();  // the frame reads the throttle
    float m = Mass(mc);
    float px = Momentum(mc, 0), py = Momentum(mc, 1);
    float t0 = Time::fixedTime;
    engine.StepFrames(3);
    // Three frames need not hold a fixed number of physics steps, so the steps are counted from
    // the fixed clock and the results are checked per step.
    int steps = int(std::lround((Time::fixedTime - t0) / Time::fixedDeltaTime));
    // Adds back what gravity took, 9.81 * m * 0.01 for each step, leaving only the fans' push. The
    // 0.01 is written in, so a different fixed time step would upset this sum.
    float dy = Momentum(mc, 1) - py + 9.81f * m * 0.01f * float(steps);
    float dx = Momentum(mc, 0) - px;
    // Two wheels, each (0.1, 1.0) a step while throttle is held.
    EXPECT_NEAR(dy / steps, 2.0f, 0.2f);
    EXPECT_NEAR(dx / steps, 0.2f, 0.05f);
    // Leaving the lifting zone stops the lift only.
    GameObject* push = Tagged("fan2");
    Collider* pushZone = push->AddComponent<BoxCollider>();
    pushZone->set_isTrigger(true);
    // The rear wheel is in both zones for a moment; each has its own flag, so leaving the first
    // must not clear the second.
    rear->OnTriggerEnter(pushZone);
    front->OnTriggerExit(zone);
    rear->OnTriggerExit(zone);
    EXPECT_FALSE(front->isFanOn || rear->isFanOn);
    EXPECT_TRUE(rear->isFanOn2);
    px = Momentum(mc, 0);
    t0 = Time::fixedTime;
    engine.StepFrames(3);
    steps = int(std::lround((Time::fixedTime - t0) / Time::fixedDeltaTime));
    // Gravity does not act along x, so no correction is needed here.
    EXPECT_NEAR((Momentum(mc, 0) - px) / steps, -10.0f, 0.5f) << "one wheel in the pushing zone: -10 a step";
    rear->OnTriggerExit(pushZone);
    EXPECT_FALSE(rear->isFanOn2);
}

TEST_F(RideWheels, APickupByAWheel) {
    Bike({0, 0, 0}, true);
    GameObject* star = Tagged("star1", {5, 3, 0});
    Collider* c = star->AddComponent<SphereCollider>();
    c->set_isTrigger(true);
    // Follows the object without keeping it alive, so it tests false once the star has been
    // destroyed.
    Ref<GameObject> s = star;
    rear->OnTriggerEnter(c);
    EXPECT_TRUE(GamePlayDesign::isStar[0]);
    EXPECT_EQ(BodyTrigger::Star, 1);
    EXPECT_TRUE(Log::Contains("True")) << "the entry's new value is logged";
    GameObject* smoke = GameObject::Find("CoinSmoke");
    EXPECT_EQ(smoke->transform()->position(), Vector3(5, 3, 0));
    EXPECT_TRUE(smoke->GetComponent<ParticleSystem>()->isPlaying());
    // The star is removed during this step and not inside the handler, which is why its removal is
    // checked only afterwards.
    engine.Step();
    EXPECT_FALSE(s);
}

TEST_F(RideWheels, APickupTouchedByWheelsAndBodyInOneFrameCountsOnce) {
    Bike({0, 0, 0}, true);
    auto* body = mc->GetComponentInChildren<BodyTrigger>();
    ASSERT_NE(body, nullptr);
    GameObject* star = Tagged("star3", {5, 3, 0});
    Collider* c = star->AddComponent<SphereCollider>();
    c->set_isTrigger(true);
    // All three touches are delivered in one physics step, before the pickup is gone.
    rear->OnTriggerEnter(c);
    // The star still exists at this point, so its disappearance cannot be what prevents a second
    // count.
    body->OnTriggerEnter(c);
    front->OnTriggerEnter(c);
    EXPECT_EQ(BodyTrigger::Star, 1);
    EXPECT_TRUE(GamePlayDesign::isStar[2]);
    EXPECT_FALSE(Motorcycle_Controller::crash) << "a taken pickup is still harmless to the body";

    GameObject* next = Tagged("star1", {8, 3, 0});
    Collider* n = next->AddComponent<SphereCollider>();
    n->set_isTrigger(true);
    body->OnTriggerEnter(n);
    rear->OnTriggerEnter(n);
    // One for star3 and one for star1, out of five touches in all.
    EXPECT_EQ(BodyTrigger::Star, 2) << "the body first, then a wheel: still one each";
}

TEST_F(RideWheels, PipesTurnSeeThroughAndBackWithTheRearWheel) {
    Bike({0, 0, 0}, true);
    GameObject* pipe = Tagged("pipe");
    auto* r = pipe->AddComponent<MeshRenderer>();
    Collider* c = pipe->AddComponent<BoxCollider>();
    c->set_isTrigger(true);
    front->OnTriggerEnter(c);
    EXPECT_EQ(r->sharedMaterial, front->pipeTranMat);
    front->OnTriggerExit(c);
    EXPECT_EQ(r->sharedMaterial, front->pipeTranMat) << "the front wheel leaving changes nothing";
    // Only this exit restores the pipe, so it stays see-through while the rear wheel is still
    // inside.
    rear->OnTriggerExit(c);
    EXPECT_EQ(r->sharedMaterial, rear->pipeOrigMat);
    auto* triggers = mc->rearWheel->GetComponent<WheelsTriggers>();
    // The same swap by the other wheel component, this time started by a collision but still
    // undone by a trigger exit.
    triggers->OnCollisionEnter(Touch(pipe));
    EXPECT_EQ(r->sharedMaterial, triggers->pipeTranMat);
    triggers->OnTriggerExit(c);
    EXPECT_EQ(r->sharedMaterial, triggers->pipeOrigMat);
}

TEST_F(RideWheels, OnlyTheRearWheelBreaksTheBridge) {
    Bike({0, 0, 0}, true);
    GameObject* bridge = Tagged("bridge break", {20, 3, 0});
    bridge->AddComponent<BoxCollider>()->set_size({2, 0.2f, 1});
    auto* rb = bridge->AddComponent<Rigidbody>();
    rb->set_isKinematic(true);
    // Gives the front wheel the component as well, so the test shows that the wheel is what
    // matters and not a missing handler.
    auto* onFront = mc->frontWheel->gameObject()->AddComponent<WheelsTriggers>();
    SmoothFollow* rig = GameObject::Find("Main Camera")->GetComponent<SmoothFollow>();
    onFront->OnCollisionEnter(Touch(bridge));
    // Longer than the 0.1 s delay, so a release wrongly started by the front wheel would show up
    // here.
    engine.StepSeconds(0.3);
    EXPECT_TRUE(rb->isKinematic()) << "the front wheel does nothing";
    EXPECT_EQ(rig->distance, 10.0f);
    mc->rearWheel->GetComponent<WheelsTriggers>()->OnCollisionEnter(Touch(bridge));
    EXPECT_EQ(rig->distance, 12.0f) << "the camera pulls out at once";
    // 0.05 s is before the release and 0.15 s after it.
    engine.StepSeconds(0.05);
    EXPECT_TRUE(rb->isKinematic());
    engine.StepSeconds(0.1);
    EXPECT_FALSE(rb->isKinematic()) << "released 0.1 s after the rear wheel's touch";
}

TEST_F(RideWheels, AGroundPieceFallsAwayAndGoes) {
    Bike({0, 0, 0}, true);
    GameObject* piece = Tagged("Ground", {20, 3, 0});
    piece->AddComponent<BoxCollider>()->set_size({2, 0.2f, 1});
    auto* rb = piece->AddComponent<Rigidbody>();
    rb->set_constraints(RigidbodyConstraints::FreezeAll);
    // Drag is set to something other than 0 so that clearing it on release can be seen.
    rb->set_drag(5);
    rb->set_angularDrag(5);
    Ref<GameObject> alive = piece;
    rear->OnCollisionEnter(Touch(piece));
    // 0.3 s and then 0.4 s lie on either side of the release at 0.35 s.
    engine.StepSeconds(0.3);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
    engine.StepSeconds(0.1);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::None) << "released 0.35 s after the touch";
    EXPECT_EQ(rb->drag(), 0.0f);
    EXPECT_EQ(rb->angularDrag(), 0.0f);
    EXPECT_LT(rb->position().y, 3.0f) << "and falling";
    // The removal is due at 0.35 + 2 = 2.35 s after the touch; the checks fall at 2.3 s and 2.5 s.
    engine.StepSeconds(1.9);
    EXPECT_TRUE(alive);
    engine.StepSeconds(0.2);
    EXPECT_FALSE(alive) << "removed 2 s after its release";
    // Ground without a body is left alone.
    GameObject* plain = Tagged("Ground", {30, 3, 0});
    plain->AddComponent<BoxCollider>();
    rear->OnCollisionEnter(Touch(plain));
    // Outlasts the whole 2.35 s of release and removal.
    engine.StepSeconds(3);
    EXPECT_TRUE(plain->IsAlive());
}

TEST_F(RideWheels, TheDustTrailFollowsTheGroundItTouches) {
    Bike({0, 0, 0}, true);
    auto* dust = mc->rearWheel->GetComponent<BikeTrailDustHandler>();
    GameObject* dirt = Tagged("Dirt");
    // The tag is set only on the parent, so the handler has to look above the object it touched to
    // find "Dirt".
    GameObject* patch = GameObject::Create("patch", dirt->transform());
    patch->AddComponent<BoxCollider>();
    dust->OnCollisionEnter(Touch(patch));
    EXPECT_TRUE(dust->dustParticle->activeSelf());
    // This ground came from AddGround with the tag "Ground", and touching it switches the dust off
    // again.
    dust->OnCollisionEnter(Touch(GameObject::Find("Level/ground")));
    EXPECT_FALSE(dust->dustParticle->activeSelf());
}

}  // namespace
}  // namespace sl
