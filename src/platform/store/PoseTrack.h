#pragma once
// A recorded ride as a compact track of planar poses: a set of named bodies (each moving in
// x-y at its own depth and turning about z), sampled at a fixed rate, with the run's time and
// the bike it was ridden on. Drawn back with the poses between two samples interpolated.
//
// Stored as bytes: a header (magic, version, rate, time, bike, the bodies' names and depths),
// then each coordinate quantised (4 mm, a 4096th of a turn) and coded as the varint of what is
// left after predicting it from the two samples before (bodies move smoothly, so most take a
// byte), and a checksum over everything, so a damaged or cut-off track is refused whole.
// ToText/FromText wrap the bytes in base64 for a string key of the settings store.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct PlanarPose {
    float x = 0, y = 0;
    float angle = 0;  // radians about z
};

struct PoseTrack {
    static constexpr uint8_t kVersion = 1;

    float rate = 20;  // samples a second
    float time = 0;   // the run's time, seconds
    int32_t bike = 0;
    std::vector<std::string> bodies;  // the bodies' names, one pose each a sample
    std::vector<float> depth;         // each body's z
    std::vector<PlanarPose> poses;    // sample after sample, bodies.size() each

    size_t sampleCount() const { return bodies.empty() ? 0 : poses.size() / bodies.size(); }
    // Seconds from the first sample to the last.
    float duration() const;
    // Appends one sample (bodies.size() poses).
    void Add(const std::vector<PlanarPose>& sample);
    // Every body's pose at `t` seconds, between the two samples around it (held at the ends).
    void PosesAt(float t, std::vector<PlanarPose>& out) const;
    // The first time body `b` reaches x >= `x`, interpolated; negative when it never does.
    float TimeAtX(size_t b, float x) const;

    std::string Encode() const;
    // False with what is wrong (not a track, an unknown version, damaged, cut off).
    static bool Decode(std::string_view bytes, PoseTrack& out, std::string& error);
    std::string ToText() const;
    static bool FromText(std::string_view text, PoseTrack& out, std::string& error);
};

}  // namespace sl
