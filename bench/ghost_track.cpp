// The ghost's stored track: the time to load one (base64, the predicted varints, the
// checksum) and to pose it for a frame, on a ride as long as the longest level's (60 s, the
// bike's and rider's 13 bodies at 20 samples a second), and its size. The sizes of the tracks
// the autopilot leaves on each level are measured by bench/ghost.py.
// Usage: bench_ghost_track [ITERATIONS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/store/PoseTrack.h"

using namespace sl;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A ride: the frame rolls on over bumps and turns over in the air now and then, the wheels
// spin with the speed, the rider's limbs follow the frame with a little sway of their own.
PoseTrack Ride(float seconds) {
    PoseTrack t;
    t.rate = 20;
    t.time = seconds;
    t.bike = 1;
    const char* names[] = {"body",        "front fork",  "rear fork",  "front wheel", "rear wheel",
                           "rider/hips",  "rider/body",  "rider/head", "rider/arm L", "rider/arm R",
                           "rider/leg L", "rider/leg R", "rider/hand"};
    for (const char* n : names) {
        t.bodies.push_back(n);
        t.depth.push_back(0);
    }
    std::vector<PlanarPose> sample(t.bodies.size());
    for (int i = 0; i <= int(seconds * t.rate); ++i) {
        float s = float(i) / t.rate;
        float x = 9.0f * s + 0.4f * std::sin(0.3f * s);
        float y = 0.6f * std::sin(0.8f * s) + 0.25f * std::sin(2.3f * s);
        float flip = std::fmod(s, 12.0f) > 10.0f ? (std::fmod(s, 12.0f) - 10.0f) * 3.14159f : 0.0f;
        float frame = 0.2f * std::sin(1.1f * s) + flip;
        for (size_t b = 0; b < sample.size(); ++b) {
            float k = float(b);
            float spin = b == 3 || b == 4 ? -x / 0.35f : 0.0f;  // the wheels roll
            sample[b] = {x + 0.3f * std::cos(k) + 0.05f * std::sin(3.0f * s + k),
                         y + 0.2f * k / 13.0f + 0.04f * std::sin(2.0f * s + k),
                         std::remainder(frame + spin + 0.1f * std::sin(1.7f * s + k), 6.2831853f)};
        }
        t.Add(sample);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    PoseTrack ride = Ride(60);
    std::string text = ride.ToText();

    std::vector<double> load, pose;
    std::vector<PlanarPose> drawn;
    size_t checks = 0;
    for (int i = 0; i < iterations; ++i) {
        PoseTrack back;
        std::string error;
        auto t0 = Clock::now();
        bool ok = PoseTrack::FromText(text, back, error);
        auto t1 = Clock::now();
        if (!ok) {
            std::printf("the track did not read back: %s\n", error.c_str());
            return 1;
        }
        load.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // One frame's poses, at a time between two samples.
        auto t2 = Clock::now();
        back.PosesAt(float(i % 1200) * 0.05f + 0.017f, drawn);
        auto t3 = Clock::now();
        pose.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        checks += drawn.size();
    }
    double kb = double(text.size()) / 1024.0;
    std::printf(
        "a 60 s ride, 13 bodies at 20 a second (%zu samples): %.1f KB stored (base64), %.1f KB binary\n",
        ride.sampleCount(), kb, double(ride.Encode().size()) / 1024.0);
    std::printf(
        "  load (decode and check) %.3f ms median   pose a frame %.2f us median   (%d runs, %zu poses)\n",
        Median(load), Median(pose), iterations, checks);
    std::printf("ROW\tghost track of a 60 s ride, stored (KB)\t%.1f\t-\ta few tens of KB\n", kb);
    std::printf("ROW\tghost track load (decode) of a 60 s ride (ms)\t%.3f\t-\t-\n", Median(load));
    std::printf("ROW\tghost poses for one frame (us)\t%.2f\t-\t-\n", Median(pose));
    return 0;
}
