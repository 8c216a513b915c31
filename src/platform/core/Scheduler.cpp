/*
 * Drives coroutines as tasks. Start runs the first step at once; Step resumes a task, then
 * Classify files its id in one queue by what it waits for, and ResumeFrame or ResumeEndOfFrame
 * takes it from there. Stopping only marks a task; Compact frees marked ones when no step is on
 * the stack, and ids left in queues are skipped by Lookup. Named calls are a separate list, run by
 * RunInvokes in order of due time.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Time.h"
#include "platform/script/Registry.h"

namespace sl {

namespace {
Scheduler* g_current = nullptr;
Scheduler& Fallback() {
    static Scheduler s;
    return s;
}

std::string OwnerName(const Behaviour* b) {
    if (!b) return "?";
    std::string type = b->typeInfo() ? b->typeInfo()->name : "script";
    return b->gameObject() ? b->gameObject()->name() + "." + type : type;
}
}  // namespace

// The first scheduler made becomes current, the fallback included; a later one needs SetCurrent.
Scheduler::Scheduler() {
    if (!g_current) g_current = this;
}
Scheduler::~Scheduler() {
    for (auto& t : tasks_)
        if (t->h) t->h.destroy();
    if (g_current == this) g_current = nullptr;
}

Scheduler& Scheduler::Current() {
    return g_current ? *g_current : Fallback();
}

Scheduler* Scheduler::SetCurrent(Scheduler* s) {
    return std::exchange(g_current, s);
}

// Only notes the wait; Step files it once resume returns. The end time is fixed now: a 2 second
// wait begun at 10.0 ends at 12.0.
void WaitAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
    auto& p = h.promise();
    p.wait = kind;
    if (kind == WaitKind::Scaled) p.until = Time::timeAsDouble + seconds;
    if (kind == WaitKind::Realtime) p.until = Time::unscaledTimeAsDouble + seconds;
}

bool Coroutine::await_ready() const noexcept {
    return !Scheduler::Current().IsRunning(id);
}

void Routine::await_suspend(std::coroutine_handle<RoutinePromise> parent) {
    Scheduler::Current().StartChild(parent, release());
}

// Takes over the coroutine frame; an empty routine gives 0, which is never a real id. A sequence
// may end in its first step, and then IsRunning is already false for the id returned.
uint64_t Scheduler::Start(Behaviour* owner, Routine routine) {
    auto h = routine.release();
    if (!h) return 0;
    auto task = std::make_unique<Task>();
    task->id = nextId_++;
    task->owner = owner;
    task->h = h;
    // Each task has its own allocation, so this pointer holds when the step starts other sequences
    // and tasks_ grows.
    Task* t = task.get();
    tasks_.push_back(std::move(task));
    byId_[t->id] = t;
    ++live_;
    ++ownerCount_[owner];
    uint64_t id = t->id;
    Step(*t);  // the first step runs at once
    return IsRunning(id) ? id : id;
}

// The child takes the running task's owner. The parent is still inside its own Step, which files
// it as polled; it resumes at a later ResumeFrame that finds the child no longer running, whether
// it ended or was stopped.
uint64_t Scheduler::StartChild(Routine::Handle parent, Routine::Handle child) {
    Behaviour* owner = currentTask_ ? currentTask_->owner : nullptr;
    Task* saved = currentTask_;
    parent.promise().wait = WaitKind::Child;
    uint64_t id = Start(owner, Routine(child));
    currentTask_ = saved;
    parent.promise().child = id;
    return id;
}

void Scheduler::Step(Task& t) {
    if (!t.h || t.stop) return;
    Task* saved = currentTask_;
    currentTask_ = &t;
    t.running = true;
    // Cleared so an old wait cannot be read again; a suspension that sets none counts as due at
    // the next poll.
    t.h.promise().wait = WaitKind::None;
    t.h.resume();
    t.running = false;
    currentTask_ = saved;
    auto& p = t.h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            Log::Errorf("{}: a timed sequence stopped: {}", OwnerName(t.owner), e.what());
        } catch (...) {
            Log::Errorf("{}: a timed sequence stopped on an unknown error", OwnerName(t.owner));
        }
        p.error = nullptr;
        p.done = true;
    }
    if (p.done || t.stop) {
        t.stop = true;
        dirty_ = true;
        return;
    }
    Classify(t);
}

void Scheduler::Classify(Task& t) {
    auto& p = t.h.promise();
    switch (p.wait) {
        case WaitKind::Scaled:
            // The greater comparison keeps the earliest time in front, with the lower id first on
            // a tie.
            scaledTimers_.push_back({p.until, t.id});
            std::push_heap(scaledTimers_.begin(), scaledTimers_.end(), std::greater<>());
            break;
        case WaitKind::Realtime:
            realTimers_.push_back({p.until, t.id});
            std::push_heap(realTimers_.begin(), realTimers_.end(), std::greater<>());
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(t.id);
            break;
        default:
            polled_.push_back(t.id);
            break;
    }
}

Scheduler::Task* Scheduler::Lookup(uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() || it->second->stop ? nullptr : it->second;
}

void Scheduler::Stop(uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    it->second->stop = true;
    dirty_ = true;
    // A sequence that stops itself is only marked here; its frame is freed later by Compact.
    if (!it->second->running) Compact();
}

void Scheduler::StopAll(Behaviour* owner) {
    auto oc = ownerCount_.find(owner);
    if (oc == ownerCount_.end() || oc->second == 0) return;
    bool any = false;
    for (auto& t : tasks_)
        if (t->owner == owner && !t->stop) {
            t->stop = true;
            any = true;
        }
    if (any) {
        dirty_ = true;
        if (!currentTask_) Compact();
    }
}

bool Scheduler::IsRunning(uint64_t id) const {
    auto it = byId_.find(id);
    return it != byId_.end() && !it->second->stop;
}

// ownerCount_ still includes stopped tasks that are not yet freed, so it serves only as a quick
// test for none.
int Scheduler::CountFor(const Behaviour* owner) const {
    auto oc = ownerCount_.find(owner);
    if (oc == ownerCount_.end() || oc->second == 0) return 0;
    int n = 0;
    for (auto& t : tasks_)
        if (t->owner == owner && !t->stop) ++n;
    return n;
}

bool Scheduler::Due(const Task& t, double time, double realtime) const {
    const auto& p = t.h.promise();
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::EndOfFrame:
            return false;
        case WaitKind::Scaled:
            return time >= p.until - 1e-9;
        case WaitKind::Realtime:
            return realtime >= p.until - 1e-9;
        case WaitKind::Until:
            return p.condition && p.condition();
        case WaitKind::Child:
            return !IsRunning(p.child);
    }
    return false;
}

void Scheduler::ResumeFrame(double time, double realtime) {
    // Only what waits now; sequences started meanwhile ran their first step already.
    std::vector<uint64_t> due;
    auto popDue = [&](std::vector<Timer>& heap, double now) {
        while (!heap.empty() && heap.front().until <= now + 1e-9) {
            due.push_back(heap.front().id);
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            heap.pop_back();
        }
    };
    // Due timers leave the heaps before any step runs, so a zero second wait begun in a step
    // resumes next frame and cannot loop within this one.
    popDue(scaledTimers_, time);
    popDue(realTimers_, realtime);
    // Moved out for the same reason: steps and unready tasks refill polled_ for the next frame.
    std::vector<uint64_t> polled = std::move(polled_);
    polled_.clear();
    for (uint64_t id : polled) {
        Task* t = Lookup(id);
        if (!t) continue;
        bool ready;
        try {
            ready = Due(*t, time, realtime);
        } catch (const std::exception& e) {
            Log::Errorf("{}: a wait condition failed: {}", OwnerName(t->owner), e.what());
            t->stop = true;
            dirty_ = true;
            continue;
        }
        if (ready)
            Step(*t);
        else
            polled_.push_back(id);
    }
    std::sort(due.begin(), due.end());  // in order of starting, like the polled ones
    for (uint64_t id : due)
        if (Task* t = Lookup(id)) Step(*t);
    if (dirty_) Compact();
}

void Scheduler::ResumeEndOfFrame() {
    std::vector<uint64_t> ids = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (uint64_t id : ids)
        if (Task* t = Lookup(id)) Step(*t);
    if (dirty_) Compact();
}

void Scheduler::Compact() {
    // dirty_ stays set, so a later pass does the work.
    if (currentTask_) return;  // never free a frame that is on the stack
    dirty_ = false;
    auto it = std::remove_if(tasks_.begin(), tasks_.end(), [&](std::unique_ptr<Task>& t) {
        if (!t->stop) return false;
        byId_.erase(t->id);
        if (auto oc = ownerCount_.find(t->owner); oc != ownerCount_.end() && --oc->second <= 0)
            ownerCount_.erase(oc);
        if (t->h) t->h.destroy();
        t->h = {};
        --live_;
        return true;
    });
    tasks_.erase(it, tasks_.end());
}

void Scheduler::Invoke(Behaviour* owner, const std::string& method, double due, double repeat) {
    calls_.push_back({owner, method, due, repeat, nextSeq_++});
}

void Scheduler::CancelInvoke(const Behaviour* owner, const std::string* method) {
    // Marked, not erased, because a method called by RunInvokes may cancel calls while the list is
    // in use.
    for (auto& c : calls_)
        if (c.owner == owner && (!method || c.method == *method)) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Behaviour* owner, const std::string& method) const {
    for (auto& c : calls_)
        if (!c.cancelled && c.owner == owner && c.method == method) return true;
    return false;
}

void Scheduler::RunInvokes(double time) {
    // Due calls in order of due time, then of request.
    for (;;) {
        // Searched again each round, as the called method may add or cancel calls; one added that
        // is already due runs in this pass.
        Call* next = nullptr;
        for (auto& c : calls_)
            if (!c.cancelled && c.due <= time + 1e-9 &&
                (!next || c.due < next->due || (c.due == next->due && c.seq < next->seq)))
                next = &c;
        if (!next) break;
        // Copied because calls_ may grow during SendMessage and leave next dangling.
        Behaviour* owner = next->owner;
        std::string method = next->method;
        if (next->repeat >= 0) {
            // Missed repeats are caught up: due 1.0, repeat 0.5 and time 2.2 give calls for 1.0,
            // 1.5 and 2.0, leaving 2.5. The 0.0001 floor lets the loop end when repeat is 0.
            next->due += std::max(next->repeat, 1e-4);
            next->seq = nextSeq_++;
        } else {
            next->cancelled = true;
        }
        if (!owner->SendMessage(method))
            Log::Errorf("{}: no method \"{}\" to call by name", OwnerName(owner), method);
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled; }),
                 calls_.end());
}

// Also drops the named calls, since RunInvokes would otherwise use the owner pointer after the
// behaviour is gone.
void Scheduler::ForgetOwner(const Behaviour* owner) {
    if (auto oc = ownerCount_.find(owner); oc != ownerCount_.end() && oc->second > 0)
        for (auto& t : tasks_)
            if (t->owner == owner) {
                t->stop = true;
                dirty_ = true;
            }
    if (!calls_.empty()) CancelInvoke(owner, nullptr);
    if (dirty_) Compact();
}

}  // namespace sl
