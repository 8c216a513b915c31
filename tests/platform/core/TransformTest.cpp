/*
 * Checks how local and world positions, rotations and active state follow the parent chain. The
 * tests build small hierarchies, set one side of a transform and read the other, with values
 * chosen to be worked out by hand.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/GameObject.h"

namespace sl {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

using CoreTransform = test::EngineFixture;

TEST_F(CoreTransform, WorldFromLocalThroughParents) {
    GameObject* p = GameObject::Create("P");
    p->transform()->set_localPosition({10, 0, 0});
    p->transform()->set_localEulerAngles({0, 0, 90});
    p->transform()->set_localScale({2, 2, 2});
    GameObject* c = GameObject::Create("C", p->transform());
    c->transform()->set_localPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns 90 degrees to
    // (0,2,0) and moves by 10 to (10,2,0).
    ExpectNear(c->transform()->position(), {10, 2, 0});
    ExpectNear(c->transform()->eulerAngles(), {0, 0, 90});
    c->transform()->set_position({0, 0, 0});
    // The inverse order: (0,0,0) less the parent's position is (-10,0,0), turned back it is
    // (0,10,0), and halved (0,5,0).
    ExpectNear(c->transform()->localPosition(), {0, 5, 0});
    ExpectNear(p->transform()->InverseTransformPoint(c->transform()->position()),
               c->transform()->localPosition());
}

TEST_F(CoreTransform, ReparentKeepsOrDropsWorldPosition) {
    GameObject* a = GameObject::Create("A");
    a->transform()->set_position({5, 5, 0});
    GameObject* b = GameObject::Create("B");
    b->transform()->set_position({1, 2, 0});
    // With true the world position stays and the local one is recomputed: (1,2) - (5,5) = (-4,-3).
    b->transform()->SetParent(a->transform(), true);
    ExpectNear(b->transform()->position(), {1, 2, 0});
    ExpectNear(b->transform()->localPosition(), {-4, -3, 0});
    GameObject* c = GameObject::Create("C");
    c->transform()->set_position({1, 2, 0});
    // With false the local (1,2,0) stays, so the parent's (5,5,0) is added to the world position.
    c->transform()->SetParent(a->transform(), false);
    ExpectNear(c->transform()->position(), {6, 7, 0});
    EXPECT_EQ(a->transform()->childCount(), 2);
    EXPECT_EQ(c->transform()->GetSiblingIndex(), 1);
}

TEST_F(CoreTransform, EulerAnglesRoundTrip) {
    // Degrees in, same rotation out (angles wrap into 0..360).
    const Vector3 cases[] = {{0, 0, 0}, {0, 0, 45}, {0, 0, 270}, {30, 0, 0}, {10, 20, 30}, {0, 90, 0}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // Compares rotations and not angles, because different Euler triples can describe the same
        // rotation.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
    EXPECT_NEAR(Quaternion::Euler(0, 0, -90).eulerAngles().z, 270.0f, 1e-3f);
}

TEST_F(CoreTransform, ActivationFollowsReparenting) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* c = GameObject::Create("C");
    EXPECT_TRUE(c->activeInHierarchy());
    c->transform()->SetParent(off->transform());
    EXPECT_FALSE(c->activeInHierarchy());
    // The child's own active flag was never changed, so leaving the inactive parent is enough to
    // make it active again.
    c->transform()->SetParent(nullptr);
    EXPECT_TRUE(c->activeInHierarchy());
}

}  // namespace
}  // namespace sl
