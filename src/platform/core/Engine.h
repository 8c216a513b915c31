#pragma once
// The frame loop. Each frame, in order:
//   input (systems' BeginFrame)
//   Start of scripts new since the last frame
//   the physics steps owed by the accumulator; for each: every FixedUpdate, then the systems'
//     FixedStep (one physics-library step and its contact and trigger events)
//   Start of scripts made during the physics steps
//   Update
//   timed sequences and delayed calls that are due
//   LateUpdate, then the systems' AfterLateUpdate
//   Draw
//   end-of-frame sequences
//   destruction requested this frame (and delayed destruction now due), scene loads
//   the systems' EndFrame, then the store commit if anything was written
// Time scale 0 stops physics steps, scaled waits and delayed calls; real-time waits go on.
// A frame that a system holds (EngineSystem::HoldsGame) runs only the systems' BeginFrame,
// AfterLateUpdate, Draw and EndFrame with both game clocks standing still: no scripts, physics,
// sequences, destruction or scene loads; only Time::realtimeSinceStartup moves on.
//
// The systems, each hook called in the order they were added (AddStandardSystems, then the
// renderer when there is a window):
//   input      BeginFrame: the queued keys, touches and tilt become this frame's state, so
//              everything after it, the UI first, reads the same input.
//   UI         BeginFrame: pointer events become presses and clicks before any Update, so a
//              script sees a click in the frame it happened; AfterLateUpdate: button tints,
//              after scripts changed what is interactable.
//   physics    FixedStep: the only system in the physics step; scene unloading tells it to
//              deliver no events for objects that are going.
//   animation  AfterLateUpdate: clips advance after the scripts' Update and LateUpdate set
//              their parameters, so the pose drawn is this frame's.
//   sound      BeginFrame: playing voices advance by real time; EndFrame: every play and
//              stop of the frame goes to the device at once, after everything that could ask.
//   services   AfterLateUpdate: the ad stand-ins tick by real time after the scripts asked
//              for ads, and their overlays are placed before drawing; EndFrame: the frame's
//              analytics events are written before the store commit.
//   render     Draw: last, so it shows the frame as every other system left it.
//
// Floors inside the engine: core's headers include nothing above core. Its implementation
// files call up into script/ at the places where the engine meets scene files by name: the
// registry gives a component its type name and finds methods called by name (delayed calls,
// Invoke), the engine registers the component types once, and the scene manager reads scene
// files through the scene loader. Those are one-way calls from .cpp files into script's
// headers, which themselves stand only on core.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/store/SettingsStore.h"

namespace sl {

class Behaviour;
class Component;

struct EngineOptions {
    bool headless = true;
    double frameTime = 1.0 / 60.0;  // headless: every frame is exactly this long
    float fixedStep = 0.01f;        // physics step (scaled seconds)
    int maxStepsPerFrame = 10;      // catch-up cap
    uint64_t seed = 1;
    std::string contentDir;  // default: Resources::LocateContent()
    std::string dataDir;     // the store's folder; empty: in memory
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    static Engine& Get();

    const EngineOptions& options() const { return options_; }
    SceneManager& scenes() { return scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    SettingsStore& store() { return store_; }
    const std::string& contentDir() const { return options_.contentDir; }
    void SetContentDir(const std::string& dir) { options_.contentDir = dir; }

    // Systems run in the order added.
    EngineSystem* AddSystem(std::unique_ptr<EngineSystem> s);
    const std::vector<std::unique_ptr<EngineSystem>>& GetSystems() const { return systems_; }
    template <typename T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (T* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // One frame. `realDelta` < 0 uses the fixed frame time of the options.
    void Step(double realDelta = -1);
    void StepFrames(int n);
    void StepSeconds(double seconds);  // frames of the fixed frame time
    uint64_t frame() const { return frame_; }
    // This frame is held (see the top of this file).
    bool held() const { return held_; }

    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // Life-cycle plumbing used by GameObject and Component.
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void QueueStart(Behaviour* b);
    void RequestDestroy(Object* obj, float delay);
    void DestroyNow(Object* obj);
    // Runs a script hook; an error in it is logged with the script and hook, not thrown.
    template <typename F>
    static void SafeCall(const Component* c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportScriptError(c, hook, e.what());
        }
    }
    static void ReportScriptError(const Component* c, const char* hook, const char* what);

    // Around each store commit, the frame's own and explicit saves (tools that trace what was
    // made durable).
    void SetCommitHooks(std::function<void()> before, std::function<void()> after) {
        store_.SetCommitHooks(std::move(before), std::move(after));
    }

    // Called after every frame (tools: scenario scripts, recorders). Removed by returning false.
    void AddFrameObserver(std::function<bool()> fn) { observers_.push_back(std::move(fn)); }

  private:
    void StepHeld();
    void RunObservers();
    void RunStarts();
    void RunFixedSteps();
    void ProcessDestroys();
    void DestroyGameObject(GameObject* go);
    void DestroyComponent(Component* c);
    EngineOptions options_;
    Random::State randomState_;
    SettingsStore store_;
    Scheduler scheduler_;
    SceneManager scenes_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<Behaviour*> behaviours_;
    size_t behaviourHoles_ = 0;
    std::vector<Ref<Behaviour>> startQueue_;
    struct DelayedDestroy {
        std::shared_ptr<ObjectLife> life;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::shared_ptr<ObjectLife>> destroyQueue_;
    std::vector<std::function<bool()>> observers_;
    double accumulator_ = 0;
    uint64_t frame_ = 0;
    bool quit_ = false;
    bool held_ = false;
    Engine* previous_ = nullptr;
    Scheduler* previousScheduler_ = nullptr;
};

}  // namespace sl
