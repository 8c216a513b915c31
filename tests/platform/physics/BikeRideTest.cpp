// Rides of the fixture bike (five bodies, a jointed rider) over ramps: it holds together at
// full throttle and on landing, stays in the x-y plane, repeats itself bit for bit, and a
// copy spawned during the ride rides too.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "PhysicsTestSupport.h"
#include "TestSupport.h"
#include "platform/core/SceneManager.h"
#include "platform/script/SceneLoader.h"

namespace sl {
namespace {

using test::PhysicsWorldTest;

// Throttle must stay the first field: the tests write Controls{true} to mean throttle and nothing
// else.
struct Controls {
    bool throttle = false, brake = false, back = false, forward = false;
};

// The drive of the game's bike, reduced: wheel spin by angular impulses, brake by freezing
// the rear wheel, lean by continuous torques on the frame.
class RideDriver : public Behaviour {
  public:
    // Called once per fixed step with the step's number, starting at 0. It must be set before the
    // first FixedUpdate, since calling an empty function throws.
    std::function<Controls(int)> script;
    Rigidbody* frame = nullptr;
    Rigidbody* rear = nullptr;
    // When set, the lean is worked out from the frame's tilt and replaces whatever the script
    // asked for.
    bool level = false;
    int step = 0;
    void FixedUpdate() override {
        Controls c = script(step++);
        float dt = Time::deltaTime;
        if (c.throttle) {
            // The brake may have frozen the wheel in the step before, so it is freed ahead of the
            // impulse. Negative z turns the wheel towards +x; at 0.01 s a step the impulse is
            // -0.6.
            rear->set_freezeRotation(false);
            rear->AddTorque({0, 0, -60 * dt}, ForceMode::Impulse);
        }
        // Set in each step, not just while braking, so the wheel turns again as soon as the brake
        // is let go.
        rear->set_freezeRotation(c.brake);
        if (level) {
            // A rider who keeps the nose level: lean against the frame's tilt.
            float tilt = Mathf::DeltaAngle(0, frame->rotation().eulerAngles().z);
            c.back = tilt < -10;
            c.forward = tilt > 10;
        }
        // Back wins if both leans are asked for. At 0.01 s a step the torques are 200 back and
        // -400 forward.
        if (c.back)
            frame->AddTorque({0, 0, dt * 20000});
        else if (c.forward)
            frame->AddTorque({0, 0, -dt * 40000});
    }
};

// A level run-up, then a ramp of 2.5 over 10, a steep drop, a small hump and a last ramp that is
// back on the ground at x 71. From there it is flat to x 400, which is where the respawned copy is
// put down.
GameObject* RampGround() {
    GameObject* g = GameObject::Create("Ground");
    g->set_tag("Ground");
    g->AddComponent<GroundCollider>()->set_points({{-20, 0},
                                                   {10, 0},
                                                   {20, 2.5f},
                                                   {22, 2.5f},
                                                   {22.5f, 0},
                                                   {40, 0},
                                                   {45, 1},
                                                   {50, 0},
                                                   {60, 0},
                                                   {68, 2},
                                                   {70, 2},
                                                   {71, 0},
                                                   {400, 0}});
    return g;
}

// Loads the bike, lays the ramps and sets the layer rules the game's bike sets.
GameObject* SetUpRide(Engine& engine) {
    // A failed load is reported but does not stop the ride here; the caller gets whatever Find
    // returns, which one of the tests asserts is not null.
    EXPECT_TRUE(engine.scenes().LoadNow(test::FixturePath("physics/bike.json")));
    RampGround();
    // Layer 9 carries the rider's parts. They sit against the bike, so contacts between 8 and 9,
    // and among the parts on 8, are switched off.
    Physics::IgnoreLayerCollision(8, 9);
    Physics::IgnoreLayerCollision(8, 8);
    return GameObject::Find("Bike");
}

// Needs children named "Frame" and "RearWheel" with a Rigidbody on both. They are looked up below
// the given bike, so a copy gets a driver for its own bodies. The driver is returned so that the
// caller can switch on level.
RideDriver* Drive(GameObject* bike, std::function<Controls(int)> script) {
    auto* d = bike->AddComponent<RideDriver>();
    d->frame = bike->transform()->Find("Frame")->gameObject()->GetComponent<Rigidbody>();
    d->rear = bike->transform()->Find("RearWheel")->gameObject()->GetComponent<Rigidbody>();
    d->script = std::move(script);
    return d;
}

// How far apart the two halves of the hinges' anchors have drifted: the wheels', and the
// rider's (whose light limbs give a little under hard landings).
struct Gaps {
    float wheels = 0, rider = 0;
};
Gaps JointGaps(GameObject* bike) {
    Gaps g;
    for (HingeJoint* j : bike->GetComponentsInChildren<HingeJoint>()) {
        // A hinge without a connected body has no second anchor to compare with.
        if (!j->connectedBody()) continue;
        // Both anchors are local to their own objects, so they are brought into world space first.
        // In an intact hinge they are the same point and the distance is 0.
        Vector3 mine = j->transform()->TransformPoint(j->anchor());
        Vector3 theirs = j->connectedBody()->transform()->TransformPoint(j->connectedAnchor());
        float d = Vector3::Distance(mine, theirs);
        // A reference, so that the next line updates the right maximum: a hinge on "RearWheel"
        // counts for the wheels, and one without "Wheel" in its object's name for the rider.
        float& worst = j->gameObject()->name().find("Wheel") != std::string::npos ? g.wheels : g.rider;
        worst = std::max(worst, d);
    }
    return g;
}

// Folds n bytes into h by xor and multiply. The result depends on their order, and the product
// wraps at 64 bits, which is well defined for unsigned numbers. Passing the last result back in
// chains one value to the next.
uint64_t Mix(uint64_t h, const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// Every body's pose and velocity, hashed after every step.
uint64_t RideHash(Engine& engine, GameObject* bike, int steps) {
    // Fetched once, so the bodies are hashed in the same order throughout; none may be destroyed
    // during the ride.
    std::vector<Rigidbody*> bodies = bike->GetComponentsInChildren<Rigidbody>();
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < steps; ++i) {
        engine.Step();
        for (Rigidbody* rb : bodies) {
            // Raw bytes are hashed, so a difference in the last bit of a float changes the result,
            // and even 0.0 and -0.0 count as different.
            Vector3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
            Quaternion q = rb->rotation();
            h = Mix(h, &p, sizeof p);
            h = Mix(h, &q, sizeof q);
            h = Mix(h, &v, sizeof v);
            h = Mix(h, &w, sizeof w);
        }
    }
    return h;
}

Controls Mixed(int step) {
    // Throttle, a lean back over the first ramp, a brake, a lean forward, throttle again.
    Controls c;
    // At 100 steps a second: throttle until step 449, brake from 450 to 519, coasting until 600,
    // then throttle again, with the forward lean from 650 to 699 on top of it.
    c.throttle = step < 450 || step > 600;
    c.back = step > 250 && step < 320;
    c.brake = step >= 450 && step < 520;
    c.forward = step >= 650 && step < 700;
    return c;
}

struct PhysicsBikeRide : PhysicsWorldTest {};

TEST_F(PhysicsBikeRide, FullThrottleOverRampsHoldsTogetherInThePlane) {
    GameObject* bike = SetUpRide(engine);
    ASSERT_NE(bike, nullptr);
    std::vector<Rigidbody*> bodies = bike->GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(bodies.size(), 15u);
    std::vector<float> z;
    // The starting depths are kept because the bodies need not share one z; each is compared with
    // its own.
    for (Rigidbody* rb : bodies) z.push_back(rb->position().z);
    Drive(bike, [](int) { return Controls{true}; })->level = true;
    Rigidbody* frame = bike->transform()->Find("Frame")->gameObject()->GetComponent<Rigidbody>();
    Gaps worst;
    float highest = 0;
    for (int s = 0; s < 2000; ++s) {
        engine.Step();
        Gaps g = JointGaps(bike);
        worst.wheels = std::max(worst.wheels, g.wheels);
        worst.rider = std::max(worst.rider, g.rider);
        highest = std::max(highest, frame->position().y);
        for (size_t i = 0; i < bodies.size(); ++i) {
            Rigidbody* rb = bodies[i];
            ASSERT_TRUE(rb->position().IsFinite()) << rb->gameObject()->name() << " at step " << s;
            // Exact on purpose: the plane is held by locking z, not by pulling bodies back to it,
            // so no drift is allowed at all.
            ASSERT_EQ(rb->position().z, z[i]) << rb->gameObject()->name() << " left the plane at step " << s;
            Quaternion q = rb->rotation();
            // A rotation about z alone has x and y of 0 in its quaternion.
            ASSERT_EQ(q.x, 0.0f) << rb->gameObject()->name() << " tilted out of the plane at step " << s;
            ASSERT_EQ(q.y, 0.0f) << rb->gameObject()->name() << " tilted out of the plane at step " << s;
        }
    }
    // Taken after the last step, to tell a joint that gives for a moment from one that stays
    // apart.
    Gaps rest = JointGaps(bike);
    std::printf(
        "[ ride ] 20 s at full throttle: frame at x %.1f, highest %.2f; worst hinge gap: wheels %.4f m, "
        "rider %.4f m (%.4f m at the end)\n",
        frame->position().x, highest, worst.wheels, worst.rider, rest.rider);
    EXPECT_GT(frame->position().x, 71.0f) << "the bike should have cleared every ramp";
    EXPECT_GT(highest, 3.0f) << "the ramps should have thrown the bike";
    EXPECT_LT(worst.wheels, 0.05f) << "a wheel hinge came apart";
    EXPECT_LT(worst.rider, 0.15f) << "the rider came apart";
    EXPECT_LT(rest.rider, 0.01f) << "the rider should pull back together";
    EXPECT_FALSE(Log::Contains("not a number")) << "no body may blow up";
}

TEST_F(PhysicsBikeRide, TenSecondsOfDrivingRepeatBitForBit) {
    uint64_t first = 0;
    {
        // Engine a is gone before b is built, so the two rides never overlap. Both get the same
        // setup, the same script and 1000 steps; the fixture's own engine is not used.
        Engine a(test::OneStepFrames());
        a.AddSystem(std::make_unique<PhysicsSystem>());
        GameObject* bike = SetUpRide(a);
        Drive(bike, Mixed);
        first = RideHash(a, bike, 1000);
    }
    Engine b(test::OneStepFrames());
    b.AddSystem(std::make_unique<PhysicsSystem>());
    GameObject* bike = SetUpRide(b);
    Drive(bike, Mixed);
    uint64_t second = RideHash(b, bike, 1000);
    EXPECT_EQ(first, second) << "two rides with the same inputs differ: " << std::hex << first << " then "
                             << second;
}

TEST_F(PhysicsBikeRide, ACrashLetsTheRiderGoWithoutBlowingUp) {
    GameObject* bike = SetUpRide(engine);
    Drive(bike, [](int) { return Controls{true}; })->level = true;
    // One and a half seconds of riding, so the crash happens at speed.
    engine.StepFrames(150);
    // What the bike's crash does: the rider's holding joints go and bike and rider meet again.
    int freed = 0;
    for (Joint* j : bike->GetComponentsInChildren<Joint>()) {
        Rigidbody* to = j->connectedBody();
        // Picks the joints that tie a rider part to the frame. Joints between two rider parts fail
        // the name test and the bike's own parts fail the layer test, so both stay. The null check
        // comes first because a joint may have no connected body.
        if (to && to->gameObject()->name() == "Frame" && j->gameObject()->layer() == 9) {
            Object::Destroy(j);
            ++freed;
        }
    }
    EXPECT_EQ(freed, 5) << "hips, two hands, two feet";
    // Undoes the rule from SetUpRide, while rider and bike may still be overlapping.
    Physics::IgnoreLayerCollision(8, 9, false);
    float fastest = 0;
    for (int s = 0; s < 300; ++s) {
        engine.Step();
        for (Rigidbody* rb : bike->GetComponentsInChildren<Rigidbody>()) {
            ASSERT_TRUE(rb->position().IsFinite()) << rb->gameObject()->name();
            fastest = std::max(fastest, rb->velocity().magnitude());
        }
    }
    EXPECT_LT(fastest, 40.0f) << "parts overlapping when collisions come back are pushed apart, not thrown";
    Rigidbody* hips = bike->transform()->Find("Hips")->gameObject()->GetComponent<Rigidbody>();
    Rigidbody* frame = bike->transform()->Find("Frame")->gameObject()->GetComponent<Rigidbody>();
    EXPECT_GT(Vector3::Distance(hips->position(), frame->position()), 1.0f) << "the rider has left the bike";
}

TEST_F(PhysicsBikeRide, ACopySpawnedMidRideRidesToo) {
    GameObject* bike = SetUpRide(engine);
    // The respawn template, as a prefab is: a copy made at rest and kept inactive.
    GameObject* spare = Instantiate(bike);
    spare->SetActive(false);
    Drive(bike, [](int) { return Controls{true}; })->level = true;
    engine.StepFrames(100);
    // As a checkpoint respawn does: a fresh bike further on, the old one destroyed.
    GameObject* copy = Instantiate(spare, Vector3{150, 0.8f, 0}, Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    copy->SetActive(true);
    Object::Destroy(bike);
    // The copy brings no driver of its own and is wired here to its own frame and wheel.
    Drive(copy, [](int) { return Controls{true}; })->level = true;
    engine.StepFrames(1);
    // The inactive template has bodies too, but they must not count: fifteen is one bike, thirty
    // would mean that a second one is still in the world.
    EXPECT_EQ(physics->world().bodyCount(), 15u) << "the old bike's bodies left, the copy's joined";
    for (Joint* j : copy->GetComponentsInChildren<Joint>())
        EXPECT_TRUE(j->isConnected()) << j->gameObject()->name();
    Rigidbody* frame = copy->transform()->Find("Frame")->gameObject()->GetComponent<Rigidbody>();
    // Read from the copy after its first step, so the distance below does not include the jump to
    // x 150.
    float startX = frame->position().x;
    Gaps worst;
    for (int s = 0; s < 300; ++s) {
        engine.Step();
        Gaps g = JointGaps(copy);
        worst.wheels = std::max(worst.wheels, g.wheels);
        worst.rider = std::max(worst.rider, g.rider);
    }
    EXPECT_LT(worst.wheels, 0.05f);
    // Tighter than the 0.15 m allowed over the ramps, as this ride is on level ground.
    EXPECT_LT(worst.rider, 0.05f);
    EXPECT_GT(frame->position().x, startX + 10) << "the copy rides away";
    EXPECT_NEAR(frame->position().y, 1.0f, 0.15f) << "upright, on its wheels";
}

}  // namespace
}  // namespace sl
