#pragma once
// Frame and physics time as the scripts read it. The engine's frame loop writes it.
namespace sl {

class Time {
  public:
    static float deltaTime;  // scaled frame time (fixedDeltaTime inside FixedUpdate)
    static float unscaledDeltaTime;
    static float time;  // scaled seconds since start
    static float unscaledTime;
    static double timeAsDouble;
    static double unscaledTimeAsDouble;
    static float fixedDeltaTime;  // the physics step, in scaled seconds
    static float fixedTime;
    static float maximumDeltaTime;  // catch-up cap: at most this much scaled time a frame
    static float timeScale;
    static int frameCount;
    // Wall-clock seconds since start: runs on while the game is held behind something of the
    // device's (a full-screen ad), when the other clocks stand still.
    static float realtimeSinceStartup;
    static double realtimeSinceStartupAsDouble;
    static bool inFixedTimeStep;
    // Where drawing sits between the last two physics steps, 0..1 (for interpolation).
    static float fixedAlpha;

    static void Reset();
};

}  // namespace sl
