// Larger text (the player's setting): every canvas label is drawn larger, each only as far as
// its box allows and never below its authored size, so a layout that fitted still fits.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "platform/render/Screen.h"
#include "platform/render/UiPass.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace sl {
namespace {

struct UiTextScale : test::EngineFixture {
    UiTextScale() { Screen::SetSize(1280, 720); }
    ~UiTextScale() override { Text::set_sizeScale(1); }
    // One label in a box of w x h canvas units on a 1920 x 1080 canvas.
    Text* Label(float w, float h, int font, bool wrap, const char* s) {
        GameObject* cv = GameObject::Create("Canvas");
        auto* crt = cv->AddComponent<RectTransform>();
        crt->set_anchorMin({0, 0});
        crt->set_anchorMax({1, 1});
        crt->set_sizeDelta({0, 0});
        auto* canvas = cv->AddComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
        canvas->matchWidthOrHeight = 1;
        GameObject* go = GameObject::Create("Label", cv->transform());
        go->AddComponent<RectTransform>()->set_sizeDelta({w, h});
        auto* t = go->AddComponent<Text>();
        t->text = s;
        t->fontSize = font;
        t->wrap = wrap;
        t->alignment = TextAnchor::MiddleCenter;
        return t;
    }
    // The drawn letters' extent in pixels.
    Vector2 Drawn() {
        FrameData f;
        pass.Build(f, {});
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const UiVertex& v : f.uiVertices) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        return f.uiVertices.empty() ? Vector2() : Vector2(x1 - x0, y1 - y0);
    }
    UiPass pass;
};

TEST_F(UiTextScale, LabelsGrowAsFarAsTheirBoxesAllow) {
    struct Case {
        const char* what;
        float w, h;
        int font;
        bool wrap;
        float least, most;  // the drawn width over the authored one
    };
    const Case cases[] = {
        {"room to grow", 900, 200, 40, false, 1.2f, 1.36f},
        {"a tight box", 330, 200, 40, false, 0.98f, 1.12f},
        {"a box already too small", 150, 60, 40, false, 0.98f, 1.02f},
        {"wrapped lines, room below", 500, 400, 40, true, 0.8f, 1.36f},  // set on two lines
        {"wrapped lines, no room below", 500, 70, 40, true, 0.98f, 1.12f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text* t = Label(c.w, c.h, c.font, c.wrap, "HAZARD CUES AHEAD");
        Text::set_sizeScale(1);
        Vector2 authored = Drawn();
        ASSERT_GT(authored.x, 0) << "no font to draw with";
        Text::set_sizeScale(1.3f);
        Vector2 large = Drawn();
        EXPECT_GE(large.x / authored.x, c.least);
        EXPECT_LE(large.x / authored.x, c.most);
        float boxW = c.w * 720 / 1080, boxH = c.h * 720 / 1080;
        if (authored.x <= boxW) {
            EXPECT_LE(large.x, boxW + 1) << "what fitted still fits";
        }
        if (authored.y <= boxH) {
            EXPECT_LE(large.y, boxH + 1) << "no line falls out of the box";
        }
        EXPECT_GE(large.y, authored.y - 1) << "never smaller than authored";
        Object::Destroy(t->transform()->root()->gameObject());
        engine.Step();
    }
    Text::set_sizeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Text::sizeScale(), 1.0f);
    Text::set_sizeScale(5);
    EXPECT_EQ(Text::sizeScale(), 2.0f);
}

}  // namespace
}  // namespace sl
