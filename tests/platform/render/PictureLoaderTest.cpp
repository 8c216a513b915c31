// Pictures decoded ahead on the loader's thread are exactly what decoding them when they are
// taken gives, and what nobody took is let go.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/render/PictureLoader.h"

namespace sl {
namespace {

// A w x h picture with a pattern, see-through at its first pixel when asked.
std::string WritePng(const test::TempDir& dir, const std::string& name, int w, int h, bool seeThrough) {
    // Four bytes per pixel. Every fourth byte is alpha and set to 255, the rest follow a repeating
    // pattern: byte 5 is 5 * 37 = 185, byte 8 is 296 % 251 = 45.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % 4 == 3 ? 255 : (i * 37) % 251);
    // Byte 3 is the first pixel's alpha. This one pixel is enough for the picture to count as not
    // opaque.
    if (seeThrough) px[3] = 10;
    std::string file = dir.file(name);
    EXPECT_TRUE(stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4));
    return file;
}

// Compares every mip level byte for byte, but of the errors just whether there is one; their
// wording may differ.
void ExpectSame(const DecodedPicture& got, const DecodedPicture& want, const std::string& what) {
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
    EXPECT_EQ(got.opaque, want.opaque) << what;
    EXPECT_EQ(got.levels, want.levels) << what;
    EXPECT_EQ(got.error.empty(), want.error.empty()) << what;
}

// Each side is halved rounding down and stops at 1, so 5 x 3 gives 2 x 1 and then 1 x 1.
TEST(PictureLoaderTest, MipChainHalvesEachSideDownToOnePixel) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {4, 4, {{4, 4}, {2, 2}, {1, 1}}},
        {5, 3, {{5, 3}, {2, 1}, {1, 1}}},
        {8, 1, {{8, 1}, {4, 1}, {2, 1}, {1, 1}}},
        {1, 1, {{1, 1}}},
    };
    for (const Case& c : cases) {
        auto levels = MipChain(std::vector<uint8_t>(size_t(c.w) * size_t(c.h) * 4, 200), c.w, c.h);
        // Stops the test here on a mismatch, because the loop below indexes the expected sizes by
        // level.
        ASSERT_EQ(levels.size(), c.sizes.size()) << c.w << "x" << c.h;
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(levels[i].size(), size_t(c.sizes[i].first) * size_t(c.sizes[i].second) * 4)
                << c.w << "x" << c.h << " level " << i;
    }
    // Exact halves blend their four pixels, rounded.
    std::vector<uint8_t> four = {0, 10, 255, 255, 1, 20, 255, 255, 2, 30, 0, 255, 4, 41, 0, 255};
    auto levels = MipChain(four, 2, 2);
    // Per channel: 7 / 4 = 1.75 gives 2, 101 / 4 = 25.25 gives 25, 510 / 4 = 127.5 gives 128, and
    // alpha stays 255.
    EXPECT_EQ(levels[1], (std::vector<uint8_t>{2, 25, 128, 255}));
}

TEST(PictureLoaderTest, PicturesDecodedAheadAreThoseDecodedWhenTaken) {
    test::TempDir dir;
    std::string solid = WritePng(dir, "solid.png", 37, 20, false);
    std::string holes = WritePng(dir, "holes.png", 16, 16, true);
    std::string missing = dir.file("missing.png");
    PictureLoader& loader = PictureLoader::Get();
    // The loader is shared through Get, so its count may not start at zero; the checks compare
    // against this value.
    size_t ahead = loader.takenAhead();
    loader.Want({{"t/solid.png", solid}, {"t/holes.png", holes}, {"t/missing.png", missing}});
    // Waiting makes sure that the results are ready, so each Take below counts as taken ahead.
    loader.WaitUntilIdle();
    for (const std::string& file : {solid, holes, missing}) {
        std::string name = "t/" + file.substr(file.rfind('/') + 1);
        ExpectSame(loader.Take(name, file), DecodePicture(file), name);
    }
    // The missing file counts too: its failed decode was also prepared ahead and handed over.
    EXPECT_EQ(loader.takenAhead(), ahead + 3);
    EXPECT_TRUE(DecodePicture(solid).opaque);
    EXPECT_FALSE(DecodePicture(holes).opaque);
    EXPECT_FALSE(DecodePicture(missing).ok());
    // Taken once, it is gone from the loader: a second use decodes it again.
    ExpectSame(loader.Take("t/solid.png", solid), DecodePicture(solid), "again");
    // An unchanged count shows that the second Take did not come from the prepared pictures.
    EXPECT_EQ(loader.takenAhead(), ahead + 3);
}

TEST(PictureLoaderTest, WhatNobodyTookIsDroppedAndDecodedAgainWhenAsked) {
    test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> wanted;
    for (int i = 0; i < 6; ++i) {
        std::string name = "d/" + std::to_string(i) + ".png";
        // Each picture has its own width, from 64 to 69, so one handed out under the wrong name
        // fails the comparison. The odd ones have a see-through pixel.
        wanted.emplace_back(name, WritePng(dir, std::to_string(i) + ".png", 64 + i, 48, i % 2 == 1));
    }
    PictureLoader& loader = PictureLoader::Get();
    loader.Want(wanted);
    loader.WaitUntilIdle();
    ExpectSame(loader.Take(wanted[0].first, wanted[0].second), DecodePicture(wanted[0].second), "taken");
    // Noted after the first picture was taken, so any later rise would mean that a dropped one was
    // still served.
    size_t ahead = loader.takenAhead();
    loader.DropUntaken();
    for (auto& [name, file] : wanted) ExpectSame(loader.Take(name, file), DecodePicture(file), name);
    EXPECT_EQ(loader.takenAhead(), ahead);
    // Wanted again after a drop, they are decoded ahead again.
    loader.Want({wanted[2]});
    loader.WaitUntilIdle();
    ExpectSame(loader.Take(wanted[2].first, wanted[2].second), DecodePicture(wanted[2].second), "again");
    EXPECT_EQ(loader.takenAhead(), ahead + 1);
}

// A cached copy may replace decoding as long as it matches the picture file and is whole.
// Otherwise the picture is decoded afresh and the copy replaced, not joined by a second one.
TEST(PictureLoaderTest, DecodedCopiesStandInOnlyForTheFileAsItIs) {
    test::TempDir dir;
    std::string cache = dir.file("cache");
    std::string file = WritePng(dir, "p.png", 40, 30, true);
    auto copies = [&] {
        size_t n = 0;
        std::error_code ec;
        // With the error code, a cache folder that does not exist yet counts as zero copies
        // instead of throwing.
        for (auto& e : std::filesystem::directory_iterator(cache, ec)) n += e.path().extension() == ".pic";
        return n;
    };
    auto damage = [&](size_t keep) {
        for (auto& e : std::filesystem::directory_iterator(cache))
            std::filesystem::resize_file(e.path(), keep);
    };
    ExpectSame(DecodePictureCached(file, cache), DecodePicture(file), "first");  // leaves a copy
    EXPECT_EQ(copies(), 1u);
    ExpectSame(DecodePictureCached(file, cache), DecodePicture(file), "from the copy");
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the file replaced by a larger one", [&] { WritePng(dir, "p.png", 41, 30, false); }},
        {"the copy cut short", [&] { damage(100); }},
        {"the copy's header only", [&] { damage(40); }},
        {"the copy emptied", [&] { damage(0); }},
    };
    for (const Case& c : cases) {
        c.change();
        ExpectSame(DecodePictureCached(file, cache), DecodePicture(file), c.what);
        // The second call runs against the copy that the first one left after the change, so a
        // badly rewritten copy would show here.
        ExpectSame(DecodePictureCached(file, cache), DecodePicture(file), std::string(c.what) + ", again");
        EXPECT_EQ(copies(), 1u) << c.what;
    }
    // A picture that cannot be read leaves no copy; a folder that cannot be made changes nothing.
    EXPECT_FALSE(DecodePictureCached(dir.file("none.png"), cache).ok());
    EXPECT_EQ(copies(), 1u);
    test::TempDir other;
    // The temporary stream closes at the end of this statement, leaving a plain file. No folder
    // can be made beneath it, yet the picture must still decode.
    std::ofstream(other.file("blocked")) << "a file where the folder would go";
    ExpectSame(DecodePictureCached(file, other.file("blocked") + "/cache"), DecodePicture(file), "no folder");
}

}  // namespace
}  // namespace sl
