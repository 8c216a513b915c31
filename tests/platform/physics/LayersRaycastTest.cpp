// The layer collision matrix and collider pairs switched off and on at run time; ray casts
// with lengths, layer masks and triggers, returning collider, point, normal and distance.
#include <cmath>
#include <functional>
#include <limits>

#include "PhysicsTestSupport.h"
#include "platform/core/Layers.h"

namespace sl {
namespace {

using test::PhysicsWorldTest;

// Drops balls on a box deck to see which pairs collide, then casts rays at a row of shapes to see
// what they hit. Layer names are set through static calls, so the fixture defines them before each
// of its tests and restores the defaults afterwards. The deck is 1 thick and centred at the
// origin, so its top is at y = 0.5 and a ball of radius 0.5 resting on it has its centre at y = 1.
// The ray tests use a separate fixture and work with layer numbers alone.
struct PhysicsLayers : PhysicsWorldTest {
    PhysicsLayers() {
        Layers::Define(8, "Motorcycle");
        Layers::Define(9, "Ragdoll");
    }
    ~PhysicsLayers() override { Layers::ResetDefaults(); }
    GameObject* Deck(int layer) {
        GameObject* d = Box("Deck", {0, 0, 0}, {4, 1, 4}, 0);
        d->set_layer(layer);
        return d;
    }
};

TEST_F(PhysicsLayers, TheMatrixDecidesWhoLands) {
    struct Case {
        const char* what;
        int deck, ball;
        std::vector<std::pair<int, int>> ignored;
        bool lands;
    };
    const Case cases[] = {
        {"all layers meet at first", 8, 9, {}, true},     {"a pair switched off", 8, 9, {{8, 9}}, false},
        {"either order", 8, 9, {{9, 8}}, false},          {"a layer with itself", 8, 8, {{8, 8}}, false},
        {"other pairs unaffected", 8, 8, {{8, 9}}, true},
    };
    for (const Case& c : cases) {
        // A new engine and physics system for each case. The last case expects 8 to land on 8
        // straight after one that switched {8, 8} off, so an ignored pair must not survive into
        // the next case.
        Engine e(test::OneStepFrames());
        e.AddSystem(std::make_unique<PhysicsSystem>());
        Deck(c.deck);
        GameObject* ball = Ball("Ball", {0, 2, 0});
        ball->set_layer(c.ball);
        for (auto [a, b] : c.ignored) Physics::IgnoreLayerCollision(a, b);
        // Asked with the layers swapped, since a pair has no order.
        for (auto [a, b] : c.ignored) EXPECT_TRUE(Physics::GetIgnoreLayerCollision(b, a)) << c.what;
        e.StepFrames(100);
        // The ball falls 1 m to rest at y = 1; with nothing to stop it, a second of falling takes
        // it to about -2.9.
        EXPECT_EQ(ball->transform()->position().y > 0.9f, c.lands) << c.what;
    }
}

TEST_F(PhysicsLayers, SwitchingAtRunTimeActsOnContactsAlreadyMade) {
    Deck(8);
    GameObject* ball = Ball("Ball", {0, 1.1f, 0});
    ball->set_layer(9);
    engine.StepFrames(50);
    ASSERT_NEAR(ball->transform()->position().y, 1.0f, 0.01f) << "resting on the deck";
    Physics::IgnoreLayerCollision(LayerMask::NameToLayer("Motorcycle"), LayerMask::NameToLayer("Ragdoll"));
    // 0.3 s of free fall is about 0.44 m, so the ball ends near y = 0.56, still overlapping the
    // deck.
    engine.StepFrames(30);
    EXPECT_LT(ball->transform()->position().y, 0.8f) << "switched off under it, the ball drops into the deck";
    Physics::IgnoreLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    // The first ball is already sunk into the deck, so a new one dropped from above shows whether
    // landing works again.
    GameObject* second = Ball("Second", {1, 2, 0});
    second->set_layer(9);
    engine.StepFrames(100);
    EXPECT_NEAR(second->transform()->position().y, 1.0f, 0.01f) << "switched back on, a new ball lands";

    Log::Clear();
    Physics::IgnoreLayerCollision(8, 40);
    EXPECT_TRUE(Log::Contains("must both be 0..31"));
    EXPECT_EQ(LayerMask::GetMask("Motorcycle", "Ragdoll"), (1 << 8) | (1 << 9));
    // An unknown name adds no bit, so the mask holds layer 8 alone.
    EXPECT_EQ(LayerMask::GetMask("Motorcycle", "Nowhere"), 1 << 8);
    EXPECT_TRUE(Log::Contains("no layer named \"Nowhere\""));
}

TEST_F(PhysicsLayers, APairOfCollidersSwitchedOffAndOn) {
    GameObject* deck = Deck(0);
    GameObject* wheel = Ball("Wheel", {-1, 1.1f, 0});
    GameObject* other = Ball("Other", {1, 1.1f, 0});
    auto* deckCol = deck->GetComponent<Collider>();
    auto* wheelCol = wheel->GetComponent<Collider>();
    // Long enough to fall the 0.1 m onto the deck, so the pair is switched off while already in
    // contact.
    engine.StepFrames(20);
    Physics::IgnoreCollision(wheelCol, deckCol);
    EXPECT_TRUE(Physics::GetIgnoreCollision(deckCol, wheelCol));
    engine.StepFrames(100);
    EXPECT_LT(wheel->transform()->position().y, -1) << "the wheel falls through the deck";
    EXPECT_NEAR(other->transform()->position().y, 1.0f, 0.01f) << "the other ball still rests on it";
    Physics::IgnoreCollision(wheelCol, deckCol, false);
    wheel->GetComponent<Rigidbody>()->set_position({-1, 2, 0});
    // After a second of falling the wheel was moving down at nearly 10 m/s; clearing that makes
    // this an ordinary drop from y = 2.
    wheel->GetComponent<Rigidbody>()->set_velocity({});
    engine.StepFrames(100);
    EXPECT_NEAR(wheel->transform()->position().y, 1.0f, 0.01f) << "switched back on, it lands";
}

struct PhysicsRaycast : PhysicsWorldTest {};

TEST_F(PhysicsRaycast, HitsAndMissesWithLengthsMasksAndTriggers) {
    Ground();  // y = 0, layer 0
    Box("Crate", {5, 0.5f, 0}, {1, 1, 1}, 0)->set_layer(8);
    GameObject* zone = Box("Zone", {10, 1, 0}, {2, 2, 2}, 0);
    zone->set_layer(9);
    zone->GetComponent<BoxCollider>()->set_isTrigger(true);
    Box("Hidden", {15, 0.5f, 0}, {1, 1, 1}, 0)->set_layer(2);  // "Ignore Raycast"
    GameObject* wheel = Ball("Wheel", {20, 0.5f, 0});
    engine.StepFrames(20);
    auto* wheelBody = wheel->GetComponent<Rigidbody>();
    // Every layer but 8, which leaves layer 2 in, unlike DefaultRaycastLayers.
    const int notCrates = ~(1 << 8);
    struct Case {
        const char* what;
        Vector3 origin, dir;
        float length;
        int mask;
        QueryTriggerInteraction q;
        const char* hit;  // nullptr: a miss
        float distance;
        Vector3 normal;
    };
    const float inf = Physics::Infinity;
    const auto G = QueryTriggerInteraction::UseGlobal;
    // Distances follow from the faces: the crate's top is at y = 1, so from y = 3 it is 2 away and
    // the ground 3. With length 2.5 and only layer 0 in the mask, the crate is masked out and the
    // ground is out of reach, hence a miss.
    const Case cases[] = {
        {"down onto the crate",
         {5, 3, 0},
         {0, -1, 0},
         inf,
         Physics::DefaultRaycastLayers,
         G,
         "Crate",
         2,
         {0, 1, 0}},
        {"its layer masked out", {5, 3, 0}, {0, -1, 0}, inf, notCrates, G, "Ground", 3, {0, 1, 0}},
        {"too short", {5, 3, 0}, {0, -1, 0}, 1.5f, Physics::DefaultRaycastLayers, G, nullptr, 0, {}},
        {"long enough for the crate only", {5, 3, 0}, {0, -1, 0}, 2.5f, 1 << 0, G, nullptr, 0, {}},
        {"a direction of any length",
         {5, 3, 0},
         {0, -7, 0},
         inf,
         Physics::DefaultRaycastLayers,
         G,
         "Crate",
         2,
         {0, 1, 0}},
        {"sideways into the crate",
         {0, 0.5f, 0},
         {1, 0, 0},
         inf,
         Physics::AllLayers,
         G,
         "Crate",
         4.5f,
         {-1, 0, 0}},
        {"triggers are hit",
         {10, 3, 0},
         {0, -1, 0},
         inf,
         Physics::DefaultRaycastLayers,
         G,
         "Zone",
         1,
         {0, 1, 0}},
        {"unless ignored",
         {10, 3, 0},
         {0, -1, 0},
         inf,
         Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "Ground",
         3,
         {0, 1, 0}},
        {"Ignore Raycast is skipped by default",
         {15, 3, 0},
         {0, -1, 0},
         inf,
         Physics::DefaultRaycastLayers,
         G,
         "Ground",
         3,
         {0, 1, 0}},
        {"but not by all layers", {15, 3, 0}, {0, -1, 0}, inf, Physics::AllLayers, G, "Hidden", 2, {0, 1, 0}},
        {"from inside the wheel, the wheel is not hit",
         {20, 0.5f, 0},
         {0, -1, 0},
         1,
         Physics::AllLayers,
         G,
         "Ground",
         0.5f,
         {0, 1, 0}},
        {"a probe shorter than the radius misses",
         {20, 0.5f, 0},
         {0, -1, 0},
         0.4f,
         Physics::AllLayers,
         G,
         nullptr,
         0,
         {}},
        {"from above, the wheel is",
         {20, 3, 0},
         {0, -1, 0},
         inf,
         Physics::AllLayers,
         G,
         "Wheel",
         2,
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.dir, hit, c.length, c.mask, c.q);
        // The overload without a hit must agree, so both forms run with the same arguments.
        EXPECT_EQ(Physics::Raycast(c.origin, c.dir, c.length, c.mask, c.q), got) << c.what;
        // An ASSERT rather than an EXPECT, because the lines below dereference hit.collider and
        // read c.hit as a string.
        ASSERT_EQ(got, c.hit != nullptr) << c.what;
        if (!got) {
            EXPECT_EQ(hit.collider, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(hit.collider->gameObject()->name(), c.hit) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.what;
        // Distance is in world units, not multiples of dir: for (0, -7, 0) the point is 2 below
        // the origin, not 14.
        Vector3 expectedPoint = c.origin + c.dir.normalized() * c.distance;
        EXPECT_NEAR(Vector3::Distance(hit.point, expectedPoint), 0, 2e-3f) << c.what;
        EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0, 1e-3f) << c.what;
        // Only the wheel has a Rigidbody; for the other shapes null is expected.
        EXPECT_EQ(hit.rigidbody, std::string(c.hit) == "Wheel" ? wheelBody : nullptr) << c.what;
    }
    // Cleared so that the message looked for below can come only from the ray with a NaN origin.
    Log::Clear();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({std::numeric_limits<float>::quiet_NaN(), 0, 0}, Vector3::down(), hit));
    EXPECT_TRUE(Log::Contains("Physics.Raycast"));
    EXPECT_FALSE(Physics::Raycast({5, 3, 0}, Vector3::zero(), hit)) << "no direction, no hit";
}

TEST_F(PhysicsRaycast, SeesNewCollidersAndWhereBodiesMovedLastStep) {
    Ground();
    Box("Late", {0, 0.5f, 0}, {1, 1, 1}, 0);
    RaycastHit hit;
    // No step has run since the box was made, so the ray has to find it without one.
    ASSERT_TRUE(Physics::Raycast({0, 3, 0}, Vector3::down(), hit)) << "a collider added this frame";
    EXPECT_EQ(hit.collider->gameObject()->name(), "Late");

    GameObject* shot = Ball("Shot", {-20, 5, 0});
    auto* rb = shot->GetComponent<Rigidbody>();
    rb->set_useGravity(false);
    rb->set_velocity({60, 0, 0});
    engine.StepFrames(5);  // 3 m
    float x = shot->transform()->position().x;
    // At 60 m/s the ball moves 0.6 m a step, more than its 0.5 radius, so this ray would miss a
    // ball whose position for queries lagged by even one step, and would hit the ground instead.
    ASSERT_TRUE(Physics::Raycast({x, 8, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Shot") << "a fast body is found where the step left it";
}

}  // namespace
}  // namespace sl
