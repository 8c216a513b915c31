#pragma once
// A part of the engine that the frame loop drives: input, physics, drawing, sound.
// The core knows nothing of them beyond these calls, made in this order each frame.
namespace sl {

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual const char* Name() const = 0;
    virtual void BeginFrame() {}        // first in the frame: input
    virtual void FixedStep(float) {}    // after every FixedUpdate of one physics step
    virtual void AfterLateUpdate() {}   // sound and camera bookkeeping
    virtual void Draw() {}              // drawing
    virtual void EndFrame() {}          // after destruction, before the store commit
    virtual void OnSceneUnloading() {}  // before a scene's objects go
    virtual void OnSceneLoaded() {}     // after a new scene's objects are awake
    // True while something of the device stands in front of the game (a full-screen ad), as
    // a phone pauses an app behind another: asked at the start of each frame (Engine::held).
    virtual bool HoldsGame() const { return false; }
};

}  // namespace sl
