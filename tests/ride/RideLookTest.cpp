// The crash's jolt: a dust burst, and a shake of the view that the reduced-motion switch
// turns off and that the camera rig never sees.
#include <gtest/gtest.h>

#include "RideTestSupport.h"
#include "platform/store/SettingsStore.h"
#include "ride/RideLook.h"

namespace sl {
namespace {

using test::RideFixture;

// Where the view is drawn from: the camera's position late in the frame, after the shake.
class DrawnFrom : public Behaviour {
  public:
    std::vector<Vector3> seen;
    void LateUpdate() override { seen.push_back(transform()->position()); }
};

TEST_F(RideFixture, CrashShakesTheViewUnlessMotionIsReduced) {
    for (int reduced : {0, 1}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        PlayerPrefs::SetInt(CrashImpact::kReducedMotionKey, reduced);
        Motorcycle_Controller::crashed = false;
        GameObject* cam = GameObject::Create("cam");
        const Vector3 rest{2, 1, -6};
        cam->transform()->set_position(rest);
        GameObject* dust = GameObject::Create("dust", cam->transform());
        auto* ps = dust->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        auto* impact = cam->AddComponent<CrashImpact>();
        impact->dust = ps;
        auto* probe = cam->AddComponent<DrawnFrom>();
        engine.StepFrames(5);
        Motorcycle_Controller::crashed = true;
        engine.StepFrames(60);
        EXPECT_EQ(impact->impacts, 1) << "one crash, one jolt";
        float most = 0;
        for (const Vector3& p : probe->seen) most = std::max(most, (p - rest).magnitude());
        if (reduced)
            EXPECT_EQ(most, 0.0f);
        else
            EXPECT_GT(most, 0.05f);
        EXPECT_FALSE(impact->shaking) << "the shake dies away";
        EXPECT_LT((cam->transform()->position() - rest).magnitude(), 1e-4f)
            << "between frames the camera is where its rig put it";
        Object::Destroy(cam);
        engine.StepFrames(1);
    }
}

}  // namespace
}  // namespace sl
