#pragma once
// The controls a rider of ours holds, put on the bike the way a player's thumbs do: touches
// on the control images when the bike reads touches, the tilt when it steers by tilt, or
// the flags the on-screen buttons set. Shared by the autopilot and the human-like rider.
#include <vector>

#include "ride/Motorcycle_Controller.h"

namespace sl {

struct RiderHands {
    bool throttle = false, brake = false, leanBack = false, leanForward = false;
    bool jump = false;  // a finger on the jump button

    explicit RiderHands(int firstFinger) : firstFinger_(firstFinger) {}
    // Puts what is wanted now on the bike (only changed touches are injected).
    void Apply(Motorcycle_Controller& mc);
    // Lets go of everything.
    void Release(Motorcycle_Controller& mc);
    // A new bike (a respawn): nothing of it is held yet.
    void Forget() { touchMask_ = 0; }

    // Where every live mine of the level lies, in order along the course: in plain sight.
    static std::vector<Vector3> Mines();
    // Whether a mine at `mine` lies on the riding line of a bike at `at` (not down in a gap).
    static bool OnTheLine(Vector3 mine, Vector3 at) { return mine.y > at.y - 1.5f && mine.y < at.y + 1.0f; }

  private:
    int firstFinger_;
    int touchMask_ = 0;  // control images held by injected touches
    bool jumpHeld_ = false;
};

}  // namespace sl
