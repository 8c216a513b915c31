// The human-like rider sees late, decides on a 0.2 s beat, taps lean briefly through the
// bike's button flags, hops the mines it sees, and its variants are people of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RideTestSupport.h"
#include "ride/HumanRider.h"

namespace sl {
namespace {

using test::RideFixture;

struct RideHumanRider : RideFixture {
    HumanRider* Rider(int variant) {
        GameObject* go = GameObject::Create("HumanRider");
        HumanRider* r = go->AddComponent<HumanRider>();
        r->Configure(variant);
        r->quitAfterEnd = -1;
        return r;
    }
};

// The bike hangs in the air (held), level; then it is turned nose up at once. The rider
// may answer only when it can have seen that, on its beat, with a tap of 50 to 100 ms.
TEST_F(RideHumanRider, AnswersATurnOnlyAfterItsReactionTimeWithShortTaps) {
    LoadRig(false);
    AddGround({{-50, -30}, {300, -30}});
    Motorcycle_Controller* mc = SpawnBike({0, 0, 0});
    for (int variant : {0, 7, 19}) {
        SCOPED_TRACE(variant);
        Hold(mc);
        mc->body->transform()->set_rotation(Quaternion::Euler(0, 0, 0));
        HumanRider* r = Rider(variant);
        engine.StepSeconds(1.0);
        EXPECT_FALSE(mc->isRightBtn || mc->isLeftBtn) << "level flight: nothing to correct";
        double turned = Time::timeAsDouble;
        mc->body->transform()->set_rotation(Quaternion::Euler(0, 0, 60));
        std::vector<std::pair<double, double>> taps;  // press, release
        for (int i = 0; i < 90; ++i) {
            bool was = mc->isRightBtn;
            engine.Step();
            if (mc->isRightBtn && !was) taps.push_back({Time::timeAsDouble, -1});
            if (!mc->isRightBtn && was) taps.back().second = Time::timeAsDouble;
            EXPECT_FALSE(mc->isLeftBtn) << "a nose held up is leaned forward, never back";
        }
        ASSERT_GE(taps.size(), 3u) << "it keeps tapping while the nose stays up";
        double frame = 1.0 / 60;
        EXPECT_GE(taps[0].first - turned, r->reactionTime - frame);
        EXPECT_LE(taps[0].first - turned, r->reactionTime + r->decisionInterval + 2 * frame);
        for (size_t k = 0; k + 1 < taps.size(); ++k) {
            EXPECT_GE(taps[k].second - taps[k].first, 0.05 - 1e-6);
            EXPECT_LE(taps[k].second - taps[k].first, 0.1 + frame);
            EXPECT_NEAR(taps[k + 1].first - taps[k].first, r->decisionInterval, frame + 1e-6);
        }
        Object::DestroyImmediate(r->gameObject());
    }
}

// Variants differ as people do, within the ranges; the same variant is the same person.
TEST_F(RideHumanRider, VariantsSpreadOverTheRangesAndRepeat) {
    LoadRig(false);
    float lo = 1, hi = 0, fastest = 1, slowest = 0;
    for (int v = 0; v < 64; ++v) {
        HumanRider* a = Rider(v);
        HumanRider* b = Rider(v);
        EXPECT_EQ(a->reactionTime, b->reactionTime);
        EXPECT_EQ(a->startDelay, b->startDelay);
        EXPECT_GE(a->reactionTime, 0.2f);
        EXPECT_LE(a->reactionTime, 0.3f);
        EXPECT_GE(a->tapLength, 0.05f);
        EXPECT_LE(a->tapLength, 0.1f);
        lo = std::min(lo, a->boldness), hi = std::max(hi, a->boldness);
        fastest = std::min(fastest, a->reactionTime), slowest = std::max(slowest, a->reactionTime);
        Object::DestroyImmediate(a->gameObject());
        Object::DestroyImmediate(b->gameObject());
    }
    EXPECT_LT(lo, 0.15f);
    EXPECT_GT(hi, 0.85f);
    EXPECT_LT(fastest, 0.22f);
    EXPECT_GT(slowest, 0.28f);
}

// At the top of a loop the ground is above the bike: the rider judges the bike against the
// ground under its wheels, so it keeps the throttle on and leaves the lean alone (judged
// against the world's level it let go and leaned, and fell off the loop).
TEST_F(RideHumanRider, UpsideDownAtTheTopOfALoopItKeepsTheThrottleAndDoesNotLean) {
    LoadRig(false);
    Motorcycle_Controller* mc = SpawnBike({0, 0, 0});
    mc->transform()->set_rotation(Quaternion::Euler(0, 0, 180));
    Hold(mc);
    engine.Step();
    float roof = mc->rearWheel->position().y + 0.19f;  // just over the wheel (radius 0.18)
    AddGround({{40, roof}, {-40, roof}});              // run right to left, as a loop's top
    HumanRider* r = Rider(5);
    engine.StepSeconds(1.0);
    bool letGo = false;
    for (int i = 0; i < 120; ++i) {
        engine.Step();
        letGo = letGo || !mc->isAccBtn;
    }
    EXPECT_FALSE(mc->inAir) << "the wheels are on the roof";
    EXPECT_FALSE(letGo);
    EXPECT_EQ(r->leanTaps, 0);
}

// A mine on the riding line: it hops it, tapping jump from what it saw, ahead of the mine.
TEST_F(RideHumanRider, HopsAMineItSeesOnTheLine) {
    LoadRig(false);
    AddGround({{-50, 0}, {300, 0}});
    Motorcycle_Controller* mc = SpawnBike({0, 0.6f, 0});
    GameObject* mine = GameObject::Create("Mine");
    mine->transform()->set_position({40, 0.15f, 0});
    const TypeInfo* info = Registry::Find("landmines");  // inert here: it has no trigger
    ASSERT_NE(info, nullptr);
    mine->AttachComponent(Registry::Create(*info), info->type);
    HumanRider* r = Rider(3);
    float hopX = -1;
    for (int i = 0; i < 60 * 12 && hopX < 0; ++i) {
        engine.Step();
        if (mc->isJump) hopX = mc->body->position().x;
    }
    ASSERT_GT(hopX, 0) << "it hopped";
    EXPECT_EQ(r->hops, 1);
    EXPECT_LT(hopX, 40 - 0.5f) << "before the mine";
    EXPECT_GT(hopX, 40 - 12.0f) << "not from far away";
}

}  // namespace
}  // namespace sl
