/*
 * Drives a coroutine frame loop both by hand and through RunFrameLoop, and checks what runs at
 * each resume. The loops start suspended, go on to the next NextFrame at each resume, and end with
 * an exit code or an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"

namespace sl {
namespace {

struct Noted {
    // Held by reference and written from the destructor, so the log must outlive the loop; the
    // tests declare it first.
    std::vector<std::string>& log;
    ~Noted() { log.push_back("cleaned up"); }
};

// The loop's locals live across frames and go when it ends, before its exit code is read.
FrameLoop Counted(int frames, int code, std::vector<std::string>& log) {
    Noted noted{log};
    for (int i = 0; i < frames; ++i) {
        log.push_back("frame " + std::to_string(i));
        co_await FrameLoop::NextFrame();
    }
    co_return code;
}

TEST(FrameLoopTest, RunsEveryFrameThenGivesItsExitCode) {
    std::vector<std::string> log;
    FrameLoop loop = Counted(3, 7, log);
    EXPECT_TRUE(log.empty()) << "nothing runs before the first resume";
    EXPECT_EQ(RunFrameLoop(std::move(loop)), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"frame 0", "frame 1", "frame 2", "cleaned up"}));
}

TEST(FrameLoopTest, OneResumeIsOneFrame) {
    std::vector<std::string> log;
    FrameLoop loop = Counted(2, 0, log);
    // With two frames, resumes one and two log "frame 0" and "frame 1" and stop at the co_await,
    // so both return true.
    EXPECT_TRUE(loop.Resume());
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(loop.Resume());
    EXPECT_FALSE(loop.Resume()) << "the third resume runs past the loop to its end";
    EXPECT_TRUE(loop.done());
    EXPECT_FALSE(loop.Resume()) << "an ended loop is not resumed again";
}

FrameLoop Throws() {
    co_await FrameLoop::NextFrame();
    throw std::runtime_error("broken content");
    co_return 0;
}

TEST(FrameLoopTest, AnExceptionComesOutOfTheFrameThatThrewIt) {
    FrameLoop loop = Throws();
    EXPECT_TRUE(loop.Resume());
    // The first resume stopped at the co_await, so the throw belongs to the second one.
    EXPECT_THROW(loop.Resume(), std::runtime_error);
    EXPECT_TRUE(loop.done());
}

}  // namespace
}  // namespace sl
