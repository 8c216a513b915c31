// The camera rigs: the 3D follow's fixed compass direction, the 2D copies, the drag rig and
// the level's trigger volumes.
#include <gtest/gtest.h>

#include "RideTestSupport.h"
#include "platform/render/Camera.h"

namespace sl {
namespace {

using test::RideFixture;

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
    for (int i = 0; i < 600; ++i) {
        // The target turns and moves; the view's direction does not follow its heading.
        t->transform()->set_rotation(Quaternion::Euler(0, float(i * 7 % 360), float(i % 90)));
        t->transform()->set_position({4 + i * 0.01f, 2, 0});
        engine.Step();
    }
    Vector3 c = cam->transform()->position(), p = t->transform()->position();
    EXPECT_NEAR(Mathf::DeltaAngle(cam->transform()->eulerAngles().y, 36), 0, 0.5f);
    Vector3 flat{p.x - c.x, 0, p.z - c.z};
    EXPECT_NEAR(flat.magnitude(), rig->distance, 0.05f);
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
    EXPECT_EQ(follow->cam.get(), cam->transform());
    EXPECT_EQ(cam->transform()->position(), Vector3(3, 4, -10));

    GameObject* parent = GameObject::Create("holder");
    parent->transform()->set_position({1, 0, 0});
    GameObject* cam2 = GameObject::Create("cam2", parent->transform());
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
    Vector3 centre = cam2->GetComponent<Camera>()->ViewportToWorldPoint({0.5f, 0.5f, 10});
    EXPECT_NEAR(centre.x, 3, 0.01f);
    EXPECT_NEAR(centre.y, 4, 0.01f);
    EXPECT_NEAR(centre.z, 5, 0.01f) << "the target sits at the chosen point of the view";
}

TEST_F(RideCamera, TheDragRigTurnsWithOneFingerOnly) {
    GameObject* go = GameObject::Create("turntable");
    auto* gyro = go->AddComponent<GyroController>();
    Input::InjectTouch(1, {100, 100}, true);
    engine.Step();
    Input::InjectTouch(1, {150, 100}, true);
    engine.Step();
    EXPECT_FLOAT_EQ(gyro->dragYawDegrees, 10.0f) << "0.2 degrees a pixel";
    EXPECT_NEAR(Mathf::DeltaAngle(go->transform()->localEulerAngles().y, -10), 0, 1e-3f);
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
    handler->OnTriggerEnter(other);
    closer->OnTriggerEnter(other);
    EXPECT_EQ(rig->heightDamping, 2.0f) << "only what is tagged Player counts";
    EXPECT_EQ(rig->distance, 10.0f);
    stranger->set_tag("Player");
    handler->OnTriggerEnter(other);
    EXPECT_EQ(rig->heightDamping, 0.5f);
    EXPECT_EQ(rig->rotationDamping, 0.25f);
    closer->OnTriggerEnter(other);
    closer->OnTriggerEnter(other);
    EXPECT_EQ(rig->distance, 7.0f) << "twice is still 7";
    EXPECT_TRUE(Log::Contains("exit card"));
}

}  // namespace
}  // namespace sl
