#pragma once
// The program's frame loop written as one coroutine, so the same code runs where the program
// owns its loop (the desktop: RunFrameLoop resumes it until it ends) and where the host calls it
// once a frame (the browser: one resume per animation frame, the program's locals living on in
// the coroutine's frame between calls). The loop suspends once a frame and ends with its exit
// code:
//
//   FrameLoop Play() {
//       Engine engine(...);
//       while (!engine.quitRequested()) { engine.Step(dt); co_await FrameLoop::NextFrame(); }
//       co_return 0;
//   }
//   int main() { return RunFrameLoop(Play()); }
//
// Take parameters by value: the coroutine outlives its caller's stack in the browser.
#include <coroutine>
#include <exception>
#include <utility>

namespace sl {

class FrameLoop {
  public:
    struct promise_type {
        int exitCode = 0;
        std::exception_ptr error;
        FrameLoop get_return_object() {
            return FrameLoop(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // Nothing runs until the loop is first resumed.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_value(int code) { exitCode = code; }
        void unhandled_exception() { error = std::current_exception(); }
    };
    using NextFrame = std::suspend_always;

    FrameLoop(FrameLoop&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    FrameLoop& operator=(FrameLoop&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    FrameLoop(const FrameLoop&) = delete;
    ~FrameLoop() {
        if (h_) h_.destroy();
    }

    // Runs one frame (the first call: up to the end of the first frame). False once the loop
    // has ended; an exception it threw comes out here.
    bool Resume() {
        if (!h_ || h_.done()) return false;
        h_.resume();
        if (h_.promise().error) std::rethrow_exception(std::exchange(h_.promise().error, {}));
        return !h_.done();
    }
    bool done() const { return !h_ || h_.done(); }
    int exitCode() const { return h_ ? h_.promise().exitCode : 0; }

  private:
    explicit FrameLoop(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

// Desktop: resumes the loop until it ends and returns its exit code. Browser: hands the loop to
// the page's animation frames and returns 0 at once (the page goes on after main returns).
int RunFrameLoop(FrameLoop loop);

}  // namespace sl
