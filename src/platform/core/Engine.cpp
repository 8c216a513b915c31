/*
 * Drives the game: Step advances the clocks, runs the script hooks, timed sequences and added
 * systems in a fixed order, then carries out the destruction asked for during the frame. Hooks go
 * through SafeCall, so a std::exception from one script is logged and the frame goes on. Hooks may
 * add, disable or destroy things while a loop runs, so the loops go by index, unregistered
 * behaviours leave null holes for a later clean-up, and destroy requests wait in queues. One
 * engine at a time is current, reached through a file-level pointer.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"
#include "platform/core/Settle.h"
#include "platform/core/Time.h"
#include "platform/script/Registry.h"

namespace sl {

namespace {
Engine* g_engine = nullptr;
}

Engine* Engine::Current() {
    return g_engine;
}
Engine& Engine::Get() {
    if (!g_engine) throw std::logic_error("no engine is running");
    return *g_engine;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    // The engine and scheduler that were current are kept, so the destructor can put them back
    // when one engine is made while another exists.
    previous_ = g_engine;
    g_engine = this;
    previousScheduler_ = Scheduler::SetCurrent(&scheduler_);
    if (options_.contentDir.empty()) options_.contentDir = Resources::LocateContent();
    Random::current = &randomState_;
    Random::InitState(options_.seed);
    Time::Reset();
    Settle::Reset();
    Time::fixedDeltaTime = options_.fixedStep;
    // Caps the time one frame may feed the game at what the step limit can absorb: with the
    // defaults, 0.01 * 10 = 0.1 seconds.
    Time::maximumDeltaTime = options_.fixedStep * float(options_.maxStepsPerFrame);
    RegisterPlatformComponents();
    if (options_.dataDir.empty())
        store_.OpenInMemory();
    else
        store_.Open(options_.dataDir);
    PlayerPrefs::SetCurrent(&store_);
}

Engine::~Engine() {
    // Scenes go first, while the systems, the store and the current-engine pointer are still there
    // for code that this teardown runs.
    scenes_.Clear();
    systems_.clear();
    store_.Close();
    PlayerPrefs::SetCurrent(nullptr);
    // The engine's own random state dies with it, so the global pointer moves to a static that
    // outlives it.
    static Random::State fallback;
    Random::current = &fallback;
    g_engine = previous_;
    Scheduler::SetCurrent(previousScheduler_);
}

EngineSystem* Engine::AddSystem(std::unique_ptr<EngineSystem> s) {
    systems_.push_back(std::move(s));
    return systems_.back().get();
}

void Engine::ReportScriptError(const Component* c, const char* hook, const char* what) {
    std::string who = c && c->gameObject() ? c->gameObject()->path() : "?";
    Log::Errorf("{} ({}.{}): {}", who, c ? c->typeName() : "?", hook, what);
}

void Engine::RegisterBehaviour(Behaviour* b) {
    if (b->registered_) return;
    b->registered_ = true;
    behaviours_.push_back(b);
}

// Leaves a null in place of the entry instead of erasing it: a frame loop may be walking the list
// by index, and a shift would make it skip a behaviour. Step squeezes the holes out later.
void Engine::UnregisterBehaviour(Behaviour* b) {
    if (!b->registered_) return;
    b->registered_ = false;
    auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
    if (it != behaviours_.end()) {
        *it = nullptr;
        ++behaviourHoles_;
    }
}

void Engine::QueueStart(Behaviour* b) {
    b->startQueued_ = true;
    startQueue_.push_back(b);
}

void Engine::RunStarts() {
    // Starts may enable more scripts; those run in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i].get();
        if (!b) continue;
        // Cleared before the checks below, because ActivateComponent queues a script again only
        // when this flag is off.
        b->startQueued_ = false;
        if (b->started_) continue;
        if (!b->isActiveAndEnabled()) continue;  // disabled meanwhile: queued again on OnEnable
        // Set before the call, so a Start that disables and re-enables its own script does not get
        // queued a second time.
        b->started_ = true;
        SafeCall(b, "Start", [b] { b->Start(); });
    }
    startQueue_.clear();
}

void Engine::RunFixedSteps() {
    accumulator_ += double(Time::deltaTime);
    double step = Time::fixedDeltaTime;
    // Also keeps a zero step from reaching the division at the end.
    if (step <= 0) return;
    int steps = 0;
    // The small tolerance lets a sum that rounding left a hair short of a full step still count as
    // one.
    while (accumulator_ + 1e-9 >= step && steps < options_.maxStepsPerFrame) {
        accumulator_ -= step;
        ++steps;
        Time::inFixedTimeStep = true;
        float frameDelta = Time::deltaTime;
        // Scripts and systems that read deltaTime inside a step must see the step's length, so the
        // frame's value is swapped out here and restored after the step.
        Time::deltaTime = float(step);
        // The count is fixed up front: behaviours registered by a FixedUpdate wait for a later
        // step. Holes never shorten the list, so the indices stay valid.
        size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->enabledState_ && b->started_) SafeCall(b, "FixedUpdate", [b] { b->FixedUpdate(); });
        }
        for (auto& s : systems_) s->FixedStep(float(step));
        Time::fixedTime += float(step);
        Time::deltaTime = frameDelta;
        Time::inFixedTimeStep = false;
        // Run after each step, so scripts created in one step are started in time for the next
        // step's FixedUpdate.
        RunStarts();
    }
    // Past the cap the simulation slows down rather than spiralling.
    if (steps == options_.maxStepsPerFrame && accumulator_ > step) accumulator_ = 0;
    // How far the leftover time reaches into the next step: 0.0067 left of a 0.01 step gives about
    // 0.67.
    Time::fixedAlpha = float(std::clamp(accumulator_ / step, 0.0, 1.0));
}

void Engine::Step(double realDelta) {
    double unscaled = realDelta < 0 ? options_.frameTime : realDelta;
    unscaled = std::max(0.0, unscaled);
    ++frame_;
    Time::frameCount = int(frame_);
    Time::realtimeSinceStartupAsDouble += unscaled;
    Time::realtimeSinceStartup = float(Time::realtimeSinceStartupAsDouble);
    // Asked before any hook of the frame runs. By now only the frame count and the real-time clock
    // have moved, so a held frame leaves the game clocks untouched.
    held_ = std::any_of(systems_.begin(), systems_.end(), [](auto& s) { return s->HoldsGame(); });
    if (held_) {
        StepHeld();
        return;
    }
    Time::unscaledDeltaTime = float(unscaled);
    Time::unscaledTimeAsDouble += unscaled;
    Time::unscaledTime = float(Time::unscaledTimeAsDouble);
    // The cap applies before the time scale, and a negative scale counts as 0. A 0.5 second hitch
    // with a 0.1 cap and scale 2 gives 0.2 seconds of game time, while the unscaled clock moves
    // the full 0.5.
    double scaled =
        std::min(unscaled, double(Time::maximumDeltaTime)) * double(std::max(0.0f, Time::timeScale));
    Time::deltaTime = float(scaled);
    Time::timeAsDouble += scaled;
    Time::time = float(Time::timeAsDouble);

    for (auto& s : systems_) s->BeginFrame();
    RunStarts();
    RunFixedSteps();
    RunStarts();

    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // A script gets no Update until its Start has been run, even if it was enabled earlier in
        // this very loop.
        if (b && b->enabledState_ && b->started_) SafeCall(b, "Update", [b] { b->Update(); });
    }
    scheduler_.ResumeFrame(Time::timeAsDouble, Time::unscaledTimeAsDouble);
    scheduler_.RunInvokes(Time::timeAsDouble);
    n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->enabledState_ && b->started_) SafeCall(b, "LateUpdate", [b] { b->LateUpdate(); });
    }
    for (auto& s : systems_) s->AfterLateUpdate();
    for (auto& s : systems_) s->Draw();
    scheduler_.ResumeEndOfFrame();

    // Destruction waits until scripts, drawing and end-of-frame sequences are done, so objects
    // queued for it stay usable through all of those.
    ProcessDestroys();
    scenes_.AdvanceAsync();
    if (scenes_.HasPendingLoad()) {
        scenes_.ProcessLoads();
    }
    scenes_.AfterFrame();
    // Compacts only when there are over 64 holes and they exceed a quarter of the list: 65 holes
    // in 259 entries qualify, in 260 they do not. It is done here because Step's loops over the
    // list have finished.
    if (behaviourHoles_ > 64 && behaviourHoles_ * 4 > behaviours_.size()) {
        behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
        behaviourHoles_ = 0;
    }
    for (auto& s : systems_) s->EndFrame();
    if (store_.HasPending()) store_.Commit();
    RunObservers();
}

void Engine::StepHeld() {
    // The game stands still behind the device's card: its clocks, scripts and physics wait,
    // while input reaches the card, the systems keep their books (sound holds) and it is drawn.
    Time::unscaledDeltaTime = 0;
    Time::deltaTime = 0;
    for (auto& s : systems_) s->BeginFrame();
    for (auto& s : systems_) s->AfterLateUpdate();
    for (auto& s : systems_) s->Draw();
    for (auto& s : systems_) s->EndFrame();
    if (store_.HasPending()) store_.Commit();
    RunObservers();
}

// After an erase the index stays put, since the next observer has slid into the freed place.
void Engine::RunObservers() {
    for (size_t i = 0; i < observers_.size();) {
        if (observers_[i]())
            ++i;
        else
            observers_.erase(observers_.begin() + long(i));
    }
}

void Engine::StepFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) Step();
}

void Engine::StepSeconds(double seconds) {
    // Rounds up to whole frames: at 1/60, 0.51 seconds is 30.6 and becomes 31 frames. The
    // tolerance keeps 0.5 seconds at 30 when the division lands slightly above it.
    int n = int(std::ceil(seconds / options_.frameTime - 1e-9));
    StepFrames(n);
}

// The queues hold the shared life record, not the object, so an entry can still be checked after
// its object has gone. Delays count in scaled game time.
void Engine::RequestDestroy(Object* obj, float delay) {
    if (delay > 0) {
        delayedDestroys_.push_back({obj->Life(), Time::timeAsDouble + delay});
        return;
    }
    // The flag keeps a game object from being queued twice. Components carry no such flag; a
    // repeated entry for one is dropped in ProcessDestroys by its destroyed mark.
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->destroyRequested_) return;
        go->destroyRequested_ = true;
    }
    destroyQueue_.push_back(obj->Life());
}

void Engine::ProcessDestroys() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= Time::timeAsDouble + 1e-9) {
            // Moves the due object into the immediate queue, which is worked through below in this
            // same call.
            if (Object* o = delayedDestroys_[i].life->ptr; o && !delayedDestroys_[i].life->destroyed)
                RequestDestroy(o, 0);
            delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // OnDestroy may ask for more destruction; it happens in the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Copied out of the queue because hooks run by DestroyNow may append to it and move its
        // storage.
        auto life = destroyQueue_[i];
        if (life->ptr && !life->destroyed) DestroyNow(life->ptr);
    }
    destroyQueue_.clear();
}

void Engine::DestroyNow(Object* obj) {
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyGameObject(go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponent(c);
}

void Engine::DestroyComponent(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    GameObject* go = c->gameObject();
    if (c->enabledState_) {
        // Cleared before the hook, so disabling the component again from inside OnDisable does not
        // deliver it twice.
        c->enabledState_ = false;
        SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
    }
    // A component that never had Awake gets no OnDestroy.
    if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
    c->Life()->destroyed = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        UnregisterBehaviour(b);
        scheduler_.ForgetOwner(b);
    }
    auto& comps = go->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            // The list owns the component, so this frees it; c must not be used afterwards.
            comps.erase(it);
            break;
        }
}

void Engine::DestroyGameObject(GameObject* root) {
    // The whole subtree, parent before children.
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        all.push_back(g);
        auto& kids = g->transform()->children();
        // Pushed in reverse so the first child is popped first: for children A and B the order is
        // parent, A, A's subtree, then B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    // Marked before any hook runs, so a hook that asks to destroy part of this subtree adds
    // nothing to the queue.
    for (GameObject* g : all) g->destroyRequested_ = true;
    // Every OnDisable in the subtree comes before the first OnDestroy, and nothing is freed until
    // both passes end, so hooks can still reach their neighbours. The index loops allow for hooks
    // that add components.
    for (GameObject* g : all)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->enabledState_) {
                c->enabledState_ = false;
                SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
            }
        }
    for (GameObject* g : all)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->awoken_) SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    for (GameObject* g : all) {
        g->Life()->destroyed = true;
        g->activeInHierarchy_ = false;
        for (auto& c : g->components_) {
            c->Life()->destroyed = true;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                UnregisterBehaviour(b);
                scheduler_.ForgetOwner(b);
            }
        }
    }
    // Unlinks the root from its surviving parent, whose child list would otherwise keep a pointer
    // to freed memory.
    if (Transform* p = root->transform()->parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), root->transform()), sib.end());
        root->transform()->parent_ = nullptr;
    }
    // Children first, so no freed parent is left pointing at a live child.
    for (auto it = all.rbegin(); it != all.rend(); ++it) scenes_.Remove(*it);
}

}  // namespace sl
