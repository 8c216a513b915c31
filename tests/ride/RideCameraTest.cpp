// The camera rigs: the 3D follow's fixed compass direction, the 2D copies, the drag rig and
// the level's trigger volumes.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "RideTestSupport.h"
#include "platform/physics/DrawnPose.h"
#include "platform/render/Camera.h"
#include "platform/render/Interpolation.h"
#include "platform/render/Screen.h"

namespace sl {
namespace {

using test::RideFixture;

// Most of these tests build their cameras from bare objects, so that nothing but the component
// under test moves them. Only the trigger volume test loads the rig.
struct RideCamera : RideFixture {
    GameObject* Target(Vector3 at) {
        GameObject* t = GameObject::Create("target");
        t->transform()->set_position(at);
        return t;
    }
};

TEST_F(RideCamera, TheThreeDRigKeepsItsCompassDirection) {
    GameObject* cam = GameObject::Create("cam");
    cam->transform()->set_position({0, 1, -3});
    auto* rig = cam->AddComponent<SmoothFollow>();
    GameObject* t = Target({4, 2, 0});
    rig->target = t->transform();
    // Long enough for the damping to settle. The heading turns 7 degrees a frame while the target
    // drifts only 0.01, about 6 units in all, so a view that followed the heading would end far
    // from its direction.
    for (int i = 0; i < 600; ++i) {
        // The target turns and moves; the view's direction does not follow its heading.
        t->transform()->set_rotation(Quaternion::Euler(0, float(i * 7 % 360), float(i % 90)));
        t->transform()->set_position({4 + i * 0.01f, 2, 0});
        engine.Step();
    }
    Vector3 c = cam->transform()->position(), p = t->transform()->position();
    // DeltaAngle takes the short way round the circle, so an angle just across 0 or 360 does not
    // read as a large error.
    EXPECT_NEAR(Mathf::DeltaAngle(cam->transform()->eulerAngles().y, 36), 0, 0.5f);
    // From the camera to the target with the height left out. distance is measured along the
    // ground and height is added separately, so each is checked by itself.
    Vector3 flat{p.x - c.x, 0, p.z - c.z};
    EXPECT_NEAR(flat.magnitude(), rig->distance, 0.05f);
    // With x first and z second, atan2 gives the angle from the z axis towards x, which is how yaw
    // is measured.
    EXPECT_NEAR(std::atan2(flat.x, flat.z) * kRad2Deg, 36, 0.5f) << "looking from the same compass direction";
    EXPECT_NEAR(c.y, p.y + rig->height, 0.05f);
    // Without a target the camera stays where it is.
    rig->target = nullptr;
    engine.StepFrames(10);
    EXPECT_EQ(cam->transform()->position(), c);
}

TEST_F(RideCamera, TheTwoDRigsFollowXAndY) {
    GameObject* cam = GameObject::Create("cam");
    cam->transform()->set_position({0, 0, -10});
    auto* follow = cam->AddComponent<CameraFollow2D>();
    GameObject* t = Target({3, 4, 5});
    follow->target = t->transform();
    engine.Step();
    // The test never sets cam: the component fills it with its own transform.
    EXPECT_EQ(follow->cam.get(), cam->transform());
    // x and y come from the target, but the camera keeps its own z of -10 and ignores the target's
    // 5.
    EXPECT_EQ(cam->transform()->position(), Vector3(3, 4, -10));

    GameObject* parent = GameObject::Create("holder");
    parent->transform()->set_position({1, 0, 0});
    GameObject* cam2 = GameObject::Create("cam2", parent->transform());
    // A world position, so under a holder at x 1 the local x is -1. Detaching must keep the world
    // place; keeping the local values would leave the camera at -1.
    cam2->transform()->set_position({0, 0, -10});
    cam2->AddComponent<Camera>();
    auto* smooth = cam2->AddComponent<SmoothCamera2D>();
    smooth->x = 0.5f;
    smooth->y = 0.5f;
    smooth->z = 10;
    engine.Step();
    EXPECT_EQ(SmoothCamera2D::instance.get(), smooth);
    EXPECT_EQ(cam2->transform()->parent(), nullptr) << "detached, keeping its place";
    EXPECT_EQ(cam2->transform()->position(), Vector3(0, 0, -10)) << "no target: it stays";
    smooth->target = t->transform();
    engine.StepSeconds(3);
    // The third value is the distance in front of the camera. A target at z 5 seen from 10 away
    // puts the camera at z -5, so unlike CameraFollow2D this one follows in depth too.
    Vector3 centre = cam2->GetComponent<Camera>()->ViewportToWorldPoint({0.5f, 0.5f, 10});
    EXPECT_NEAR(centre.x, 3, 0.01f);
    EXPECT_NEAR(centre.y, 4, 0.01f);
    EXPECT_NEAR(centre.z, 5, 0.01f) << "the target sits at the chosen point of the view";
}

TEST_F(RideCamera, TheDragRigTurnsWithOneFingerOnly) {
    GameObject* go = GameObject::Create("turntable");
    auto* gyro = go->AddComponent<GyroController>();
    // The first touch only gives the drag a place to start from. The turn comes from the next
    // frame's movement.
    Input::InjectTouch(1, {100, 100}, true);
    engine.Step();
    Input::InjectTouch(1, {150, 100}, true);
    engine.Step();
    EXPECT_FLOAT_EQ(gyro->dragYawDegrees, 10.0f) << "0.2 degrees a pixel";
    // The object turns against the drag: 50 pixels to the right are 10 degrees of drag and a yaw
    // of -10.
    EXPECT_NEAR(Mathf::DeltaAngle(go->transform()->localEulerAngles().y, -10), 0, 1e-3f);
    // The second finger lands in a frame of its own, before either moves. The first finger's next
    // 100 pixels would add 20 degrees if it still counted alone.
    Input::InjectTouch(2, {400, 100}, true);
    engine.Step();
    Input::InjectTouch(1, {250, 100}, true);
    Input::InjectTouch(2, {500, 100}, true);
    engine.Step();
    EXPECT_FLOAT_EQ(gyro->dragYawDegrees, 10.0f) << "two fingers turn nothing";
}

TEST_F(RideCamera, TriggerVolumesRetuneTheThreeDRig) {
    LoadRig();
    SmoothFollow* rig = GameObject::Find("Main Camera")->GetComponent<SmoothFollow>();
    GameObject* volume = GameObject::Create("volume");
    auto* handler = volume->AddComponent<CameraTriggerHandler>();
    handler->bikeCameraSmoothFllow = rig;
    handler->impactHeightDamp = 0.5f;
    handler->impactRotDamp = 0.25f;
    auto* closer = volume->AddComponent<CameraDistanceSet>();
    GameObject* stranger = GameObject::Create("stranger");
    Collider* other = stranger->AddComponent<BoxCollider>();
    // The object is not tagged yet, so both volumes must leave the rig's values of 2 and 10 alone.
    handler->OnTriggerEnter(other);
    closer->OnTriggerEnter(other);
    EXPECT_EQ(rig->heightDamping, 2.0f) << "only what is tagged Player counts";
    EXPECT_EQ(rig->distance, 10.0f);
    stranger->set_tag("Player");
    handler->OnTriggerEnter(other);
    EXPECT_EQ(rig->heightDamping, 0.5f);
    EXPECT_EQ(rig->rotationDamping, 0.25f);
    closer->OnTriggerEnter(other);
    // The distance is set, not reduced by 3 on each entry, which would give 4 here.
    closer->OnTriggerEnter(other);
    EXPECT_EQ(rig->distance, 7.0f) << "twice is still 7";
    EXPECT_TRUE(Log::Contains("exit card"));
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// How unevenly the view moves while a bike rides at constant speed at `fps`: the largest
// frame-to-frame change of a fixed world point's motion across the screen, as a share of its
// mean motion; and how far the bike, as drawn, strays on screen from where it sits on average.
struct Judder {
    // A share of the mean step, so 0.10 means that one frame's motion differs from the next by a
    // tenth of it.
    double worldPoint = 0;
    double bikePixels = 0;
    double pixelsPerFrame = 0;
};

// The stiff view follows the bike directly. The damped one follows an anchor that itself follows
// the bike, so two cameras in a row must agree on where the bike is drawn.
Judder MeasureJudder(Engine& engine, double fps, bool damped) {
    GameObject* bike = GameObject::Create("bike");
    bike->transform()->set_position({0, 1, 0});
    auto* rb = bike->AddComponent<Rigidbody>();
    // Without gravity the bike keeps its height and its speed, so any unevenness comes from the
    // view.
    rb->set_useGravity(false);
    bike->AddComponent<SphereCollider>();
    GameObject* anchor = GameObject::Create("anchor");
    anchor->AddComponent<CameraFollow2D>()->target = bike->transform();
    GameObject* view = GameObject::Create("view");
    view->transform()->set_position({0, 1, -10});
    auto* cam = view->AddComponent<Camera>();
    if (damped) {
        auto* smooth = view->AddComponent<SmoothCamera2D>();
        smooth->target = anchor->transform();
        smooth->x = 0.3f, smooth->y = 0.44f, smooth->z = 10,
        smooth->dampTime = 0.08f;  // as the ride's camera
    } else {
        view->AddComponent<CameraFollow2D>()->target = bike->transform();  // stiff: the view is the bike's
    }
    // One frame at rest lets the components start before the bike moves off.
    engine.Step(1 / fps);
    rb->set_velocity({8, 0, 0});
    // Two seconds for the damping to catch up, then one second of measuring. At 60 fps that is 120
    // frames left out and 60 measured.
    int settle = int(2 * fps), frames = int(fps);
    std::vector<double> motion, bikeX;
    double last = 0;
    for (int f = 0; f < settle + frames; ++f) {
        engine.Step(1 / fps);
        double x = cam->WorldToScreenPoint({0, 1, 0}).x;
        // Starts one frame later than bikeX, so that each difference is between two settled
        // frames: 59 differences from 60 frames.
        if (f > settle) motion.push_back(x - last);
        if (f >= settle) bikeX.push_back(cam->WorldToScreenPoint(DrawnPosition(*bike->transform())).x);
        last = x;
    }
    Judder j;
    double mean = 0;
    // The fixed point slides to the left as the view moves right, so its motion is negative and
    // the size is what is averaged.
    for (double m : motion) mean += std::fabs(m) / double(motion.size());
    j.pixelsPerFrame = mean;
    for (size_t i = 1; i < motion.size(); ++i)
        j.worldPoint = std::max(j.worldPoint, std::fabs(motion[i] - motion[i - 1]) / mean);
    double bikeMean = 0;
    for (double b : bikeX) bikeMean += b / double(bikeX.size());
    for (double b : bikeX) j.bikePixels = std::max(j.bikePixels, std::fabs(b - bikeMean));
    // The renderer draws the bike where the cameras saw it.
    std::vector<InterpolatedPose> drawn;
    if (auto& source = RenderInterpolation::source()) source(Time::fixedAlpha, drawn);
    // Only the bike has a Rigidbody, so one pose is expected. With no source set the list stays
    // empty and this fails.
    EXPECT_EQ(drawn.size(), 1u);
    if (!drawn.empty()) {
        EXPECT_EQ(drawn[0].transform, bike->transform());
        EXPECT_EQ(drawn[0].position, DrawnPosition(*bike->transform()));
    }
    for (GameObject* go : {bike, anchor, view}) Object::Destroy(go);
    // The destroyed objects need a step to go. The next measurement uses the same engine and would
    // otherwise find a second body among the drawn poses.
    engine.Step(1 / fps);
    return j;
}

TEST_F(RideCamera, TheViewMovesEvenlyAtEveryFrameRate) {
    // Set first because the limits below are in pixels, and those depend on the size of the
    // screen.
    Screen::SetSize(1280, 720);
    for (bool damped : {false, true})
        for (double fps : {60.0, 90.0, 120.0, 144.0}) {
            Judder j = MeasureJudder(engine, fps, damped);
            std::printf(
                "  %s view, %3.0f fps: a world point moves %.2f px a frame, varying %.1f%% frame to frame; "
                "the bike strays %.2f px\n",
                damped ? "damped" : "stiff", fps, j.pixelsPerFrame, j.worldPoint * 100, j.bikePixels);
            // A view that stood still would have a mean of 0, and 0 / 0 is not a number. std::max
            // passes over it and leaves worldPoint at 0, so the next check would hold for a view
            // that never moved.
            EXPECT_GT(j.pixelsPerFrame, 1.0) << fps << " fps: the view must move";
            EXPECT_LT(j.worldPoint, 0.10) << fps << " fps";
            EXPECT_LT(j.bikePixels, 0.5) << fps << " fps";
        }
}

}  // namespace
}  // namespace sl
