// Rigidbody: force modes, freezing rotation, the spin cap, kinematic release and rest, bodies
// fallen out of the level, joining and leaving the world at run time, parents and scale, refused values,
// poses for drawing.
#include <cmath>
#include <functional>
#include <limits>

#include "PhysicsTestSupport.h"

namespace sl {
namespace {

using test::PhysicsWorldTest;

// These two feed the table of refused values further down, whose expected log texts print them as
// nan and inf.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Fixture for the tests below. FreeBox strips away what would blur a velocity check, so any change
// in motion comes from the call under test.
struct PhysicsRigidbody : PhysicsWorldTest {
    // A unit box of 2 kg floating free: no gravity, no drag.
    Rigidbody* FreeBox(const std::string& name, Vector3 pos = {0, 5, 0}) {
        GameObject* go = Box(name, pos, {1, 1, 1}, 2);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->set_useGravity(false);
        rb->set_angularDrag(0);
        // The default cap is 7 rad/s, as the spin cap test expects. The unscaled angular impulse
        // below should give 3 / 0.333 = 9 rad/s, which that default would clip.
        rb->set_maxAngularVelocity(1000);
        return rb;
    }
};

// Each case gives a fresh box one push, advances one step and compares the velocity reached with
// the formula for that mode. Stepping the physics directly lets each case pick its own dt, which
// separates the modes that scale with the step from those that do not.
TEST_F(PhysicsRigidbody, ForceModesChangeVelocityAsDefined) {
    // An angular impulse J acts like a continuous torque J / dt held for one step, whatever dt.
    struct Case {
        const char* what;
        ForceMode mode;
        bool torque;
        float amount;
        float dt;
        // Takes the inertia read back from the body, so the torque cases follow the tensor in use;
        // the linear cases ignore it.
        std::function<float(float inertia)> expected;
    };
    // With 2 kg, a force of 10 for 0.01 s gives 10 / 2 * 0.01 = 0.05 m/s, while an impulse of 10
    // gives 5 m/s whatever the step. With inertia 1/3, a torque of 3 for 0.01 s gives 0.09 rad/s,
    // and so does an angular impulse of 0.03.
    const Case cases[] = {
        {"force, over the step", ForceMode::Force, false, 10, 0.01f, [](float) { return 10 / 2.0f * 0.01f; }},
        {"force, longer step", ForceMode::Force, false, 10, 0.02f, [](float) { return 10 / 2.0f * 0.02f; }},
        {"acceleration ignores mass", ForceMode::Acceleration, false, 10, 0.01f, [](float) { return 0.1f; }},
        {"impulse, at once", ForceMode::Impulse, false, 10, 0.01f, [](float) { return 5.0f; }},
        {"velocity change", ForceMode::VelocityChange, false, 10, 0.02f, [](float) { return 10.0f; }},
        {"continuous torque", ForceMode::Force, true, 3, 0.01f, [](float i) { return 3 / i * 0.01f; }},
        {"angular impulse of torque*dt", ForceMode::Impulse, true, 3 * 0.01f, 0.01f,
         [](float i) { return 3 / i * 0.01f; }},
        {"continuous torque, longer step", ForceMode::Force, true, 3, 0.02f,
         [](float i) { return 3 / i * 0.02f; }},
        {"angular impulse of torque*dt, longer", ForceMode::Impulse, true, 3 * 0.02f, 0.02f,
         [](float i) { return 3 / i * 0.02f; }},
        {"angular impulse unscaled", ForceMode::Impulse, true, 3, 0.01f, [](float i) { return 3 / i; }},
        {"angular acceleration", ForceMode::Acceleration, true, 3, 0.01f, [](float) { return 0.03f; }},
        {"angular velocity change", ForceMode::VelocityChange, true, 3, 0.01f, [](float) { return 3.0f; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // Earlier boxes stay in the world and keep moving, so each new one gets its own name and a
        // place 3 units further along x.
        Rigidbody* rb = FreeBox("Box" + std::to_string(n), {float(n) * 3, 5, 0});
        physics->FixedStep(c.dt);  // joins the world
        // The torque cases turn about z, so this component matters. For a unit box it is mass * (1
        // + 1) / 12, here 2 * 2 / 12 = 0.333.
        float inertia = rb->inertiaTensor().z;
        EXPECT_NEAR(inertia, 2.0f * (1 + 1) / 12, 1e-4f) << c.what;
        if (c.torque)
            rb->AddTorque({0, 0, c.amount}, c.mode);
        else
            rb->AddForce({c.amount, 0, 0}, c.mode);
        // Exactly one step runs between the push and the reading. A second one would double the
        // result of the continuous modes.
        physics->FixedStep(c.dt);
        float got = c.torque ? rb->angularVelocity().z : rb->velocity().x;
        // The tolerance is 1e-4 up to a speed of 1 and grows with the expected value above that:
        // for 10 m/s it is 1e-3.
        EXPECT_NEAR(got, c.expected(inertia), 1e-4f * std::max(1.0f, c.expected(inertia))) << c.what;
    }
}

// Follows one wheel through spinning, frozen and freed. The freeze has to drop the spin instead of
// storing it, and lifting it must leave the separately set plane constraints alone.
TEST_F(PhysicsRigidbody, FreezingRotationStopsASpinningWheelAndUnfreezingFreesIt) {
    GameObject* go = GameObject::Create("Wheel");
    go->transform()->set_position({0, 5, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    // Leaves x and y movement and rotation about z free, which is the motion of a wheel in the
    // plane. Two of these flags are rotation freezes too, so clearing freezeRotation could wrongly
    // wipe them; the last checks look for that.
    auto plane = RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                 RigidbodyConstraints::FreezeRotationY;
    rb->set_constraints(plane);
    rb->set_useGravity(false);
    rb->set_angularDrag(0);
    // Has to lie above the 30 rad/s set below, since the default cap of 7 would cut the spin
    // before the freeze is tried.
    rb->set_maxAngularVelocity(100);
    auto* c = go->AddComponent<CylinderCollider>();
    c->set_radius(0.35f);
    c->set_height(0.2f);
    c->set_direction(2);
    rb->set_angularVelocity({0, 0, -30});
    engine.StepFrames(10);
    EXPECT_NEAR(rb->angularVelocity().z, -30, 1e-3f) << "spins freely first";

    rb->set_freezeRotation(true);
    // One step lets the freeze take hold before the rotation is noted as the reference for the
    // exact comparison below.
    engine.Step();
    Quaternion held = rb->rotation();
    // Given while frozen, this impulse must be discarded. Had it been kept, it would show up in
    // the zero check made one step after unfreezing.
    rb->AddTorque({0, 0, -5}, ForceMode::Impulse);
    engine.StepFrames(20);
    EXPECT_EQ(rb->angularVelocity(), Vector3{}) << "a frozen wheel stops at once and takes no torque";
    EXPECT_EQ(rb->rotation(), held);

    rb->set_freezeRotation(false);
    engine.Step();
    EXPECT_EQ(rb->angularVelocity(), Vector3{}) << "unfreezing does not bring the old spin back";
    rb->AddTorque({0, 0, -0.5f}, ForceMode::Impulse);
    engine.StepFrames(5);
    EXPECT_LT(rb->angularVelocity().z, -1) << "unfrozen, it spins again";
    EXPECT_EQ(rb->constraints(), plane) << "its plane constraints stay";
    // Reads false although rotation about x and y is still frozen: the flag does not report the
    // per-axis constraints.
    EXPECT_FALSE(rb->freezeRotation());
}

// Spins its wheel up by an angular impulse every physics step, as the throttle does.
class Throttle : public Behaviour {
  public:
    Rigidbody* wheel = nullptr;
    float fastest = 0;
    void FixedUpdate() override {
        // Multiplying by the step makes the impulse equal to a steady torque of 60: at 0.01 s it
        // adds 0.6 per step. This keeps pushing after the cap is reached, which is what the test
        // needs.
        wheel->AddTorque({0, 0, -60 * Time::deltaTime}, ForceMode::Impulse);
        fastest = std::max(fastest, wheel->angularVelocity().magnitude());
    }
};

// Runs one driven ball per cap, first for 300 frames to reach the limit, then for 50 more in which
// the highest speed is recorded. That peak has to lie in a narrow band just under the cap.
TEST_F(PhysicsRigidbody, MaxAngularVelocityCapsAWheelDrivenEveryStep) {
    const float caps[] = {-1 /* left at its default */, 60, 85};
    int n = 0;
    for (float cap : caps) {
        GameObject* go = Ball("Wheel" + std::to_string(n), {float(n) * 3, 5, 0}, 0.35f);
        ++n;
        auto* rb = go->GetComponent<Rigidbody>();
        rb->set_useGravity(false);
        // A negative entry skips the setter, so the body keeps its own default and the expected
        // cap becomes 7.
        if (cap > 0) rb->set_maxAngularVelocity(cap);
        float expected = cap > 0 ? cap : 7;
        auto* t = go->AddComponent<Throttle>();
        t->wheel = rb;
        engine.StepFrames(300);
        float after = 0;
        for (int i = 0; i < 50; ++i) {
            engine.Step();
            after = std::max(after, rb->angularVelocity().magnitude());
        }
        // For the default cap of 7 the band runs from 6.993 to 7.00007. The upper side allows for
        // float rounding alone, the lower one for the drag.
        EXPECT_LE(after, expected * 1.00001f) << "cap " << expected << ": never passed";
        EXPECT_GE(after, expected * 0.999f)
            << "cap " << expected << ": reached and held (drag takes a sliver)";
        Object::Destroy(go);
    }
}

// The bridge first carries a ball as a kinematic body, until both sleep, and is then made dynamic.
// Since nothing is awake at the release, clearing the flag must also wake the bodies, or they
// would hang in the air.
TEST_F(PhysicsRigidbody, AKinematicBridgeReleasedFallsWithItsLoad) {
    Ground();
    GameObject* bridge = Box("Bridge", {0, 3, 0}, {4, 0.2f, 1});
    auto* rb = bridge->GetComponent<Rigidbody>();
    rb->set_isKinematic(true);
    GameObject* ball = Ball("Ball", {0, 3.7f, 0});
    engine.StepFrames(300);
    EXPECT_EQ(bridge->transform()->position(), (Vector3{0, 3, 0})) << "a kinematic body ignores gravity";
    // The bridge's top is at 3 + 0.1 = 3.1 and the ball's radius is 0.5, so it rests at 3.6 after
    // dropping 0.1 from its start.
    EXPECT_NEAR(ball->transform()->position().y, 3.6f, 0.02f) << "and holds what rests on it";
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping()) << "which falls asleep there";
    EXPECT_EQ(physics::PhysicsWorld::Current()->awakeBodyCount(), 0u)
        << "the unmoved kinematic body sleeps too";

    rb->set_isKinematic(false);
    engine.StepFrames(30);
    float fallen = 3 - bridge->transform()->position().y;
    // Thirty frames of 0.01 s are 0.3 s, in which free fall covers 0.5 * 9.81 * 0.09 = 0.44. The
    // margin leaves room for the difference between stepped and exact motion.
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.3f * 0.3f, 0.05f) << "released, it falls freely";
    engine.StepFrames(200);
    EXPECT_NEAR(bridge->transform()->position().y, 0.1f, 0.02f) << "down to the ground";
    // The ball's height adds up from the ground: 0.2 of bridge thickness plus the radius of 0.5.
    EXPECT_NEAR(ball->transform()->position().y, 0.7f, 0.05f) << "with the ball still on it";
}

// Compares two ways to move a kinematic body. MovePosition gives it the velocity of the move and
// pushes what lies in the way, while setting the transform puts it elsewhere without any velocity.
TEST_F(PhysicsRigidbody, MovePositionSweepsAKinematicBodyWhileATransformMoveTeleports) {
    Ground();
    GameObject* paddle = Box("Paddle", {0, 0.5f, 0}, {0.2f, 1, 2});
    auto* kin = paddle->GetComponent<Rigidbody>();
    kin->set_isKinematic(true);
    GameObject* ball = Ball("Ball", {1, 0.5f, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    engine.StepFrames(260);
    EXPECT_TRUE(rb->IsSleeping()) << "a ball at rest falls asleep";
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    for (int i = 0; i < 25; ++i) {
        // The target is set anew before each step from where the body now is: 0.03 per 0.01 s step
        // gives the 3 m/s. The gap to the ball is 1 - 0.5 - 0.1 = 0.4, so contact comes in the
        // 14th step.
        kin->MovePosition(kin->position() + Vector3{0.03f, 0, 0});  // 3 m/s
        engine.Step();
    }
    EXPECT_NEAR(kin->velocity().x, 3, 0.01f) << "a moved kinematic body has the velocity of its move";
    EXPECT_NEAR(paddle->transform()->position().x, 0.75f, 1e-4f);
    EXPECT_GT(rb->velocity().x, 2.5f) << "and pushes what it meets";

    // Set by a script, the transform teleports it: no velocity, nothing pushed.
    GameObject* other = Ball("Other", {5.6f, 0.5f, 0});
    engine.StepFrames(30);
    // The paddle's right face lands at 5.1, just where the other ball begins (5.6 - 0.5). Treated
    // as a sweep, this jump of 4.25 in one step would be 425 m/s and would throw the ball far
    // beyond the limit checked below.
    paddle->transform()->set_position({5, 0.5f, 0});
    engine.Step();
    EXPECT_EQ(kin->velocity(), Vector3{});
    EXPECT_LT(std::fabs(other->GetComponent<Rigidbody>()->velocity().x), 2.0f);
}

// A free body far below the ground is taken out of the simulation and keeps its last place until
// its transform is set. The jointed pair falls alongside as a counterexample, so the parked count
// must stop at one.
TEST_F(PhysicsRigidbody, AFreeBodyFallenFarOutOfTheLevelLeavesTheSimulationUntilAScriptMovesIt) {
    Ground();  // x from -50 to 50 at y 0: the level's bounds
    GameObject* ball = Ball("Ball", {60, 1, 0});
    // Two balls hinged together fall as well, but a jointed body is never parked.
    GameObject* pair = Ball("Pair", {62, 1, 0});
    Ball("Partner", {63.5f, 1, 0});
    // Joining the two bodies before the first frame means that neither is ever a free body during
    // the fall.
    pair->AddComponent<HingeJoint>()->set_connectedBody(
        GameObject::Find("Partner")->GetComponent<Rigidbody>());
    physics::PhysicsWorld* world = physics::PhysicsWorld::Current();
    engine.StepFrames(400);  // 4 s: about 80 m down
    EXPECT_EQ(world->parkedBodyCount(), 0u) << "not yet past the margin below the ground";
    // At 6 s free fall has covered about 177 units, against 78 at 4 s. The two counts thus bracket
    // the margin without fixing its exact depth.
    engine.StepFrames(200);
    EXPECT_EQ(world->parkedBodyCount(), 1u) << "the free ball is out of the world, the jointed one is not";
    float y = ball->transform()->position().y;
    EXPECT_LT(y, -100);
    engine.StepFrames(50);
    // Exact equality is meant: even one more step of falling would change the height.
    EXPECT_EQ(ball->transform()->position().y, y) << "parked, it no longer falls";

    ball->transform()->set_position({0, 2, 0});
    engine.StepFrames(150);
    EXPECT_EQ(world->parkedBodyCount(), 0u);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f)
        << "put back by a script, it lands on the ground";
}

// Walks through one scene in which the rows build on each other, so their order matters: each
// starts from the heights and bodies that the row before it left.
TEST_F(PhysicsRigidbody, BodiesJoinAndLeaveTheWorldAtRunTime) {
    Ground();
    GameObject* prop = Box("Prop", {0, 3, 0}, {1, 1, 1}, 0);  // static
    GameObject* ball = Ball("Ball", {0, 4.0f, 0});
    auto& world = physics->world();
    struct Step {
        const char* what;
        std::function<void()> act;
        int frames;
        // Counts bodies made by a Rigidbody. The static prop adds none, so the ball alone gives 1,
        // and the prop's own Rigidbody makes it 2.
        size_t bodies;
        float propY, ballY;
    };
    // Filled by the second row and destroyed by the third. The lambdas capture it by reference, so
    // the third sees the pointer assigned while the loop runs.
    Rigidbody* added = nullptr;
    // The heights follow from stacking. On the prop at 3 the ball rests at 3 + 0.5 + 0.5 = 4; with
    // the prop on the ground at 0.5 it rests at 1.5; with the prop gone it lands at 0.5.
    const Step steps[] = {
        {"a static prop holds the ball", [] {}, 60, 1, 3, 4},
        {"a body added at run time falls", [&] { added = prop->AddComponent<Rigidbody>(); }, 200, 2, 0.5f,
         1.5f},
        {"its body destroyed, the prop stays static", [&] { Object::Destroy(added); }, 60, 1, 0.5f, 1.5f},
        {"the prop deactivated, the ball drops through", [&] { prop->SetActive(false); }, 100, 1, 0.5f, 0.5f},
    };
    for (const Step& s : steps) {
        s.act();
        engine.StepFrames(s.frames);
        EXPECT_EQ(world.bodyCount(), s.bodies) << s.what;
        EXPECT_NEAR(prop->transform()->position().y, s.propY, 0.03f) << s.what;
        EXPECT_NEAR(ball->transform()->position().y, s.ballY, 0.03f) << s.what;
    }
}

// Builds ground and ball in an engine that has no physics yet and adds the system later, which
// must then pick up components that already exist.
TEST_F(PhysicsRigidbody, ComponentsMadeBeforeTheSystemJoinIt) {
    Engine bare(test::OneStepFrames());
    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<GroundCollider>()->set_points({{-5, 0}, {5, 0}});
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->set_position({0, 2, 0});
    ball->AddComponent<Rigidbody>();
    ball->AddComponent<SphereCollider>();
    bare.StepFrames(10);
    EXPECT_EQ(ball->transform()->position().y, 2) << "no physics yet";
    // The engine takes ownership through the unique_ptr, and the returned pointer is cast back to
    // the type just passed in.
    auto* sys = static_cast<PhysicsSystem*>(bare.AddSystem(std::make_unique<PhysicsSystem>()));
    bare.StepFrames(200);
    EXPECT_EQ(sys->world().bodyCount(), 1u);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
}

// Checks the conversions between world, parent and body space in two setups: a body inside a
// scaled parent, and a body whose shape belongs to a child.
TEST_F(PhysicsRigidbody, ParentsAndScaleAreHonoured) {
    Ground();
    // A body under a scaled, moved parent: its unit box is two units wide.
    GameObject* rig = GameObject::Create("Rig");
    rig->transform()->set_position({10, 0, 0});
    rig->transform()->set_localScale({2, 2, 2});
    GameObject* crate = Box("Crate", {}, {1, 1, 1}, 1, rig->transform());
    // Doubled by the parent's scale, this is a world height of 4. The crate's half side becomes 1,
    // so it comes to rest at world height 1, which is 0.5 in the parent's space.
    crate->transform()->set_localPosition({0, 2, 0});
    // A body whose only collider is on a child below it.
    GameObject* cart = GameObject::Create("Cart");
    cart->transform()->set_position({-10, 3, 0});
    auto* cartBody = cart->AddComponent<Rigidbody>();
    GameObject* skid = GameObject::Create("Skid", cart->transform());
    skid->transform()->set_localPosition({0, -1, 0});
    skid->AddComponent<BoxCollider>()->set_size({2, 0.2f, 1});
    engine.StepFrames(200);
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.02f) << "a scaled box rests on its scaled size";
    EXPECT_NEAR(crate->transform()->localPosition().y, 0.5f, 0.01f) << "written back in the parent's space";
    EXPECT_NEAR(crate->transform()->position().x, 10, 0.05f);
    EXPECT_NEAR(skid->transform()->position().y, 0.1f, 0.02f) << "the child collider carries its body";
    // The skid is 0.2 thick and rests at 0.1. The cart sits one unit above it, hence 1.1.
    EXPECT_NEAR(cart->transform()->position().y, 1.1f, 0.02f);
    EXPECT_NEAR(cartBody->centerOfMass().y, -1, 1e-4f) << "the centre of mass sits in the child's box";
    EXPECT_EQ(cartBody->inertiaTensor().x > 0, true);

    // A script moving the parent carries the child body along.
    rig->transform()->set_position({20, 0, 0});
    engine.StepFrames(20);
    EXPECT_NEAR(crate->transform()->position().x, 20, 0.05f);
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.03f);
}

// Passes each bad value in turn to the same probe and expects a log line, a finite position and
// unchanged settings. The probe and a bystander must then still fall and land, which shows that
// nothing bad stayed in the shared world.
TEST_F(PhysicsRigidbody, BadValuesAreRefusedNamingTheObject) {
    Ground();
    GameObject* probe = Box("Probe", {0, 5, 0});
    // Never touched by the cases. A NaN spreading through the solver would show up here.
    GameObject* ball = Ball("Witness", {5, 5, 0});
    engine.Step();
    auto* rb = probe->GetComponent<Rigidbody>();
    auto* box = probe->GetComponent<BoxCollider>();
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* logged;
    };
    const Case cases[] = {
        {"negative mass", [&] { rb->set_mass(-1); }, "mass -1 refused"},
        {"zero mass", [&] { rb->set_mass(0); }, "mass 0 refused"},
        {"NaN mass", [&] { rb->set_mass(kNaN); }, "mass nan refused"},
        {"negative drag", [&] { rb->set_drag(-1); }, "drag -1 refused"},
        {"NaN spin cap", [&] { rb->set_maxAngularVelocity(kNaN); }, "maxAngularVelocity nan refused"},
        {"NaN force",
         [&] {
             rb->AddForce({kNaN, 0, 0}, ForceMode::Impulse);
         },
         "force (nan, 0, 0) refused"},
        {"infinite torque",
         [&] {
             rb->AddTorque({0, 0, kInf});
         },
         "torque (0, 0, inf) refused"},
        {"NaN velocity",
         [&] {
             rb->set_velocity({0, kNaN, 0});
         },
         "velocity (0, nan, 0) refused"},
        {"infinite position",
         [&] {
             rb->set_position({kInf, 0, 0});
         },
         "position (inf, 0, 0) refused"},
        {"zero box side",
         [&] {
             box->set_size({0, 1, 1});
         },
         "size (0, 1, 1) refused"},
        {"negative box side",
         [&] {
             box->set_size({1, -2, 1});
         },
         "size (1, -2, 1) refused"},
        {"an absurd but finite impulse",
         [&] {
             // Lies under the largest float, about 3.4e38, so a check for finite input lets it
             // pass. It has to be caught by its size instead.
             rb->AddForce({3e38f, 0, 0}, ForceMode::VelocityChange);
         },
         "thrown out of any sensible range"},
        {"a script moving the transform to NaN",
         [&] {
             // Goes through the transform and so past the Rigidbody's setters; the bad position
             // has to be noticed and replaced while the engine steps.
             probe->transform()->set_position({kNaN, 1, 0});
         },
         "not a finite number"},
    };
    for (const Case& c : cases) {
        // Without clearing, the object's name logged by an earlier case would satisfy the check
        // for this one.
        Log::Clear();
        c.act();
        // The log is read after three steps, so a value caught during stepping counts as well as
        // one refused in the call.
        engine.StepFrames(3);
        EXPECT_TRUE(Log::Contains(c.logged)) << c.what;
        EXPECT_TRUE(Log::Contains("Probe")) << c.what << ": the line names the object";
        EXPECT_TRUE(probe->transform()->position().IsFinite()) << c.what;
    }
    EXPECT_EQ(rb->mass(), 1);
    EXPECT_EQ(box->size(), (Vector3{1, 1, 1}));
    engine.StepFrames(200);
    EXPECT_NEAR(probe->transform()->position().y, 0.5f, 0.02f) << "the probe still falls and lands";
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f) << "and so does everything else";
}

// Drawing blends the poses of the last two steps. The previous pose must equal exactly what the
// transform held before the last step, and a teleport must reset both.
TEST_F(PhysicsRigidbody, PosesOfTheLastTwoStepsForDrawing) {
    GameObject* ball = Ball("Ball", {0, 10, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    engine.StepFrames(10);
    Vector3 before = ball->transform()->position();
    engine.Step();
    Pose prev = rb->previousPose(), cur = rb->currentPose();
    EXPECT_EQ(prev.position, before);
    EXPECT_EQ(cur.position, ball->transform()->position());
    EXPECT_LT(cur.position.y, prev.position.y);
    Pose half = rb->InterpolatedPose(0.5f);
    EXPECT_NEAR(half.position.y, (prev.position.y + cur.position.y) / 2, 1e-5f);
    rb->set_position({3, 3, 0});
    // Had the old pose been kept, a frame drawn halfway would show the ball near x 1.5, a place it
    // never was.
    EXPECT_EQ(rb->previousPose().position, rb->currentPose().position) << "a teleport does not smear";
}

// Throws a long box and lets cross drag turn it for 4 s. Drag acting behind the centre swings the
// nose onto the path, ahead of the centre it swings the tail there, and a tilted axis shifts the
// final heading by its tilt.
TEST_F(PhysicsRigidbody, CrossDragTurnsALongBodyToFaceItsPath) {
    // A dart thrown 31 degrees off its length, in the plane, with no gravity.
    struct Case {
        const char* what;
        float drag;
        Vector3 point;
        float tilt;     // degrees the drag's axis points below the body's x axis
        float heading;  // degrees the body's x axis should end above its path
    };
    // The path starts at atan2(3, 5), about 31 degrees, with the body level. That is why the case
    // without drag ends at -31 relative to its path.
    const Case cases[] = {
        {"drag behind the centre: faces its path", 2, {-0.8f, 0, 0}, 0, 0},
        {"a tilted axis: flies nose up by the tilt", 2, {-0.8f, 0, 0}, 20, 20},
        {"drag ahead of the centre: tail first", 2, {0.8f, 0, 0}, 0, 180},
        {"no cross drag: heading and path unchanged", 0, {-0.8f, 0, 0}, 0, -31},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        Rigidbody* rb = FreeBox("Dart" + std::to_string(n), {float(n) * 10, 5, 0});
        rb->transform()->set_localScale({1, 1, 1});
        // The dart reaches 1 unit either side of its centre, so the drag points at 0.8 lie within
        // it, near an end.
        rb->GetComponent<BoxCollider>()->set_size({2, 0.2f, 0.2f});
        rb->set_constraints(RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX |
                            RigidbodyConstraints::FreezeRotationY);
        rb->set_crossDrag(c.drag);
        rb->set_crossDragPoint(c.point);
        float t = c.tilt * kDeg2Rad;
        // The minus sign turns the axis below the nose: a tilt of 20 gives about (0.94, -0.34, 0).
        // When that axis lines up with the path, the nose points 20 degrees above it.
        rb->set_crossDragAxis({std::cos(t), -std::sin(t), 0});
        physics->FixedStep(0.01f);
        rb->set_velocity({5, 3, 0});
        for (int i = 0; i < 400; ++i) physics->FixedStep(0.01f);
        Vector3 v = rb->velocity();
        float path = std::atan2(v.y, v.x) * kRad2Deg;
        float heading = rb->transform()->eulerAngles().z;
        // DeltaAngle compares the angles around the circle, so headings of 359 and -1 count as
        // equal.
        EXPECT_NEAR(Mathf::DeltaAngle(path + c.heading, heading), 0, 3) << c.what;
        EXPECT_LT(std::fabs(rb->angularVelocity().z), 0.1f) << c.what << ": settled";
        if (c.drag == 0)
            EXPECT_NEAR(Vector3::Distance(v, {5, 3, 0}), 0, 1e-3f) << c.what;
        else
            EXPECT_GT(v.magnitude(), 3.0f) << c.what << ": along its length it flies on";
    }
    Rigidbody* rb = FreeBox("Refused");
    rb->set_crossDrag(-1);
    rb->set_crossDragAxis({0, 0, 0});
    // Both refused calls leave the defaults in place: no drag, and an axis along x. A zero vector
    // gives no direction to use as an axis.
    EXPECT_EQ(rb->crossDrag(), 0);
    EXPECT_EQ(rb->crossDragAxis(), (Vector3{1, 0, 0}));
}

}  // namespace
}  // namespace sl
