// Frame-loop costs: an empty per-frame hook on 10,000 objects, and resuming 10,000 waiting
// timed sequences. Prints one table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

using namespace sl;

namespace {
struct Empty : Behaviour {
    void Update() override {}
};
// Loop resumes once a frame without end and Sleep waits a billion seconds, so one measures the
// cost of resuming and the other the cost of a wait that is not yet due.
struct Waiter : Behaviour {
    int resumes = 0;
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            ++resumes;
        }
    }
    Routine Sleep() { co_await Wait(1e9f); }
};

// Works on a copy; v must not be empty. With an even count it takes the upper of the two middle
// values: index 150 of 300.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns one time in nanoseconds per engine step. before runs ahead of each clock start, so its
// cost stays out of the samples.
template <typename F>
std::vector<double> TimeFrames(Engine& e, int frames, F&& before) {
    std::vector<double> out;
    for (int i = 0; i < frames; ++i) {
        before();
        auto t0 = std::chrono::steady_clock::now();
        e.Step();
        out.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    return out;
}
}  // namespace

int main() {
    Log::SetEcho(false);
    constexpr int N = 10000;
    double emptyFrame, baseFrame, resumeFrame, sleepFrame, objectsFrame;
    {
        // Each case has its own scope, so its engine is gone before the next one is made.
        Engine e;
        baseFrame = Median(TimeFrames(e, 200, [] {}));
        for (int i = 0; i < N; ++i) GameObject::Create("o")->AddComponent<Empty>();
        // One untimed step, so the first frame after creating the objects stays out of the median.
        e.Step();
        emptyFrame = Median(TimeFrames(e, 300, [] {}));
    }
    {
        // The same objects with no sequences: the baseline for the two rows below.
        Engine e;
        for (int i = 0; i < N; ++i) GameObject::Create("w")->AddComponent<Waiter>();
        e.Step();
        objectsFrame = Median(TimeFrames(e, 300, [] {}));
    }
    {
        Engine e;
        for (int i = 0; i < N; ++i) {
            auto* w = GameObject::Create("w")->AddComponent<Waiter>();
            w->StartCoroutine(w->Loop());
        }
        e.Step();
        resumeFrame = Median(TimeFrames(e, 300, [] {}));
    }
    {
        Engine e;
        for (int i = 0; i < N; ++i) {
            auto* w = GameObject::Create("w")->AddComponent<Waiter>();
            w->StartCoroutine(w->Sleep());
        }
        e.Step();
        sleepFrame = Median(TimeFrames(e, 300, [] {}));
    }
    std::printf("| figure | value |\n|---|---|\n");
    std::printf("| empty frame (no objects) | %.0f ns |\n", baseFrame);
    std::printf("| empty Update, %d objects | %.1f ns per object per frame |\n", N,
                (emptyFrame - baseFrame) / N);
    // Subtracting the frame with the same objects and no sequences leaves the sequences' share:
    // 1,500,000 - 1,000,000 ns over 10,000 is 50 ns each.
    std::printf("| %d sequences resumed every frame | %.1f ns per sequence |\n", N,
                (resumeFrame - objectsFrame) / N);
    std::printf("| %d sequences waiting (not due) | %.1f ns per sequence per frame |\n", N,
                (sleepFrame - objectsFrame) / N);
    // Tab-separated repeat of the second table row; the object count is written out here, so it
    // must change along with N.
    std::printf("ROW\tempty Update, 10000 objects (ns per object per frame)\t%.1f\t-\t-\n",
                (emptyFrame - baseFrame) / N);
    return 0;
}
