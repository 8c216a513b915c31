// Colliders: every kind rests at the size its values and its object's scale give, reports
// its kind, ground follows its polyline, and shape changes at run time take effect.
#include <functional>

#include "PhysicsTestSupport.h"

namespace sl {
namespace {

using test::PhysicsWorldTest;

struct PhysicsCollider : PhysicsWorldTest {};

TEST_F(PhysicsCollider, EveryKindRestsAtItsSizeAndSaysWhatItIs) {
    Ground();
    struct Case {
        const char* what;
        ColliderKind kind;
        std::function<Collider*(GameObject*)> make;
        float restHeight;  // of the object's origin above the ground
    };
    const Case cases[] = {
        {"box", ColliderKind::Box,
         [](GameObject* g) {
             // Half the height of 0.5 puts the origin at 0.25.
             auto* c = g->AddComponent<BoxCollider>();
             c->set_size({2, 0.5f, 1});
             return c;
         },
         0.25f},
        {"box with its centre raised", ColliderKind::Box,
         [](GameObject* g) {
             // A unit box raised by 0.5 has its underside level with the object's origin, so the
             // origin itself comes to rest at 0.
             auto* c = g->AddComponent<BoxCollider>();
             c->set_center({0, 0.5f, 0});
             return c;
         },
         0.0f},
        {"box on a tall object", ColliderKind::Box,
         [](GameObject* g) {
             // The scale stretches the unit box to a height of 3, so it rests at 1.5.
             g->transform()->set_localScale({1, 3, 1});
             return g->AddComponent<BoxCollider>();
         },
         1.5f},
        {"sphere", ColliderKind::Sphere,
         [](GameObject* g) {
             auto* c = g->AddComponent<SphereCollider>();
             c->set_radius(0.4f);
             return c;
         },
         0.4f},
        {"sphere takes the largest scale", ColliderKind::Sphere,
         [](GameObject* g) {
             // A sphere cannot be stretched along one axis: the default radius of 0.5 is
             // multiplied by the largest scale, 2, and the ball rests at 1.0.
             g->transform()->set_localScale({2, 1, 1});
             return g->AddComponent<SphereCollider>();
         },
         1.0f},
        {"standing capsule", ColliderKind::Capsule,
         [](GameObject* g) {
             // The height includes the round ends: 1.6 / 2 = 0.8, with no radius added.
             auto* c = g->AddComponent<CapsuleCollider>();
             c->set_radius(0.3f);
             c->set_height(1.6f);
             return c;
         },
         0.8f},
        {"capsule lying along x", ColliderKind::Capsule,
         [](GameObject* g) {
             // Direction 0 is the x axis. Lying down, the capsule rests on its side, so its radius
             // counts and not its height.
             auto* c = g->AddComponent<CapsuleCollider>();
             c->set_radius(0.3f);
             c->set_direction(0);
             return c;
         },
         0.3f},
        {"cylinder wheel on its rim", ColliderKind::Cylinder,
         [](GameObject* g) {
             // With its axis along z the wheel stands on its rim and rests at its radius, 0.35;
             // lying flat it would rest at half its width, 0.1.
             auto* c = g->AddComponent<CylinderCollider>();
             c->set_radius(0.35f);
             c->set_height(0.2f);
             c->set_direction(2);
             return c;
         },
         0.35f},
        {"convex hull of a pyramid", ColliderKind::Mesh,
         [](GameObject* g) {
             // The base lies 0.2 below the origin, which is therefore the resting height.
             auto* c = g->AddComponent<MeshCollider>();
             c->set_points({{-0.5f, -0.2f, -0.5f},
                            {0.5f, -0.2f, -0.5f},
                            {0.5f, -0.2f, 0.5f},
                            {-0.5f, -0.2f, 0.5f},
                            {0, 0.5f, 0}});
             return c;
         },
         0.2f},
    };
    int n = 0;
    std::vector<std::pair<const Case*, GameObject*>> made;
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.what);
        // Places the objects 4 apart from x -20 onwards, further than the widest is wide, so they
        // land without touching.
        go->transform()->set_position({float(n++) * 4 - 20, 2, 0});
        auto* rb = go->AddComponent<Rigidbody>();
        rb->set_constraints(RigidbodyConstraints::FreezeRotation);  // no tipping over
        Collider* col = c.make(go);
        EXPECT_EQ(col->kind(), c.kind) << c.what;
        EXPECT_STREQ(col->kindName(), ColliderKindName(c.kind)) << c.what;
        EXPECT_EQ(dynamic_cast<BoxCollider*>(col) != nullptr, c.kind == ColliderKind::Box) << c.what;
        made.push_back({&c, go});
    }
    // Two and a half seconds, enough to fall from a height of 2 and settle.
    engine.StepFrames(250);
    for (auto& [c, go] : made) {
        EXPECT_NEAR(go->transform()->position().y, c->restHeight, 0.015f) << c->what;
        EXPECT_EQ(go->GetComponent<Collider>()->attachedRigidbody(), go->GetComponent<Rigidbody>())
            << c->what;
    }
}

TEST_F(PhysicsCollider, GroundFollowsItsPolylineWhereverItsObjectIs) {
    GameObject* g = GameObject::Create("Ramp");
    g->set_tag("Ground");
    g->transform()->set_position({0, 1, 0});
    auto* ground = g->AddComponent<GroundCollider>();
    ground->set_points({{-10, 0}, {0, 0}, {10, 5}, {20, 5}});
    struct Probe {
        float x;
        float y;
        Vector3 normal;
    };
    // The points are local, so the object's height of 1 is added. At x 5 the slope has climbed
    // half of its 5: 2.5 + 1 = 3.5. Its direction is (2, 1), which makes (-1, 2) the normal.
    const Probe probes[] = {
        {-5, 1, {0, 1, 0}}, {5, 3.5f, Vector3{-1, 2, 0}.normalized()}, {15, 6, {0, 1, 0}}};
    for (const Probe& p : probes) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({p.x, 20, 0}, Vector3::down(), hit)) << "x " << p.x;
        EXPECT_EQ(hit.collider, ground);
        EXPECT_TRUE(hit.collider->CompareTag("Ground"));
        EXPECT_NEAR(hit.point.y, p.y, 1e-4f) << "x " << p.x;
        EXPECT_NEAR(Vector3::Distance(hit.normal, p.normal), 0, 1e-4f) << "x " << p.x;
        // The ground has no Rigidbody, so a hit on it reports none.
        EXPECT_EQ(hit.rigidbody, nullptr);
    }
    GameObject* ball = Ball("Ball", {15, 8, 0}, 0.5f);
    engine.StepFrames(150);
    // The surface is at 5 + 1 = 6, plus the ball's radius of 0.5.
    EXPECT_NEAR(ball->transform()->position().y, 6.5f, 0.01f) << "it rests on the top segment";

    // Moving the ground's object moves the ground.
    g->transform()->set_position({0, 2, 0});
    // The ray is cast after a step with the new position; the flat part then reads 2, where it
    // read 1 before.
    engine.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 20, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-4f);

    // Bad values are refused; a body above does not carry ground.
    ground->set_points({{0, 0}});
    EXPECT_TRUE(Log::Contains("Ramp (GroundCollider): points [1 points] refused"));
    ground->set_depth(0);
    EXPECT_TRUE(Log::Contains("depth 0 refused"));
    GameObject* piece = GameObject::Create("Piece");
    // The body is on the parent and the ground on its child: a body further up is enough for the
    // message.
    piece->AddComponent<Rigidbody>();
    GameObject::Create("Surface", piece->transform())
        ->AddComponent<GroundCollider>()
        ->set_points({{0, 0}, {1, 0}});
    EXPECT_TRUE(Log::Contains("level ground stays static"));
}

TEST_F(PhysicsCollider, ShapeChangesAtRunTimeTakeEffect) {
    Ground();
    GameObject* deck = Box("Deck", {0, 0.5f, 0}, {2, 1, 2}, 0);
    auto* box = deck->GetComponent<BoxCollider>();
    GameObject* ball = Ball("Ball", {0, 2, 0});
    engine.StepFrames(100);
    EXPECT_NEAR(ball->transform()->position().y, 1.5f, 0.01f);
    // The box grows about its centre at y 0.5, so its top goes from 1 to 1.5 and lifts the ball's
    // centre from 1.5 to 2.
    box->set_size({2, 2, 2});
    engine.StepFrames(100);
    EXPECT_NEAR(ball->transform()->position().y, 2.0f, 0.01f) << "a taller box lifts the ball";
    box->set_isTrigger(true);
    engine.StepFrames(100);
    // The ball falls through to the ground at 0 and rests at its radius.
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.01f) << "a trigger does not hold it";
    box->set_isTrigger(false);
    box->set_enabled(false);
    // Read without a step in between, so disabling must act at once. What remains is the ground
    // and the ball.
    EXPECT_EQ(physics->world().colliderCount(), 2u) << "a disabled collider leaves the world";
}

}  // namespace
}  // namespace sl
