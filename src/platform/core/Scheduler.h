#pragma once
// Runs the timed sequences of every script, and the delayed calls by name.
// Sequences resume after Update (frame, waits, conditions) or at the end of the frame.
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"

namespace sl {

class Behaviour;

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();

    // The scheduler of the running engine.
    static Scheduler& Current();
    // The engine makes its own scheduler current while it runs; returns the one before.
    static Scheduler* SetCurrent(Scheduler* s);

    uint64_t Start(Behaviour* owner, Routine routine);
    void Stop(uint64_t id);
    void StopAll(Behaviour* owner);
    bool IsRunning(uint64_t id) const;
    int CountFor(const Behaviour* owner) const;
    int Count() const { return int(live_); }

    // After Update: resumes what is due at scaled time `time` / real time `realtime`.
    void ResumeFrame(double time, double realtime);
    void ResumeEndOfFrame();

    void Invoke(Behaviour* owner, const std::string& method, double due, double repeat);
    void CancelInvoke(const Behaviour* owner, const std::string* method);
    bool IsInvoking(const Behaviour* owner, const std::string& method) const;
    void RunInvokes(double time);
    void ForgetOwner(const Behaviour* owner);  // the behaviour is being destroyed

    // For a child sequence started by co_await inside a running one.
    uint64_t StartChild(Routine::Handle parent, Routine::Handle child);

  private:
    struct Task {
        uint64_t id;
        Behaviour* owner;
        Routine::Handle h;
        bool running = false;
        bool stop = false;
    };
    struct Call {
        Behaviour* owner;
        std::string method;
        double due;
        double repeat;  // < 0: once
        uint64_t seq;
        bool cancelled = false;
    };
    void Step(Task& t);
    void Classify(Task& t);  // files a suspended sequence under what it waits for
    void Compact();
    bool Due(const Task& t, double time, double realtime) const;
    Task* Lookup(uint64_t id) const;
    struct Timer {
        double until;
        uint64_t id;
        bool operator>(const Timer& o) const { return until > o.until || (until == o.until && id > o.id); }
    };
    std::vector<std::unique_ptr<Task>> tasks_;
    // Timed waits sit in heaps, so sequences that are not due cost nothing a frame.
    std::vector<Timer> scaledTimers_, realTimers_;
    std::vector<uint64_t> polled_;  // next frame, conditions, children: checked each frame
    std::vector<uint64_t> endOfFrame_;
    std::unordered_map<const Behaviour*, int> ownerCount_;  // live sequences per script
    std::unordered_map<uint64_t, Task*> byId_;
    std::vector<Call> calls_;
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;
    size_t live_ = 0;
    bool dirty_ = false;
    Task* currentTask_ = nullptr;
    double lastTime_ = 0, lastRealtime_ = 0;
};

}  // namespace sl
