// Outlined canvas text: an opaque outline is one quad a letter, set in the atlas, and draws the
// picture the letter drawn eight times round would; a see-through one keeps the eight copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Screen.h"
#include "platform/render/UiPass.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace sl {
namespace {

struct TextOutline : test::EngineFixture {
    // Screen and canvas are both 400 x 200, so a canvas unit is a pixel, and Blend's picture has
    // the same size.
    TextOutline() { Screen::SetSize(400, 200); }
    Text* Label(const char* s, Color color) {
        GameObject* cv = GameObject::Create("Canvas");
        auto* crt = cv->AddComponent<RectTransform>();
        crt->set_anchorMin({0, 0});
        crt->set_anchorMax({1, 1});
        crt->set_sizeDelta({0, 0});
        auto* canvas = cv->AddComponent<Canvas>();
        canvas->referenceResolution = {400, 200};
        GameObject* go = GameObject::Create("Label", cv->transform());
        go->AddComponent<RectTransform>()->set_sizeDelta({380, 160});
        auto* t = go->AddComponent<Text>();
        t->text = s;
        t->fontSize = 48;
        t->fontStyle = FontStyle::Bold;
        t->alignment = TextAnchor::MiddleCenter;
        t->color = color;
        // The outline's own colour is opaque in both tests; what differs is the alpha of the
        // text's colour.
        t->outlineColor = Color(0.1f, 0.2f, 0.6f, 1);
        t->outlineWidth = 3;
        return t;
    }
    struct Quad {
        float x0, y0, x1, y1, u0, v0, u1, v1;
        Color c;
    };
    // Relies on each letter or outline being four vertices in a row, with the first and third at
    // opposite corners. Red is the lowest byte of rgba and alpha the highest, so 0x80ffffff is
    // white with an alpha of 128 / 255.
    static std::vector<Quad> Quads(const FrameData& f) {
        std::vector<Quad> out;
        for (size_t i = 0; i + 3 < f.uiVertices.size(); i += 4) {
            const UiVertex &a = f.uiVertices[i], &b = f.uiVertices[i + 2];
            uint32_t c = a.rgba;
            out.push_back({a.x, a.y, b.x, b.y, a.u, a.v, b.u, b.v,
                           Color(float(c & 255) / 255, float((c >> 8) & 255) / 255,
                                 float((c >> 16) & 255) / 255, float(c >> 24) / 255)});
        }
        return out;
    }
    // The quads blended over grey, one sample per pixel centre from the atlas (the letters sit on
    // whole pixels, so each pixel reads one texel); `dx`, `dy` move every quad.
    static void Blend(std::vector<Color>& px, const Quad& q, float dx = 0, float dy = 0) {
        const auto& atlas = FontAtlas::Get().pixels();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) {
                // Moves the sample the other way instead of moving the quad: with dx 3, pixel 10
                // reads what stands at 7.5, so the letter appears 3 pixels further right.
                float cx = float(x) + 0.5f - dx, cy = float(y) + 0.5f - dy;
                // The far edges are left out, so two quads that touch do not both paint the pixels
                // between them.
                if (cx < q.x0 || cx >= q.x1 || cy < q.y0 || cy >= q.y1) continue;
                float u = q.u0 + (cx - q.x0) / (q.x1 - q.x0) * (q.u1 - q.u0);
                float v = q.v0 + (cy - q.y0) / (q.y1 - q.y0) * (q.v1 - q.v0);
                // The clamp keeps the texel inside the atlas when u or v reaches 1.
                int tx = std::clamp(int(u * FontAtlas::kSize), 0, FontAtlas::kSize - 1);
                int ty = std::clamp(int(v * FontAtlas::kSize), 0, FontAtlas::kSize - 1);
                // Of the atlas pixel's four bytes the last, its alpha, is used: how much of the
                // letter covers the pixel. The colour comes from the quad.
                float a = float(atlas[(size_t(ty) * FontAtlas::kSize + size_t(tx)) * 4 + 3]) / 255 * q.c.a;
                Color& d = px[size_t(y * 400 + x)];
                d = Color(d.r + (q.c.r - d.r) * a, d.g + (q.c.g - d.g) * a, d.b + (q.c.b - d.b) * a, 1);
            }
    }
    UiPass pass;
};

TEST_F(TextOutline, AnOpaqueOutlineIsOneQuadALetterAndLooksLikeTheEightCopies) {
    Label("Wig&", Color::white());
    FrameData f;
    pass.Build(f, {});
    std::vector<Quad> q = Quads(f);
    ASSERT_EQ(q.size(), 8u) << "an outline and a letter for each of the four letters";
    // Both pictures start from the same grey, so any difference comes from the way the outline was
    // drawn.
    std::vector<Color> baked(400 * 200, Color(0.5f, 0.5f, 0.5f, 1)), copies = baked;
    for (auto& quad : q) Blend(baked, quad);
    // The eight offsets for a width of 3: straight ones by 3, diagonal ones by 2, since 3 /
    // sqrt(2) is about 2.1.
    const float d[8][2] = {{-3, 0}, {3, 0}, {0, -3}, {0, 3}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
    // Quads 0 to 3 are the outlines and 4 to 7 the letters. The letters' shapes are stamped in the
    // outline's colour first, and the letters follow in a loop of their own; otherwise a letter's
    // outline could cover its neighbour.
    for (size_t i = 4; i < 8; ++i)
        for (auto& o : d)
            Blend(copies, {q[i].x0, q[i].y0, q[i].x1, q[i].y1, q[i].u0, q[i].v0, q[i].u1, q[i].v1, q[0].c},
                  o[0], o[1]);
    for (size_t i = 4; i < 8; ++i) Blend(copies, q[i]);
    float worst = 0;
    int outlined = 0;
    for (size_t i = 0; i < baked.size(); ++i) {
        worst = std::max({worst, std::fabs(baked[i].r - copies[i].r), std::fabs(baked[i].b - copies[i].b)});
        // Counts pixels near the outline's colour, with red 0.1 and blue 0.6. Grey fails on blue
        // and white on red. Without this count, two pictures with no outline would also match.
        outlined += copies[i].b > 0.55f && copies[i].r < 0.3f;
    }
    EXPECT_GT(outlined, 500) << "the outline shows round the letters";
    EXPECT_LE(worst, 1.0f / 255) << "the atlas's outline matches the copies to its 8 bits";
}

TEST_F(TextOutline, ASeeThroughOutlineKeepsTheEightCopies) {
    Label("Wig&", Color(1, 1, 1, 0.5f));
    FrameData f;
    pass.Build(f, {});
    // Nine quads for each of the four letters, 36 in all.
    EXPECT_EQ(Quads(f).size(), 4u * 9) << "eight copies and the letter: their overlaps show";
}

}  // namespace
}  // namespace sl
