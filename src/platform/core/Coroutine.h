#pragma once
// Timed sequences as C++20 coroutines. A script writes
//     Routine Countdown() { label->text = "3"; co_await Wait(1.0f); label->text = "2"; ... }
// and starts it with StartCoroutine(Countdown()). The first step runs at once; each
// co_await hands control back to the engine until its condition holds:
//     Wait(s)          s seconds of scaled time (held while the time scale is 0)
//     WaitRealtime(s)  s seconds of real time (goes on while paused)
//     NextFrame()      the next frame, after Update
//     EndOfFrame()     the end of this frame, after drawing
//     WaitUntil(f) / WaitWhile(f)   checked once a frame
//     co_await Other() runs another sequence of the same script to its end
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace sl {

class Behaviour;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Scaled, Realtime, Until, Child };

struct RoutinePromise;

// The return type of a sequence. Owns its frame until handed to StartCoroutine.
class Routine {
  public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { reset(); }
    Handle release() { return std::exchange(h_, {}); }
    Handle handle() const { return h_; }

    // Awaiting a Routine runs it as a child sequence of the same script.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> parent);
    void await_resume() const noexcept {}

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct RoutinePromise {
    WaitKind wait = WaitKind::None;
    double until = 0;                 // wake time for Scaled / Realtime
    std::function<bool()> condition;  // Until: resume when it returns true
    uint64_t child = 0;               // Child: id of the sequence awaited
    bool done = false;
    std::exception_ptr error;  // reported by the scheduler with the script's name

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
        done = true;
        return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
};

// A running sequence, as returned by StartCoroutine (for StopCoroutine).
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    // Awaiting a started sequence waits for it to end.
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
        h.promise().wait = WaitKind::Child;
        h.promise().child = id;
    }
    void await_resume() const noexcept {}
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

struct ConditionAwaiter {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) {
        h.promise().wait = WaitKind::Until;
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(float seconds) {
    return {WaitKind::Scaled, seconds};
}
inline WaitAwaiter WaitRealtime(float seconds) {
    return {WaitKind::Realtime, seconds};
}
inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0};
}
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}
inline ConditionAwaiter WaitUntil(std::function<bool()> f) {
    return {std::move(f)};
}
inline ConditionAwaiter WaitWhile(std::function<bool()> f) {
    return {[f = std::move(f)] { return !f(); }};
}

}  // namespace sl
