// The part of the screen a frame changes: only the canvases' triangles that moved or changed,
// where they were and where they are; anything else and the frame is drawn whole.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/render/RedrawTracker.h"

namespace sl {
namespace {

// Two quads of one batch on a 200 x 100 screen: a title at (20..60, 40..50) and a button.
FrameData TwoQuads() {
    // The batch covers all 12 indices, six a quad, and its picture and count are what some cases
    // below alter.
    FrameData f;
    f.width = 200;
    f.height = 100;
    // Corners go round from (x0, y0), so vertices 0 to 3 are the title and 4 to 7 the button; the
    // cases pick them by these numbers.
    auto quad = [&](float x0, float y0, float x1, float y1) {
        uint32_t base = uint32_t(f.uiVertices.size());
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            f.uiVertices.push_back({x, y, 0, 0, 0xffffffffu, 0, 0, 0, 0, 0});
        f.uiIndices.insert(f.uiIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    quad(20, 40, 60, 50);
    quad(150, 10, 190, 30);
    f.uiBatches.push_back({"sprites/a.png", false, 0, 12});
    return f;
}

// Takes a fresh tracker per case: the first Changed call remembers the frame, the case alters the
// frame, the world number or the texture list, and the second call reports the difference.
TEST(RedrawTracker, OnlyWhatMovedIsRedrawn) {
    struct Case {
        const char* what;
        std::function<void(FrameData&, uint64_t&, std::vector<uint32_t>&)> change;
        // An empty rectangle is not nullopt: the unchanged frame expects {200, 100, 0, 0}, whose
        // low corner lies past its high one, so it covers no pixel.
        std::optional<PixelRect> expected;  // nullopt: the whole screen
    };
    const Case cases[] = {
        {"nothing changed", [](FrameData&, uint64_t&, std::vector<uint32_t>&) {}, PixelRect{200, 100, 0, 0}},
        {"the title moved up 2.5 pixels: where it was and where it is, whole pixels and one more",
         [](FrameData& f, uint64_t&, std::vector<uint32_t>&) {
             // y goes from 40..50 to 42.5..52.5. The union 40..52.5 is rounded outwards to 40..53
             // and widened by one, giving 39..54.
             for (int i = 0; i < 4; ++i) f.uiVertices[size_t(i)].y += 2.5f;
         },
         PixelRect{19, 39, 61, 54}},
        {"the button changed colour",
         [](FrameData& f, uint64_t&, std::vector<uint32_t>&) {
             for (int i = 4; i < 8; ++i) f.uiVertices[size_t(i)].rgba = 0x80ffffffu;
         },
         PixelRect{149, 9, 191, 31}},
        {"one corner of the button at the screen's edge: clipped to the screen",
         [](FrameData& f, uint64_t&, std::vector<uint32_t>&) { f.uiVertices[5].x = 230; },
         PixelRect{149, 9, 200, 31}},
        {"the world changed", [](FrameData&, uint64_t& world, std::vector<uint32_t>&) { ++world; },
         std::nullopt},
        {"a texture is another one now",
         [](FrameData&, uint64_t&, std::vector<uint32_t>& tex) { tex[0] = 9; }, std::nullopt},
        {"a quad less",
         [](FrameData& f, uint64_t&, std::vector<uint32_t>&) {
             // Vertices, indices and the batch's count shrink together, so the smaller frame is
             // still consistent.
             f.uiVertices.resize(4);
             f.uiIndices.resize(6);
             f.uiBatches[0].count = 6;
         },
         std::nullopt},
        {"the batch draws another picture",
         [](FrameData& f, uint64_t&, std::vector<uint32_t>&) { f.uiBatches[0].texture = "sprites/b.png"; },
         std::nullopt},
        {"a new screen size", [](FrameData& f, uint64_t&, std::vector<uint32_t>&) { f.width = 300; },
         std::nullopt},
    };
    for (const Case& c : cases) {
        RedrawTracker t;
        FrameData f = TwoQuads();
        std::vector<uint32_t> tex{3};
        EXPECT_FALSE(t.Changed(f, 7, tex)) << "the first frame is drawn whole";
        uint64_t world = 7;
        c.change(f, world, tex);
        std::optional<PixelRect> got = t.Changed(f, world, tex);
        // ASSERT, because *c.expected below may be read only when both sides hold a rectangle.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.what;
        }
    }
}

TEST(RedrawTracker, ForgettingDrawsTheNextFrameWhole) {
    RedrawTracker t;
    FrameData f = TwoQuads();
    // The result is dropped: the call gives the tracker a frame to forget.
    t.Changed(f, 1, {});
    t.Forget();
    EXPECT_FALSE(t.Changed(f, 1, {}));
    // The call before remembered the frame again, so an equal one now gets a rectangle.
    EXPECT_TRUE(t.Changed(f, 1, {}));
}

}  // namespace
}  // namespace sl
