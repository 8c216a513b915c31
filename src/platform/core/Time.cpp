/*
 * Storage for the clocks, as plain static data that code anywhere may read or write. Reset returns
 * each field to the value it has at program start, so an initializer here and its assignment in
 * Reset must be changed together.
 */
#include "platform/core/Time.h"

namespace sl {

float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
float Time::time = 0;
float Time::unscaledTime = 0;
double Time::timeAsDouble = 0;
double Time::unscaledTimeAsDouble = 0;
float Time::fixedDeltaTime = 0.01f;
float Time::fixedTime = 0;
float Time::maximumDeltaTime = 0.1f;
float Time::timeScale = 1;
int Time::frameCount = 0;
float Time::realtimeSinceStartup = 0;
double Time::realtimeSinceStartupAsDouble = 0;
bool Time::inFixedTimeStep = false;
float Time::fixedAlpha = 0;

void Time::Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = 0;
    timeAsDouble = unscaledTimeAsDouble = 0;
    fixedDeltaTime = 0.01f;
    fixedTime = 0;
    maximumDeltaTime = 0.1f;
    timeScale = 1;
    frameCount = 0;
    realtimeSinceStartup = 0;
    realtimeSinceStartupAsDouble = 0;
    inFixedTimeStep = false;
    fixedAlpha = 0;
}

}  // namespace sl
