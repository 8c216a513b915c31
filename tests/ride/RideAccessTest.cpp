// The ride as the player's accessibility settings change it: the ride buttons at their stored
// places inside the safe area on every aspect ratio, the calm camera that keeps the bike in
// view, bursts kept still and dark with reduced motion.
#include <gtest/gtest.h>

#include "RideTestSupport.h"
#include "platform/anim/Animation.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "ride/RideButtons.h"
#include "ride/RideLook.h"

namespace sl {
namespace {

using test::RideFixture;
namespace touch = access::touch;

struct RideAccess : RideFixture {
    ~RideAccess() override { Screen::Reset(); }
    // A canvas like the game's (1920 x 1080 units, scaled by height) with a full-screen frame
    // holding the throttle where the HUD has it.
    RectTransform* Hud() {
        GameObject* cv = GameObject::Create("AccessCanvas");
        auto* crt = cv->AddComponent<RectTransform>();
        crt->set_anchorMin({0, 0});
        crt->set_anchorMax({1, 1});
        crt->set_sizeDelta({0, 0});
        auto* canvas = cv->AddComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
        canvas->matchWidthOrHeight = 1;
        GameObject* frame = GameObject::Create("Controls", cv->transform());
        auto* frt = frame->AddComponent<RectTransform>();
        frt->set_anchorMin({0, 0});
        frt->set_anchorMax({1, 1});
        frt->set_sizeDelta({0, 0});
        GameObject* b = GameObject::Create("throttle", frame->transform());
        auto* rt = b->AddComponent<RectTransform>();
        rt->set_anchorMin({1, 0});
        rt->set_anchorMax({1, 0});
        rt->set_pivot({1, 0});
        rt->set_anchoredPosition({-50, 50});
        rt->set_sizeDelta({230, 230});
        return rt;
    }
};

TEST_F(RideAccess, StoredPlacesHoldInsideTheSafeAreaOnEveryScreen) {
    struct Case {
        int w, h;
        Screen::SafeInsets inset;
        touch::Place want;
        bool clamped;
    };
    const Case cases[] = {
        {1280, 720, {}, {0.3f, 0.4f, 1.2f}, false},
        {2400, 1080, {}, {0.3f, 0.4f, 1.2f}, false},
        {2400, 1080, {110, 0, 70, 0}, {0.5f, 0.5f, 1}, false},
        {2400, 1080, {110, 0, 70, 0}, {0.0f, 0.0f, 1.6f}, true},   // into the notch's corner
        {1280, 720, {}, {1.0f, 1.0f, 0.2f}, true},                 // too small, in the far corner
        {2400, 1080, {2000, 0, 2000, 0}, {0.5f, 0.5f, 1}, false},  // insets past the screen: cut back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.want.x << "," << c.want.y);
        Screen::SetSize(c.w, c.h);
        Screen::SetSafeInsets(c.inset);
        RectTransform* b = Hud();
        touch::Write("throttle", c.want);
        b->transform()->parent()->gameObject()->AddComponent<RideButtonLayout>();
        engine.Step();
        int sx, sy, sw, sh;
        Screen::SafeArea(sx, sy, sw, sh);
        Rect r = b->screenRect();
        EXPECT_GE(r.x, float(sx) - 0.5f);
        EXPECT_GE(r.y, float(sy) - 0.5f);
        EXPECT_LE(r.x + r.width, float(sx + sw) + 0.5f);
        EXPECT_LE(r.y + r.height, float(sy + sh) + 0.5f);
        touch::Place at = ridebuttons::PlaceOf(*b);
        float size = std::clamp(c.want.size, touch::kMinSize, touch::kMaxSize);
        EXPECT_NEAR(at.size, size, 1e-4f);
        EXPECT_NEAR(r.height, 230 * size * float(c.h) / 1080, 1.0f) << "scaled from the authored size";
        if (!c.clamped) {
            EXPECT_NEAR(r.center().x, float(sx) + c.want.x * float(sw), 1.0f);
            EXPECT_NEAR(r.center().y, float(sy) + c.want.y * float(sh), 1.0f);
        }
        // a turn of the phone (new size, new insets) puts it again
        Screen::SetSize(c.h * 2, c.h);
        engine.Step();
        EXPECT_LE(b->screenRect().max().x, float(c.h * 2) + 0.5f);
        Object::Destroy(b->transform()->root()->gameObject());
        engine.Step();
    }
}

TEST_F(RideAccess, WithoutAStoredPlaceAButtonKeepsTheScenesLayout) {
    RectTransform* b = Hud();
    Rect before = b->screenRect();
    b->transform()->parent()->gameObject()->AddComponent<RideButtonLayout>();
    PlayerPrefs::SetFloat(touch::KeyX("throttle"), 0.2f);  // half a place is no place
    engine.Step();
    EXPECT_EQ(b->screenRect(), before);
}

TEST_F(RideAccess, TheCalmViewLagsButKeepsTheBikeInView) {
    for (int reduced : {0, 1}) {
        SCOPED_TRACE(reduced ? "calm" : "normal");
        PlayerPrefs::SetInt(access::kReducedMotion, reduced);
        GameObject* target = GameObject::Create("bike");
        GameObject* view = GameObject::Create("view");
        view->transform()->set_position({0, 0, -10});
        auto* cam = view->AddComponent<Camera>();
        auto* smooth = view->AddComponent<SmoothCamera2D>();
        smooth->x = 0.3f;
        smooth->y = 0.44f;
        smooth->z = 10;
        smooth->dampTime = 0.08f;
        smooth->target = target->transform();
        engine.StepSeconds(1);
        EXPECT_EQ(smooth->calm, reduced == 1);
        // a drop of 6 m in a moment, as off a ledge: the calm view follows it slower, but the
        // bike never leaves the middle 70% of the view
        float lowest = 1, worst = 0;
        for (int k = 0; k < 30; ++k) {
            target->transform()->set_position({0, -0.2f * float(k + 1), 0});
            engine.Step();
            Vector3 vp = cam->WorldToViewportPoint(target->transform()->position());
            lowest = std::min(lowest, vp.y);
            worst = std::max(worst, std::fabs(vp.y - 0.44f));
        }
        if (reduced) {
            EXPECT_GE(lowest, smooth->calmMargin - 1e-3f);
            EXPECT_GT(worst, 0.1f) << "the calm view lets the bike drift instead of jerking after it";
        } else {
            EXPECT_LT(worst, 0.25f);
        }
        Object::Destroy(view);
        Object::Destroy(target);
        engine.Step();
    }
}

TEST_F(RideAccess, ReducedMotionKeepsBurstsStillAndDark) {
    for (int reduced : {0, 1}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        PlayerPrefs::SetInt(access::kReducedMotion, reduced);
        GameObject* burst = GameObject::Create("Burst");
        burst->AddComponent<RectTransform>();
        auto* img = burst->AddComponent<Image>();
        auto* ps = burst->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        burst->AddComponent<CalmFlash>();
        engine.Step();
        ps->Emit(20);
        engine.Step();
        EXPECT_EQ(img->enabled(), reduced == 0);
        EXPECT_EQ(ps->particleCount() > 0, reduced == 0);
        Object::Destroy(burst);
        engine.Step();
    }
}

}  // namespace
}  // namespace sl
