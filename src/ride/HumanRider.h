#pragma once
// A rider that rides as a person does, for measuring the levels: it sees the bike a
// reaction time late (0.2 to 0.3 s), makes up its mind every 0.2 s, taps lean for 50 to
// 100 ms, eases off the throttle when the bike feels fast and brakes when it runs away. In
// the air it looks along its line of flight at the ground it is heading for (ray casts, as
// eyes would) and taps towards that slope; it hops the mines it sees lying ahead. It knows
// only what the screen shows: the bike's place and angle (their changes give speed and
// spin), whether the wheels touch, the ground and the mines, the countdown and the panels;
// never the physics' own velocities or a computed flight.
//
// A variant is a seed: it picks the reaction time, the tap length, how bold the rider is
// (cruising speed, how much attitude error it lets be, when it hops) and the moment it
// starts after "GO!". The same variant rides the same run every time.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/script/Registry.h"
#include "ride/RiderHands.h"

namespace sl {

class Motorcycle_Controller;

class HumanRider : public Behaviour {
  public:
    // The variant's traits (set from `variant` by Configure, or by hand in a test).
    int variant = 0;
    float reactionTime = 0.25f;     // how late it sees, seconds
    float decisionInterval = 0.2f;  // seconds between decisions
    float tapLength = 0.075f;       // a lean tap, seconds
    float boldness = 0.5f;          // 0 careful .. 1 bold
    float cruiseSpeed = 9.5f;       // it lets off the throttle above this, m/s
    float attitudeSlack = 14.0f;    // degrees of attitude error it lets be in the air
    float hopLead = 0.4f;           // seconds before a mine it taps jump
    float startDelay = 0.2f;        // after "GO!" (negative: it anticipates), seconds
    float quitAfterEnd = 2.0f;      // the program ends this long after the run ends (< 0: never)
    int continues = 0;              // times it goes back to the last checkpoint after a crash (the C key)

    // What it did (for the report and the state dump).
    int leanTaps = 0, hops = 0, continuesUsed = 0;
    float longestAir = 0;  // seconds, the longest time both wheels were off the ground

    // Derives the traits from a variant number.
    void Configure(int variantNumber);

    void Update() override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<HumanRider>& t);

  private:
    struct Seen {
        double t = 0;
        Vector3 position;
        float angle = 0;  // unwrapped, degrees, nose up positive
        bool wheelsDown = true;
    };
    struct View {  // what it makes of the bike at one moment it saw
        Vector3 position, velocity;
        float angle = 0, spin = 0;  // degrees, degrees per second
        bool wheelsDown = true;
    };

    void Watch(const Motorcycle_Controller& mc, double now);
    View Perceive(double now) const;
    void DecideOnGround(const View& v, double now);
    void DecideInAir(const View& v, double now);
    void Tap(bool back, double now);
    void HopMinesAhead(const View& v, double now);
    bool CountdownRunning(double now);
    bool RunOver(const Motorcycle_Controller& mc) const;
    bool MayContinue() const;
    void Report(const char* what);
    float Noise(float amplitude);

    RiderHands hands_{21};  // fingers 21 to 24 on the control images
    Motorcycle_Controller* bike_ = nullptr;
    std::deque<Seen> seen_;
    float lastAngle_ = 0, unwrapped_ = 0;
    uint64_t rng_ = 1;
    double goAt_ = -1;  // when it saw "GO!"
    double nextDecision_ = -1;
    float phase_ = 0;  // of its decisions after the start, seconds
    double leanUntil_ = -1;
    double jumpUp_ = -1;  // when to lift the finger off the jump button
    double airSince_ = -1;
    double slowSince_ = -1;  // since when the bike stands still (stuck)
    double endedAt_ = -1;
    double respawnAt_ = -1;  // when it presses C after a crash (a continue)
    bool respawnKeyDown_ = false;
    bool started_ = false;
    std::vector<Vector3> mines_;  // the mines in sight, in order along the course
    size_t nextMine_ = 0;
};

// Puts the human-like rider of this variant on whatever bike is tagged "OurPlayer", for
// this run: a persistent object "HumanRider".
void EnableHumanRider(int variant, int continues = 0);

}  // namespace sl
