// The ghost track's format: what survives a round trip, what the interpolation gives, and
// that a damaged, cut-off or foreign track is refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/store/PoseTrack.h"

namespace sl {
namespace {

// Two bodies, one riding right and turning over and over past half a turn (the angle wraps),
// one bobbing, over four seconds at 20 a second.
PoseTrack Sample() {
    PoseTrack t;
    t.rate = 20;
    t.time = 41.25f;
    t.bike = 2;
    t.bodies = {"body", "rider/hips"};
    t.depth = {0.0f, -0.35f};
    for (int i = 0; i <= 80; ++i) {
        float s = float(i) / 20.0f;
        t.Add(
            {{3.0f + 12.0f * s, 1.0f + std::sin(s), std::remainder(7.0f * s, 2 * std::numbers::pi_v<float>)},
             {3.1f + 12.0f * s, 1.6f - 0.2f * s * s, 0.3f}});
    }
    return t;
}

TEST(PoseTrackTest, RoundTripKeepsHeaderAndPosesWithinTheQuantum) {
    PoseTrack in = Sample(), out;
    std::string error;
    ASSERT_TRUE(PoseTrack::FromText(in.ToText(), out, error)) << error;
    EXPECT_EQ(out.rate, in.rate);
    EXPECT_EQ(out.time, in.time);
    EXPECT_EQ(out.bike, 2);
    EXPECT_EQ(out.bodies, in.bodies);
    EXPECT_EQ(out.depth, in.depth);
    ASSERT_EQ(out.sampleCount(), in.sampleCount());
    for (size_t i = 0; i < in.poses.size(); ++i) {
        EXPECT_NEAR(out.poses[i].x, in.poses[i].x, 0.003f) << i;
        EXPECT_NEAR(out.poses[i].y, in.poses[i].y, 0.003f) << i;
        float d = std::remainder(out.poses[i].angle - in.poses[i].angle, 2 * std::numbers::pi_v<float>);
        EXPECT_NEAR(d, 0.0f, 0.002f) << i;
    }
    // Smooth motion codes small: well under the 36 bytes a sample of two raw poses would take.
    EXPECT_LT(in.Encode().size(), 81u * 12u);
}

TEST(PoseTrackTest, PosesBetweenSamplesAndTheTimeAtAPlace) {
    PoseTrack t = Sample();
    std::vector<PlanarPose> p;
    t.PosesAt(0.025f, p);  // halfway between the first two samples
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].x, 3.0f + 12.0f * 0.025f, 1e-4f);
    t.PosesAt(-1.0f, p);
    EXPECT_NEAR(p[0].x, 3.0f, 1e-5f) << "held at the start";
    t.PosesAt(99.0f, p);
    EXPECT_NEAR(p[0].x, 51.0f, 1e-4f) << "held at the end";
    // The turn across the wrap goes the short way, not back round through zero.
    t.bodies = {"b"};
    t.poses = {{0, 0, 3.0f}, {0, 0, -3.0f}};
    t.PosesAt(0.025f, p);
    EXPECT_NEAR(std::fabs(p[0].angle), std::numbers::pi_v<float>, 0.01f);

    t = Sample();
    EXPECT_NEAR(t.TimeAtX(0, 27.0f), 2.0f, 1e-4f);
    EXPECT_EQ(t.TimeAtX(0, 2.0f), 0.0f) << "already past it at the start";
    EXPECT_LT(t.TimeAtX(0, 100.0f), 0.0f) << "never reached";
    EXPECT_LT(t.TimeAtX(5, 10.0f), 0.0f) << "no such body";
}

TEST(PoseTrackTest, DamagedCutOffAndForeignTracksAreRefused) {
    std::string good = Sample().Encode();
    std::string flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);
    std::string version = good;
    version[4] = 2;
    std::string grown = good + "x";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 12)},
        {"cut in the samples", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"a bit flipped", flipped},
        {"unknown version", version},
        {"trailing byte", grown},
        {"not a track", "hello world, not a track"},
    };
    for (const Case& c : cases) {
        PoseTrack out = Sample();
        std::string error;
        EXPECT_FALSE(PoseTrack::Decode(c.bytes, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out.sampleCount(), 0u) << c.what << ": nothing half-read is kept";
    }
    PoseTrack out;
    std::string error;
    EXPECT_FALSE(PoseTrack::FromText("not base64!", out, error));
    EXPECT_FALSE(PoseTrack::FromText(Sample().ToText().substr(0, 40), out, error));
}

}  // namespace
}  // namespace sl
