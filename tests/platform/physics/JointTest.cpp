// Joints: removing one frees its body at once, hinge limits bound the angle, a configurable
// joint's spring follows its target, a joint breaks above its break force, and joints made
// at run time connect when their bodies exist.
#include <cmath>
#include <functional>

#include "PhysicsTestSupport.h"

namespace sl {
namespace {

using test::PhysicsWorldTest;

// Builds small jointed assemblies, steps them for a fixed time and compares where the bodies end
// up with what geometry or simple mechanics predicts. A test places the bodies, adds the joint to
// the moving one, sets its axes and limits, then steps; a joint left without a connected body, as
// in Pendulum, holds to the world. Where a joint is to be removed or broken, its Rigidbody is
// fetched first, because the joint component cannot be used afterwards.
struct PhysicsJoint : PhysicsWorldTest {
    // A bob hanging 2 units below a pivot at (x, 5), on a hinge to the world.
    HingeJoint* Pendulum(const std::string& name, float x) {
        GameObject* bob = Box(name, {x, 3, 0}, {0.5f, 0.5f, 0.5f});
        auto* h = bob->AddComponent<HingeJoint>();
        // Given in the bob's own space, so 2 above a centre at y = 3 puts the hinge at y = 5.
        h->set_anchor({0, 2, 0});
        h->set_axis({0, 0, 1});
        return h;
    }
};

TEST_F(PhysicsJoint, RemovingAJointFreesItsBody) {
    struct Case {
        const char* what;
        std::function<void(HingeJoint*)> remove;
        int frames;  // until it takes effect
    };
    const Case cases[] = {
        {"destroyed", [](HingeJoint* h) { Object::Destroy(h); }, 1},
        {"destroyed at once", [](HingeJoint* h) { Object::DestroyImmediate(h); }, 0},
        {"disabled", [](HingeJoint* h) { h->set_enabled(false); }, 0},
    };
    float x = 0;
    for (const Case& c : cases) {
        Vector3 pivot{x, 5, 0};
        HingeJoint* h = Pendulum(std::string("Bob") + c.what, x);
        x += 5;
        Rigidbody* rb = h->GetComponent<Rigidbody>();
        // VelocityChange ignores mass, so the bob starts at 3 m/s. That lifts it at most v^2 / 2g
        // = 0.46 m, a swing of about 40 degrees.
        rb->AddForce({3, 0, 0}, ForceMode::VelocityChange);  // a swing
        engine.StepFrames(100);
        EXPECT_TRUE(h->isConnected()) << c.what;
        EXPECT_NEAR(Vector3::Distance(rb->position(), pivot), 2, 0.01f) << c.what << ": held on the hinge";
        c.remove(h);
        engine.StepFrames(c.frames);
        float y = rb->position().y;
        engine.StepFrames(50);
        // Half a second of free fall is about 1.2 m. A bob still on its hinge could sink no more
        // than the 0.46 m it had risen, so a drop of 1 tells the two apart.
        EXPECT_LT(rb->position().y, y - 1) << c.what << ": falls freely at once";
        EXPECT_GT(Vector3::Distance(rb->position(), pivot), 2.5f) << c.what;
    }
}

TEST_F(PhysicsJoint, HingeLimitsBoundTheAngle) {
    GameObject* post = Box("Post", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
    post->GetComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* bar = Box("Bar", {1, 5, 0}, {2, 0.1f, 0.1f});
    auto* rb = bar->GetComponent<Rigidbody>();
    rb->set_useGravity(false);
    auto* h = bar->AddComponent<HingeJoint>();
    h->set_connectedBody(post->GetComponent<Rigidbody>());
    // The bar is 2 long and centred at x = 1, so this anchor is its left end, which lies at the
    // post's centre.
    h->set_anchor({-1, 0, 0});
    h->set_axis({0, 0, 1});
    h->set_useLimits(true);
    h->set_limits({-30, 45});
    struct Push {
        float torque;
        float angle;
    };
    // The second push starts from the upper limit and must cross 75 degrees. The bar's inertia
    // about its end is about m L^2 / 3 = 1.33, so a torque of 2 needs about 1.3 s of the 1.5 s
    // given.
    for (Push p : {Push{2, 45}, Push{-2, -30}}) {
        for (int i = 0; i < 150; ++i) {
            rb->AddTorque({0, 0, p.torque});
            engine.Step();
        }
        EXPECT_NEAR(h->angle(), p.angle, 2) << "pushed with " << p.torque;
        // The expected value is brought into 0 to 360: -30 becomes 330, while 45 becomes 405 and
        // wraps back to 45.
        EXPECT_NEAR(bar->transform()->eulerAngles().z, std::fmod(p.angle + 360, 360.0f), 2);
    }
    h->set_useLimits(false);
    for (int i = 0; i < 100; ++i) {
        rb->AddTorque({0, 0, -2});
        engine.Step();
    }
    EXPECT_LT(h->angle(), -40) << "without limits it turns on past the old one";
}

TEST_F(PhysicsJoint, AConfigurableJointsSpringFollowsItsTarget) {
    // The rider's hips on the frame: free to slide within a limit, pulled by springs.
    GameObject* frame = Box("Frame", {0, 5, 0}, {1.2f, 0.3f, 0.3f});
    frame->GetComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* hips = Box("Hips", {0, 5, 0}, {0.3f, 0.2f, 0.3f});
    hips->transform()->set_eulerAngles({0, 0, 90});  // its axes, so the joint's, turned a quarter
    // With gravity the 400 N/m spring would sag 9.81 / 400 = 25 mm, more than the 10 mm allowed
    // below.
    hips->GetComponent<Rigidbody>()->set_useGravity(false);
    auto* j = hips->AddComponent<ConfigurableJoint>();
    j->set_connectedBody(frame->GetComponent<Rigidbody>());
    j->set_axis({1, 0, 0});
    j->set_secondaryAxis({0, 1, 0});
    j->set_xMotion(ConfigurableJointMotion::Limited);
    j->set_yMotion(ConfigurableJointMotion::Limited);
    j->set_zMotion(ConfigurableJointMotion::Locked);
    for (auto set : {&ConfigurableJoint::set_angularXMotion, &ConfigurableJoint::set_angularYMotion,
                     &ConfigurableJoint::set_angularZMotion})
        (j->*set)(ConfigurableJointMotion::Locked);
    j->set_linearLimit(0.2f);
    j->set_xDrive({400, 40});
    j->set_yDrive({400, 40});
    engine.Step();
    struct Target {
        Vector3 target;
        Vector3 world;  // the hips' offset: the joint's x is the hips' turned x, world y
    };
    // The turned hips put the joint's y along world -x, so the target (-0.1, 0.05) is expected at
    // world (-0.05, -0.1). Its length of 0.11 is inside the 0.2 limit; the last target's 0.5 is
    // not, and stops at 0.2.
    for (Target t : {Target{{0.1f, 0, 0}, {0, 0.1f, 0}}, Target{{-0.1f, 0.05f, 0}, {-0.05f, -0.1f, 0}},
                     Target{{0.5f, 0, 0}, {0, 0.2f, 0}}}) {
        j->set_targetPosition(t.target);
        engine.StepFrames(150);
        Vector3 offset = hips->transform()->position() - Vector3{0, 5, 0};
        EXPECT_NEAR(Vector3::Distance(offset, t.world), 0, 0.01f)
            << "target " << t.target.x << "," << t.target.y << " (a target past the limit stops at it)";
    }
}

TEST_F(PhysicsJoint, AFullStrengthSpringCarriesItsLoadAsSet) {
    // A 3 kg fork hung on a fixed frame by a 6000 N/m spring sags m g / k = 4.9 mm. Bullet
    // softens so stiff a spring on so light a body unless the drive is at full strength.
    float sag[2] = {};
    for (bool full : {false, true}) {
        GameObject* frame = Box(full ? "FrameFull" : "Frame", {full ? 5.0f : 0.0f, 5, 0}, {1, 0.3f, 0.3f});
        frame->GetComponent<Rigidbody>()->set_isKinematic(true);
        GameObject* fork = Box(full ? "ForkFull" : "Fork", {full ? 5.0f : 0.0f, 4, 0}, {0.1f, 0.5f, 0.1f}, 3);
        auto* j = fork->AddComponent<ConfigurableJoint>();
        j->set_connectedBody(frame->GetComponent<Rigidbody>());
        j->set_axis({1, 0, 0});
        j->set_secondaryAxis({0, 1, 0});
        j->set_xMotion(ConfigurableJointMotion::Locked);
        j->set_yMotion(ConfigurableJointMotion::Limited);
        j->set_zMotion(ConfigurableJointMotion::Locked);
        for (auto set : {&ConfigurableJoint::set_angularXMotion, &ConfigurableJoint::set_angularYMotion,
                         &ConfigurableJoint::set_angularZMotion})
            (j->*set)(ConfigurableJointMotion::Locked);
        j->set_linearLimit(0.1f);
        JointDrive d{6000, 150};
        d.fullStrength = full;
        j->set_yDrive(d);
        engine.StepFrames(200);
        // full serves as the index: sag[0] is the softened run and sag[1] the full-strength one.
        sag[full] = 4 - fork->transform()->position().y;
        // The sag equals m g / k only in equilibrium, so a fork still bouncing would spoil the
        // reading.
        EXPECT_LT(std::fabs(fork->GetComponent<Rigidbody>()->velocity().y), 1e-3f) << "at rest";
    }
    EXPECT_NEAR(sag[1], 3 * 9.81f / 6000, 0.0008f) << "full strength";
    EXPECT_GT(sag[0], 2 * sag[1]) << "softened";
}

TEST_F(PhysicsJoint, AJointBreaksAboveItsBreakForce) {
    HingeJoint* weak = Pendulum("Weak", 0);
    HingeJoint* strong = Pendulum("Strong", 5);
    weak->set_breakForce(5);  // the 1 kg bob weighs 9.8 N
    strong->set_breakForce(50);
    Rigidbody* weakBody = weak->GetComponent<Rigidbody>();
    engine.StepFrames(2);
    EXPECT_TRUE(Log::Contains("Weak (HingeJoint): broke"));
    EXPECT_EQ(weakBody->GetComponent<HingeJoint>(), nullptr) << "the broken joint's component is gone";
    EXPECT_TRUE(strong->isConnected());
    engine.StepFrames(50);
    // By now it has fallen freely for about 0.5 s, some 1.2 m from y = 3.
    EXPECT_LT(weakBody->position().y, 2) << "its body falls";
    EXPECT_NEAR(strong->GetComponent<Rigidbody>()->position().y, 3, 0.01f);
}

TEST_F(PhysicsJoint, AJointMadeAtRunTimeConnectsWhenItsBodiesExist) {
    GameObject* wheel = Ball("Wheel", {0, 5, 0}, 0.3f);
    auto* h = wheel->AddComponent<HingeJoint>();
    h->set_axis({0, 0, 1});
    GameObject* fork = GameObject::Create("Fork");
    fork->transform()->set_position({0, 5.5f, 0});
    // Made inactive before the Rigidbody is added, so the body the joint is told to connect to
    // takes no part yet.
    fork->SetActive(false);
    h->set_connectedBody(fork->AddComponent<Rigidbody>());
    fork->GetComponent<Rigidbody>()->set_isKinematic(true);
    engine.StepFrames(5);
    EXPECT_FALSE(h->isConnected()) << "waits for its connected body";
    float y = wheel->transform()->position().y;
    EXPECT_LT(y, 5) << "and its own body moves freely meanwhile";
    fork->SetActive(true);
    engine.StepFrames(100);
    EXPECT_TRUE(h->isConnected());
    // Five free steps dropped the wheel about 15 mm, so the 10 mm tolerance also rules out a joint
    // that pulls it back to y = 5.
    EXPECT_NEAR(wheel->transform()->position().y, y, 0.01f) << "held where it was when connected";

    // Mass 0 makes Box add no Rigidbody, so the joint has no body to hold and the message below is
    // expected.
    GameObject* lone = Box("Lone", {10, 5, 0}, {1, 1, 1}, 0);
    lone->AddComponent<HingeJoint>();
    engine.Step();
    EXPECT_TRUE(Log::Contains("Lone (HingeJoint): a joint needs a Rigidbody on its own object"));
}

}  // namespace
}  // namespace sl
