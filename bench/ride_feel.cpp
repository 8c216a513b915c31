// How each bike feels to a thumb: a table of figures per bike, measured on small courses
// built here the way the level generator builds its pieces (a shaped jump, a kicker into a
// fan, rollers, the flat).
//
//   bench_ride_feel            every figure, one block per bike
//   bench_ride_feel air        the air figures only (flight, taps, flips, fan, rollers)
//   bench_ride_feel ground     the ground figures only (lean back, hop, landings, crash)
//
// The goals these figures are read against:
//   no input off a shaped lip: lands within 20 degrees of the landing slope
//   a 100 ms lean tap in the air: changes the spin by at most 40 deg/s
//   three taps back in a row: about three times one tap (more: the lean goes on acting after
//   the key is up, and a thumb's corrections overshoot)
//   lean held in the air: a full turn of the frame in 0.9 to 1.4 s
//   a fan or rollers with no lean: the bike turns less than 90 degrees and lands
//   0.3 s of lean back at riding speed: no loop, and lean forward brings the front down
//   the jump (button or Space): one hop of about 1 m that lands level
//   landings up to 25 m/s: no wheel sinks into the ground (0.1 at the impact), the bike rides on
//   a crash: every body stays on the 4 m track
//   bench_ride_feel spread N   bike N off the shaped lip from ten approach speeds (RIDE_STEP=s
//                              approach speeds every s m/s, RIDE_JUMP="H G D" another jump,
//                              RIDE_FAN=1 the kicker into a fan, RIDE_FROM=v RIDE_TO=v only
//                              the approaches from v to v)
//   bench_ride_feel hops N     bike N's jump on the flat from 0 to 12 m/s
//   bench_ride_feel edges N    bike N off a level's jump from approaches too slow for it
//                              (RIDE_FIN=1: the landing's old fin at its front edge)
//   bench_ride_feel drops N    bike N thrown at the flat from 21 heights at three angles
//                              (RIDE_DROP="vx vy h" that throw alone, RIDE_DROPS_HARD=1 two
//                              more angles at 25 m/s, RIDE_DROPS_FINE=1 twice the heights)
// Tuning aids: RIDE_TRACE=1 prints the flights frame by frame and what the bodies touch
// (RIDE_TRACE_BODIES=1 every body's motion on the ramp too); RIDE_SAMPLE=s samples curves every
// s; RIDE_LIP_BACK=d and RIDE_LIP_STRAIGHT=d reshape the lips' back and run-out;
// RIDE_NO_RIDER_SELF=1 lets the rider's parts pass through each other.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "components.h"
#include "platform/StandardSystems.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/script/SceneLoader.h"
#include "ride/BodyTrigger.h"
#include "ride/Motorcycle_Controller.h"

using namespace sl;

namespace {

bool g_trace = false;

using Points = std::vector<Vector2>;

// ---- courses, as tools/content/levelgen.py shapes its pieces ----

struct Course {
    std::vector<Points> islands{{{-60, 0}}};
    float x = -60, y = 0;
    Vector2 lip{};
    float lipAngle = 0;  // radians
    float rampFoot = 1e9f;
    float edgeY = 0;  // height of LevelJump's landing edge
    struct Zone {
        Vector3 centre, size;
    };
    std::vector<Zone> fans;

    void Pt(float px, float py) {
        Points& isl = islands.back();
        if (std::fabs(isl.back().x - px) < 1e-5f && std::fabs(isl.back().y - py) < 1e-5f) return;
        isl.push_back({px, py});
    }
    void Curve(float L, const std::function<float(float)>& fn) {
        static const float sample = getenv("RIDE_SAMPLE") ? float(std::atof(getenv("RIDE_SAMPLE"))) : 0.6f;
        int n = std::max(2, int(std::ceil(L / sample)));
        for (int i = 1; i <= n; ++i) {
            float t = float(i) / float(n);
            Pt(x + L * t, y + fn(t));
        }
        x += L;
        y += fn(1.0f);
    }
    void Island(float px, float py) {
        islands.push_back({{px, py}});
        x = px;
        y = py;
    }
    void Flat(float L) {
        x += L;
        Pt(x, y);
    }
    void Hill(float L, float H) {
        Curve(L, [H](float t) { return H * (1 - std::cos(2 * kPi * t)) / 2; });
    }
    float Traj(float v, float px) const {
        float vx = v * std::cos(lipAngle), vy = v * std::sin(lipAngle);
        float t = (px - lip.x) / vx;
        return lip.y + vy * t - 0.5f * 9.81f * t * t;
    }
    void Kicker(float L, float H) {
        rampFoot = x;
        float base = y;
        Curve(L, [H](float t) { return H * t * t; });
        lipAngle = std::atan2(2 * H, L);
        if (const char* e = getenv("RIDE_LIP_STRAIGHT")) {  // tuning aid: a straight run-out at the lip
            float d = float(std::atof(e));
            x += d * std::cos(lipAngle);
            y += d * std::sin(lipAngle);
            Pt(x, y);
        }
        lip = {x, y};
        if (const char* e = getenv("RIDE_LIP_BACK")) {  // tuning aid: a gentler back of the lip
            x += float(std::atof(e));
            Pt(x, base);
            y = base;
            return;
        }
        x += 0.6f;
        Pt(x, base);
        y = base;
    }
    // A landing from its front edge (xs, ys): it follows `hand` under the slow flight until it
    // falls steeper than m, then runs down at m until it is under the fast flight and near `fin`.
    void LandingDown(float xs, float ys, float slow, float fast, float hand, float m, float fin) {
        float px = xs, py = ys;
        for (;;) {
            float nx = px + 0.4f, ny = std::min(Traj(slow, nx) - hand, py);
            if ((py - ny) / 0.4f >= m) break;
            px = nx;
            py = ny;
            Pt(px, py);
        }
        while (py > fin + 0.8f || Traj(fast, px) > py - 0.3f) {
            px += 0.4f;
            py -= 0.4f * m;
            if (py < fin - 30) break;
        }
        Pt(px, py);
        x = px;
        y = py;
    }
    // A kicker H high, a gap of G from its lip, and a landing shaped to the flight of bikes
    // leaving at 7.5 to 9.5, running down to D below the kicker's foot.
    void Jump(float H, float G, float D) {
        const float slow = 7.5f, fast = 9.5f, hand = 0.12f, m = std::tan(44 * kDeg2Rad);
        float y0 = y;
        Kicker(3.2f * H, H);
        float xs = lip.x + G, fin = y0 - D;
        float ys = std::min(Traj(slow, xs) - hand, lip.y - 0.3f);
        Island(xs, ys);
        edgeY = ys;
        LandingDown(xs, ys, slow, fast, hand, m, fin);
        Curve(4.0f, [](float t) { return -0.9f * (1 - (1 - t) * (1 - t)); });
    }
    // The jump as the level generator lays it: a kicker H high with a lip of `lipDeg`, a gap
    // of G, and a landing whose front edge lies 1.5 below a hand (0.45) under the flight of a
    // bike leaving at `slow`, with a face 1.5 deep under that edge, down to D below the
    // kicker's foot, eased out over 10. With `fin` the face rises 1.5 above the edge instead,
    // as the generator once had it. Returns the x of the landing's front edge.
    float LevelJump(float H, float G, float D, float lipDeg, float slow, float fast, bool withFin = false) {
        const float hand = 0.45f, m = std::tan(44 * kDeg2Rad), L = 2 * H / std::tan(lipDeg * kDeg2Rad);
        float y0 = y;
        rampFoot = x;
        Curve(L, [H](float t) { return H * t * t; });
        lipAngle = std::atan2(2 * H, L);
        lip = {x, y};
        x += 0.6f;
        Pt(x, y0);
        y = y0;
        float xs = lip.x + G, fin = y0 - D;
        float ys = std::min(Traj(slow, xs) - hand, lip.y - 0.3f) - 1.5f;
        Island(xs, ys - (withFin ? 0 : 1.5f));
        Pt(xs, ys + (withFin ? 1.5f : 0));
        LandingDown(xs, ys, slow, fast, hand, m, fin);
        Curve(10.0f, [m](float t) { return -m * 5 * (1 - (1 - t) * (1 - t)); });
        return xs;
    }
    // A gap of L with a lifting fan whose updraft stands H high, the far side dy higher.
    void Fan(float L, float dy, float H) {
        float x0 = x, y0 = y;
        fans.push_back({{x0 + L / 2, y0 + H / 2, 0}, {L * 0.8f, H + 3.0f, 4.0f}});
        Island(x0 + L, y0 + dy);
    }
    void Landing(float L, float H) {
        Curve(L, [H](float t) { return -H * (1 - (1 - t) * (1 - t)); });
    }
};

// ---- the rig ----

struct Ride {
    Motorcycle_Controller* mc = nullptr;
    Rigidbody* frame = nullptr;
    Rigidbody* rear = nullptr;
    Rigidbody* front = nullptr;
    float radius = 0.18f;
    std::vector<Rigidbody*> bodies;
};

// Prints what the bike's bodies touch (tuning aid, RIDE_TRACE).
struct TouchWatch : Behaviour {
    void OnCollisionEnter(const Collision& c) override {
        Vector3 p = c.contactCount() ? c.GetContact(0).point : Vector3{};
        Vector3 n = c.contactCount() ? c.GetContact(0).normal : Vector3{};
        std::printf("  touch: %s meets %s at t %.3f at (%.2f %.2f) normal (%.2f %.2f) speed %.2f\n",
                    gameObject()->name().c_str(), c.gameObject ? c.gameObject->name().c_str() : "?",
                    Time::time, p.x, p.y, n.x, n.y, c.relativeVelocity.magnitude());
    }
};

void ResetStatics() {
    Motorcycle_Controller::crash = false;
    Motorcycle_Controller::crashed = false;
    Motorcycle_Controller::isControllable = true;
    Motorcycle_Controller::score = 0;
    Motorcycle_Controller::bFlip = Motorcycle_Controller::fFlip = 0;
    BodyTrigger::finish = false;
    BodyTrigger::Star = 0;
}

int GroundMask() {
    int mask = Physics::DefaultRaycastLayers;
    for (const char* name : {"Motorcycle", "Ragdoll"}) {
        int l = Layers::NameToLayer(name);
        if (l >= 0) mask &= ~(1 << l);
    }
    return mask;
}

Ride SetUp(Engine& engine, int bike, const Course& c, Vector3 at = {0, 0, 0}) {
    ResetStatics();
    Input::Reset();
    std::string err;
    if (!engine.scenes().LoadNow(std::string(SL_SOURCE_DIR) + "/tests/fixtures/ride/rig.json", &err))
        std::fprintf(stderr, "rig: %s\n", err.c_str());
    Transform* level = GameObject::Find("Level")->transform();
    for (const Points& isl : c.islands) {
        GameObject* g = GameObject::Create("ground", level);
        g->set_tag("Ground");
        g->AddComponent<GroundCollider>()->set_points(isl);
    }
    for (const Course::Zone& z : c.fans) {
        GameObject* f = GameObject::Create("Updraft", level);
        f->set_tag("fan");
        f->transform()->set_position(z.centre);
        auto* box = f->AddComponent<BoxCollider>();
        box->set_size(z.size);
        box->set_isTrigger(true);
    }
    GameObject* go = InstantiatePrefab("prefabs/bike" + std::to_string(bike) + ".json");
    go->transform()->set_position(at);
    Ride r;
    r.mc = go->GetComponent<Motorcycle_Controller>();
    r.mc->mobileButtons = GameObject::Find("Canvas/HUD/controls")->transform();
    r.mc->nosFillImage = GameObject::Find("Canvas/HUD/nos gauge");
    r.frame = r.mc->body.get();
    r.rear = r.mc->rearWheel.get();
    r.front = r.mc->frontWheel.get();
    r.bodies = go->GetComponentsInChildren<Rigidbody>();
    if (auto* s = r.rear->gameObject()->GetComponent<SphereCollider>()) r.radius = s->radius();
    if (g_trace)
        for (Rigidbody* b : r.bodies) b->gameObject()->AddComponent<TouchWatch>();
    if (getenv("RIDE_NO_RIDER_SELF")) {
        int rag = Layers::NameToLayer("Ragdoll");
        Physics::IgnoreLayerCollision(rag, rag, true);
    }
    engine.StepFrames(2);
    return r;
}

float Pitch(const Ride& r) {
    return Mathf::DeltaAngle(0, r.mc->FrameAngle());
}
float Spin(const Ride& r) {
    return r.frame->angularVelocity().z * kRad2Deg;
}

// Height of the wheel's lowest point above the ground under it (negative: sunk), and the
// ground's slope there in degrees.
float Clearance(const Ride& r, Rigidbody* wheel, float* slope = nullptr) {
    RaycastHit hit;
    Vector3 p = wheel->position() + Vector3{0, 3, 0};
    if (!Physics::Raycast(p, Vector3::down(), hit, 40, GroundMask(), QueryTriggerInteraction::Ignore))
        return 1e9f;
    if (slope) *slope = std::atan2(-hit.normal.x, hit.normal.y) * kRad2Deg;
    return wheel->position().y - r.radius - hit.point.y;
}

// Slope in degrees of the chord between the ground points under the two wheels.
float GroundUnder(const Ride& r) {
    RaycastHit a, b;
    auto down = [](Rigidbody* w, RaycastHit& h) {
        return Physics::Raycast(w->position() + Vector3{0, 3, 0}, Vector3::down(), h, 40, GroundMask(),
                                QueryTriggerInteraction::Ignore);
    };
    if (!down(r.rear, a) || !down(r.front, b)) return 0;
    return std::atan2(b.point.y - a.point.y, b.point.x - a.point.x) * kRad2Deg;
}

// Cruise control on the ground: throttle below `speed`.
void Cruise(Ride& r, float speed) {
    r.mc->isAccBtn = r.frame->velocity().x < speed;
}

struct Engine1 {
    Engine engine;
    Engine1() {
        RegisterGameComponents();
        AddStandardSystems(engine);
    }
};

// ---- air ----

struct Flight {
    float takeoffPitch = 0, takeoffSpin = 0;  // as both wheels leave the lip
    float takeoffSpeed = 0;
    float landingError = 0;  // frame pitch minus the slope where it lands
    float airTime = 0;
    float landX = 0;   // how far past the lip the frame fell through the lip's height less 2
    float turned = 0;  // largest turn of the frame from its take-off attitude, degrees
    bool landed = false, crashed = false;
};

// Rides `c` from x = 0 at `speed` and flies off its lip with no lean. `air` runs each frame
// in the air (time since take-off) and may press lean buttons; `spin` collects the frame's
// spin per frame in the air.
Flight Fly(int bike, const Course& c, float speed, const std::function<void(Ride&, float)>& air = nullptr,
           std::vector<float>* spins = nullptr, float leadIn = 0) {
    Engine1 e;
    Ride r = SetUp(e.engine, bike, c);
    Flight f;
    float t0 = -1, last = 0, unwrapped = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        float x = r.frame->position().x;
        bool flying = t0 >= 0;
        // Cruise to the ramp's foot, then throttle held up the ramp, as a rider does.
        if (!flying) {
            if (x < c.rampFoot)
                Cruise(r, speed);
            else
                r.mc->isAccBtn = !getenv("RIDE_COAST");
            // `leadIn` metres before the lip the rider's hands already act (t < 0).
            if (air && leadIn > 0 && x > c.lip.x - leadIn) air(r, -1);
        }
        if (g_trace && !flying && x > c.lip.x - 1.5f) {
            std::printf("  ramp x %.2f v %.2f pitch %.1f spin %.1f clear %.2f/%.2f\n", x,
                        r.frame->velocity().x, Pitch(r), Spin(r), Clearance(r, r.rear),
                        Clearance(r, r.front));
            for (Rigidbody* b : r.bodies)
                std::printf("     %-12s v (%.2f %.2f) w %.1f\n", b->gameObject()->name().c_str(),
                            b->velocity().x, b->velocity().y, b->angularVelocity().z * kRad2Deg);
        }
        float t = flying ? float(i) / 60.0f - t0 : 0;
        if (flying && air) air(r, t);
        e.engine.Step();
        if (Motorcycle_Controller::crash) {
            f.crashed = true;
            break;
        }
        if (!flying && x > c.lip.x - 0.5f && r.mc->inAir && Clearance(r, r.rear) > 0.02f) {
            t0 = float(i + 1) / 60.0f;
            f.takeoffPitch = last = Pitch(r);
            f.takeoffSpin = Spin(r);
            f.takeoffSpeed = r.frame->velocity().magnitude();
            continue;
        }
        if (!flying) continue;
        float a = Pitch(r);
        unwrapped += Mathf::DeltaAngle(last, a);
        last = a;
        f.turned = std::max(f.turned, std::fabs(unwrapped));
        if (spins) spins->push_back(Spin(r));
        if (f.landX == 0 && r.frame->velocity().y < 0 && r.frame->position().y < c.lip.y - 2)
            f.landX = r.frame->position().x - c.lip.x;
        float sr = 0, sf = 0;
        float cr = Clearance(r, r.rear, &sr), cf = Clearance(r, r.front, &sf);
        if (g_trace)
            std::printf("  t %.2f x %.2f y %.2f pitch %.1f spin %.1f clear %.2f/%.2f\n", t + 1 / 60.0f,
                        r.frame->position().x, r.frame->position().y, a, Spin(r), cr, cf);
        if (t > 0.15f && (cr < 0.03f || cf < 0.03f)) {
            f.landed = true;
            f.airTime = t + 1 / 60.0f;

            // The landing's slope is the ground's under the wheelbase: where a landing bends
            // into its run-out the ground under one wheel alone is off by 20 degrees.
            float slope = GroundUnder(r);
            f.landingError = Mathf::DeltaAngle(slope, a);
            (void)sr;
            (void)sf;
            // Ride on a little: a landing that throws the rider is no landing.
            for (int k = 0; k < 90 && !Motorcycle_Controller::crash; ++k) {
                Cruise(r, speed);
                e.engine.Step();
            }
            f.crashed = Motorcycle_Controller::crash;
            break;
        }
    }
    return f;
}

Course ShapedJump(float H = 2.0f, float G = 5.6f, float D = 3.0f) {
    Course c;
    c.Flat(90);
    c.Jump(H, G, D);
    c.Flat(60);
    return c;
}

// A kicker over a cliff: air enough for any turn.
Course Cliff() {
    Course c;
    c.Flat(90);
    c.Kicker(6, 1.6f);
    c.Island(c.x + 0.5f, -14);
    c.Flat(80);
    return c;
}

// Frames of a lean held from `from` seconds after take-off (6 frames: a 100 ms tap).
std::function<void(Ride&, float)> Lean(bool back, float from, int frames) {
    int* count = new int(0);  // the run's own counter (a bench program: leaking it is harmless)
    return [=](Ride& r, float t) {
        bool on = t >= from - 1e-4f && *count < frames;
        if (on) ++*count;
        (back ? r.mc->isLeftBtn : r.mc->isRightBtn) = on;
    };
}

struct AirFigures {
    Flight plain[4];  // no input at 7.5, 8.5, 9.5 and at full throttle
    float tapBack = 0, tapForward = 0;
    float tapsBack = 0;  // three taps back in a row
    float flipBack = -1, flipForward = -1;
    float countedBack = -1, countedForward = -1;
    float lipBack = -1, lipForward = -1;
    Flight fan, rollers08, rollers12;
};

// Largest difference of the spin after a tap from the spin of the same flight untouched,
// over the 0.3 s after the tap.
float TapChange(int bike, bool back) {
    Course c = ShapedJump();
    std::vector<float> plain, tapped;
    Fly(bike, c, 8.5f, nullptr, &plain);
    Fly(bike, c, 8.5f, Lean(back, 0.25f, 6), &tapped);
    float worst = 0;
    size_t from = size_t(0.25f * 60) + 6, to = std::min({plain.size(), tapped.size(), from + 18});
    for (size_t i = from; i < to; ++i) worst = std::max(worst, std::fabs(tapped[i] - plain[i]));
    return worst;
}

// Taps of lean back as a thumb gives them, 100 ms each, one every 0.2 s from 0.25 s after
// take-off: the spin they leave, 0.3 s after the last, against the same flight untouched. A
// lean that keeps acting after the key is up (the rider's pose stays where the lean left it)
// shows here as more than `taps` times a single tap.
float TapsChange(int bike, int taps) {
    Course c = ShapedJump();
    std::vector<float> plain, tapped;
    Fly(bike, c, 8.5f, nullptr, &plain);
    Fly(
        bike, c, 8.5f,
        [=](Ride& r, float t) {
            float since = t - 0.25f + 1e-4f;
            bool on = since >= 0 && since < 0.2f * float(taps) && std::fmod(since, 0.2f) < 0.1f - 1e-4f;
            r.mc->isLeftBtn = on;
        },
        &tapped);
    size_t at = size_t((0.25f + 0.2f * float(taps - 1) + 0.1f + 0.3f) * 60);
    if (at >= plain.size() || at >= tapped.size()) return -1;
    return tapped[at] - plain[at];
}

// Seconds of lean held from 0.1 s after take-off to a full turn of the frame.
// Lean held from the last `leadIn` metres of the ramp, as a rider pulls at the lip: seconds
// from the press to a full turn.
float FlipFromTheLip(int bike, bool back, float leadIn) {
    Course c = Cliff();
    float turned = 0, last = 0, result = -1;
    double pressed = -1;
    Fly(
        bike, c, 8.5f,
        [&](Ride& r, float) {
            (back ? r.mc->isLeftBtn : r.mc->isRightBtn) = result < 0;
            float a = Pitch(r);
            if (pressed < 0) {
                pressed = Time::timeAsDouble;
                last = a;
                return;
            }
            turned += Mathf::DeltaAngle(last, a);
            last = a;
            if (result < 0 && std::fabs(turned) >= 360) result = float(Time::timeAsDouble - pressed);
        },
        nullptr, leadIn);
    return result;
}

// `counted`: seconds until the game counts the flip (its own test of the frame's angle).
float FlipTime(int bike, bool back, float* counted) {
    Course c = Cliff();
    float turned = 0, last = 0, result = -1;
    bool started = false;
    *counted = -1;
    Fly(bike, c, 8.5f, [&](Ride& r, float t) {
        if (*counted < 0 && t > 0.1f &&
            (back ? Motorcycle_Controller::bFlip : Motorcycle_Controller::fFlip) > 0)
            *counted = t - 0.1f;
        (back ? r.mc->isLeftBtn : r.mc->isRightBtn) = t >= 0.1f - 1e-4f && result < 0;
        if (t < 0.1f - 1e-4f) return;
        float a = Pitch(r);
        if (!started) {
            started = true;
            last = a;
            return;
        }
        turned += Mathf::DeltaAngle(last, a);
        last = a;
        if (result < 0 && std::fabs(turned) >= 360) result = t - 0.1f;
    });
    return result;
}

AirFigures MeasureAir(int bike) {
    AirFigures a;
    const float speeds[4] = {7.5f, 8.5f, 9.5f, 20.0f};
    for (int k = 0; k < 4; ++k) a.plain[k] = Fly(bike, ShapedJump(), speeds[k]);
    a.tapBack = TapChange(bike, true);
    a.tapForward = TapChange(bike, false);
    a.tapsBack = TapsChange(bike, 3);
    a.flipBack = FlipTime(bike, true, &a.countedBack);
    a.flipForward = FlipTime(bike, false, &a.countedForward);
    a.lipBack = FlipFromTheLip(bike, true, 1.5f);
    a.lipForward = FlipFromTheLip(bike, false, 1.5f);
    {
        Course c;
        c.Flat(90);
        c.Kicker(6, 1.6f);
        c.Fan(14, -1.0f, 7);
        c.Landing(9, 1.0f);
        c.Flat(60);
        a.fan = Fly(bike, c, 9.0f);
    }
    // Rollers at full throttle: the flight over the last bump is the one measured.
    for (auto [n, L, H, out] :
         {std::tuple{3, 10.0f, 0.8f, &a.rollers08}, std::tuple{2, 12.0f, 1.2f, &a.rollers12}}) {
        Course c;
        c.Flat(90);
        for (int i = 0; i < n; ++i) c.Hill(L, H);
        c.lip = {30 + L / 2, H};  // take-off is judged from the first crest on
        c.rampFoot = 30;
        c.Flat(60);
        *out = Fly(bike, c, 20.0f);
    }
    return a;
}

// ---- ground ----

struct LeanBack {
    float peak = 0;  // most nose-up degrees after the lean
    bool looped = false;
    float levelled = -1;  // seconds of lean forward to bring the front back under 10 degrees
};

// Lean back for `seconds` at `speed` on the flat; then, with `correct`, lean forward until
// the front is down.
LeanBack LeanBackOnGround(int bike, float speed, float seconds, bool correct) {
    Engine1 e;
    Course c;
    c.Flat(2000);
    Ride r = SetUp(e.engine, bike, c);
    for (int i = 0; i < 60 * 5; ++i) {
        Cruise(r, speed);
        e.engine.Step();
    }
    LeanBack l;
    int frames = int(std::lround(seconds * 60));
    for (int i = 0; i < 60 * 4; ++i) {
        Cruise(r, speed);
        float p = Pitch(r);
        r.mc->isLeftBtn = i < frames;
        bool fwd = correct && i >= frames && l.levelled < 0;
        r.mc->isRightBtn = fwd;
        e.engine.Step();
        p = Pitch(r);
        l.peak = std::max(l.peak, p);
        if (fwd && p < 10) l.levelled = float(i + 1 - frames) / 60.0f;
        if (Motorcycle_Controller::crash || p > 100 || p < -100) {
            l.looped = true;
            break;
        }
    }
    return l;
}

struct Hop {
    float rise = 0;       // most the frame rose, world units
    float clearance = 0;  // most the lower wheel left the ground
    float air = 0;        // seconds with both wheels off
    float worstPitch = 0;
    float landingPitch = 0;
    bool crashed = false;
};

// The jump on the flat at `speed`: by the button's flag, or by the Space key.
Hop JumpOnFlat(int bike, float speed, bool space) {
    Engine1 e;
    Course c;
    c.Flat(2000);
    Ride r = SetUp(e.engine, bike, c);
    for (int i = 0; i < 60 * 4; ++i) {
        Cruise(r, speed);
        e.engine.Step();
    }
    Hop h;
    float y0 = r.frame->position().y;
    bool off = false, down = false;
    for (int i = 0; i < 60 * 4; ++i) {
        Cruise(r, speed);
        if (i == 0) {
            if (space)
                Input::InjectKey(KeyCode::Space, true);
            else
                r.mc->isJump = true;
        }
        if (i == 1 && space) Input::InjectKey(KeyCode::Space, false);
        e.engine.Step();
        float cl = std::min(Clearance(r, r.rear), Clearance(r, r.front));
        if (g_trace && i < 70)
            std::printf("  hop t %.3f: clear %.2f, pitch %5.1f, spin %6.1f, path %5.1f\n", i / 60.0f, cl,
                        Pitch(r), Spin(r),
                        std::atan2(r.frame->velocity().y, r.frame->velocity().x) * kRad2Deg);
        h.rise = std::max(h.rise, r.frame->position().y - y0);
        h.clearance = std::max(h.clearance, cl);
        if (cl > 0.02f) {
            off = true;
            h.air += 1 / 60.0f;
        }
        if (off && !down) h.worstPitch = std::max(h.worstPitch, std::fabs(Pitch(r)));
        if (off && !down && cl < 0.01f) {
            down = true;
            h.landingPitch = Pitch(r);
        }
        if (down) h.worstPitch = std::max(h.worstPitch, std::fabs(Pitch(r)));
        if (Motorcycle_Controller::crash) {
            h.crashed = true;
            break;
        }
    }
    return h;
}

struct Landing {
    float sink = 0;  // deepest a wheel went below the ground surface, world units
    bool stuck = false, crashed = false;
};

// Thrown at `v` onto the flat from `height`, then throttle for 3 s.
Landing Land(int bike, Vector2 v, float height) {
    Engine1 e;
    Course c;
    c.Flat(4000);
    Ride r = SetUp(e.engine, bike, c, {0, height, 0});
    for (Rigidbody* b : r.bodies) b->set_velocity({v.x, v.y, 0});
    Landing l;
    r.mc->isAccBtn = true;
    for (int i = 0; i < 60 * 4; ++i) {
        e.engine.Step();
        if (g_trace && i < 40) {  // the impact frame by frame: each body's place and turn
            std::printf("  t %.3f:", Time::time);
            for (Rigidbody* b : r.bodies)
                if (b == r.frame || b == r.rear || b == r.front ||
                    b->gameObject()->name().find("fork") != std::string::npos)
                    std::printf(" %s (%.3f %.3f %.1f)", b->gameObject()->name().c_str(), b->position().x,
                                b->position().y, Mathf::DeltaAngle(0, b->transform()->eulerAngles().z));
            std::printf("\n");
        }
        for (Rigidbody* w : {r.rear, r.front}) l.sink = std::max(l.sink, -Clearance(r, w));
        if (Motorcycle_Controller::crash) l.crashed = true;
    }
    if (g_trace) {  // where each body came to rest
        std::printf("  end: clear %.3f/%.3f, pitch %.1f, v %.2f, rear wheel %.1f rad/s%s\n",
                    Clearance(r, r.rear), Clearance(r, r.front), Pitch(r), r.frame->velocity().x,
                    r.rear->angularVelocity().z, l.crashed ? ", crashed" : "");
        std::printf("     joints: %zu configurable, %zu hinges\n",
                    r.mc->gameObject()->GetComponentsInChildren<ConfigurableJoint>().size(),
                    r.mc->gameObject()->GetComponentsInChildren<HingeJoint>().size());
        for (Rigidbody* b : r.bodies)
            std::printf("     %-12s at (%.3f %.3f) angle %.1f\n", b->gameObject()->name().c_str(),
                        b->position().x, b->position().y, b->transform()->eulerAngles().z);
    }
    // Stuck: a wheel still in the ground, or the bike that was not thrown off going nowhere.
    float lowest = std::min(Clearance(r, r.rear), Clearance(r, r.front));
    l.stuck = lowest < -0.05f || (!l.crashed && r.frame->velocity().x < 2);
    return l;
}

// Off a level's jump (`H`, `G`) from `speed`, too slow for some: did the bike land and ride
// on, fall into the gap, crash, or stay stuck at the landing's front edge?
const char* ShortFlight(int bike, float H, float G, float speed) {
    Engine1 e;
    Course c;
    c.Flat(90);
    float edge = c.LevelJump(H, G, 2.0f, 22, 7.0f, 12.0f, getenv("RIDE_FIN") != nullptr);
    c.Flat(60);
    Ride r = SetUp(e.engine, bike, c);
    for (int i = 0; i < 60 * 30; ++i) {
        float x = r.frame->position().x;
        if (x < c.rampFoot)
            Cruise(r, speed);
        else
            r.mc->isAccBtn = true;
        e.engine.Step();
        if (Motorcycle_Controller::crash) return "crash";
        if (r.frame->position().x < edge && r.frame->position().y < c.edgeY - 2) return "fell";
        if (r.frame->position().x > edge + 20) return "landed";
    }
    if (g_trace)
        for (Rigidbody* b : r.bodies)
            std::printf("     %-12s at (%.3f %.3f) angle %.1f\n", b->gameObject()->name().c_str(),
                        b->position().x - edge, b->position().y, b->transform()->eulerAngles().z);
    return "STUCK";
}

// Most any body of bike or rider strayed off the plane in 6 s after a crash at speed.
float CrashDrift(int bike) {
    Engine1 e;
    Course c;
    c.Flat(60);
    c.Hill(4, 1.0f);
    c.Flat(200);
    Ride r = SetUp(e.engine, bike, c);
    float worst = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        if (!Motorcycle_Controller::crash && r.frame->position().x > 62) Motorcycle_Controller::crash = true;
        r.mc->isAccBtn = true;
        e.engine.Step();
        for (Rigidbody* b : r.bodies) worst = std::max(worst, std::fabs(b->position().z));
    }
    return worst;
}

const char* Mark(bool ok) {
    return ok ? "" : " !";
}

void PrintAir(int bike) {
    AirFigures a = MeasureAir(bike);
    std::printf("bike%d, air\n", bike);
    const char* sp[4] = {"7.5", "8.5", "9.5", "full throttle"};
    for (int k = 0; k < 4; ++k) {
        const Flight& f = a.plain[k];
        std::printf(
            "  no input off the shaped lip at %s: take-off %4.1f m/s %5.1f deg, spin %6.1f deg/s, air %.2f "
            "s, "
            "lands %+6.1f deg off the slope%s%s\n",
            sp[k], f.takeoffSpeed, f.takeoffPitch, f.takeoffSpin, f.airTime, f.landingError,
            f.crashed  ? " (crashed)"
            : f.landed ? ""
                       : " (no landing)",
            Mark(f.landed && !f.crashed && std::fabs(f.landingError) <= 20));
    }
    std::printf("  100 ms tap: back %5.1f deg/s%s, forward %5.1f deg/s%s\n", a.tapBack, Mark(a.tapBack <= 40),
                a.tapForward, Mark(a.tapForward <= 40));
    std::printf(
        "  three 100 ms taps back, 0.2 s apart: spin %+5.1f deg/s 0.3 s after the last (%.1f a tap)\n",
        a.tapsBack, a.tapsBack / 3);
    std::printf(
        "  full turn, lean held: back %.2f s%s (counted as a flip at %.2f s), forward %.2f s%s (counted at "
        "%.2f s)\n",
        a.flipBack, Mark(a.flipBack >= 0.9f && a.flipBack <= 1.4f), a.countedBack, a.flipForward,
        Mark(a.flipForward >= 0.9f && a.flipForward <= 1.4f), a.countedForward);
    std::printf("  full turn, lean held from 1.5 m before the lip: back %.2f s, forward %.2f s\n", a.lipBack,
                a.lipForward);
    for (auto [name, f] : {std::pair{"fan (kicker 1.6, updraft 7)", &a.fan},
                           std::pair{"rollers 0.8 at full throttle", &a.rollers08},
                           std::pair{"rollers 1.2 at full throttle", &a.rollers12}}) {
        std::printf("  %s, no input: take-off spin %6.1f deg/s, turned %5.1f deg, lands %+6.1f deg off%s%s\n",
                    name, f->takeoffSpin, f->turned, f->landingError, f->crashed ? " (crashed)" : "",
                    Mark(!f->crashed && f->turned < 90));
    }
}

void PrintGround(int bike) {
    std::printf("bike%d, ground\n", bike);
    for (float speed : {8.0f, 20.0f}) {
        LeanBack l = LeanBackOnGround(bike, speed, 0.3f, false);
        LeanBack c = LeanBackOnGround(bike, speed, 0.3f, true);
        LeanBack longer = LeanBackOnGround(bike, speed, 0.6f, true);
        std::printf(
            "  lean back 0.3 s at %s: peak %5.1f deg%s; with lean forward after it: peak %5.1f, level in "
            "%.2f s%s; 0.6 s then forward: peak %5.1f%s\n",
            speed > 10 ? "full throttle" : "8 m/s", l.peak, l.looped ? " LOOPED !" : "", c.peak, c.levelled,
            Mark(!c.looped && c.levelled >= 0), longer.peak, longer.looped ? " looped" : "");
    }
    for (float speed : {0.0f, 8.0f})
        for (bool space : {false, true}) {
            Hop h = JumpOnFlat(bike, speed, space);
            std::printf(
                "  jump by %s at %.0f m/s: frame rises %.2f, wheels clear %.2f, %.2f s off, worst pitch "
                "%5.1f, lands at %+5.1f deg%s%s\n",
                space ? "Space " : "button", speed, h.rise, h.clearance, h.air, h.worstPitch, h.landingPitch,
                h.crashed ? " (crashed)" : "",
                Mark(!h.crashed && h.clearance > 0.6f && h.clearance < 1.4f && h.worstPitch < 25));
        }
    for (Vector2 v : {Vector2{18.5f, -4}, Vector2{18, -10}, Vector2{24.2f, -6.5f}, Vector2{21.6f, -12.5f},
                      Vector2{12.5f, -21.6f}, Vector2{6, -15}}) {
        float h = v.y * v.y / (2 * 9.81f) * 0.5f + 0.5f;  // thrown down as well as falling
        Landing l = Land(bike, v, h);
        std::printf("  landing at (%.1f, %.1f), %.1f m/s: deepest wheel %.3f below the ground%s%s%s\n", v.x,
                    v.y, std::sqrt(v.x * v.x + v.y * v.y), std::max(0.0f, l.sink),
                    l.crashed ? ", rider thrown" : "", l.stuck ? ", STUCK" : "",
                    Mark(l.sink < 0.1f && !l.stuck));
    }
    float drift = CrashDrift(bike);
    std::printf("  crash at speed: bodies stray %.2f off the plane%s\n", drift, Mark(drift < 2));
}

}  // namespace

int main(int argc, char** argv) {
    g_trace = getenv("RIDE_TRACE") != nullptr;
    Log::SetEcho(false);
    {
        std::string err;
        Layers::LoadFile(std::string(SL_SOURCE_DIR) + "/content/layers.json", err);
    }
    std::string what = argc > 1 ? argv[1] : "all";
    if (what == "spread") {
        // Tuning aid: how much the take-off off the shaped lip depends on the approach.
        int bike = argc > 2 ? std::atoi(argv[2]) : 1;
        double sum = 0, sum2 = 0, err = 0;
        int n = 0, good = 0, flipped = 0;
        double reach = 0;
        // RIDE_STEP=s: approach speeds every s m/s; RIDE_FAN=1: the kicker into a fan instead.
        const float step = getenv("RIDE_STEP") ? float(std::atof(getenv("RIDE_STEP"))) : 0.5f;
        // RIDE_FROM=v RIDE_TO=v: only those approach speeds (with RIDE_TRACE, one flight traced).
        const float from = getenv("RIDE_FROM") ? float(std::atof(getenv("RIDE_FROM"))) : 6.5f;
        const float to = getenv("RIDE_TO") ? float(std::atof(getenv("RIDE_TO"))) : 11.0f;
        for (float v = from; v <= to + 0.01f; v += step) {
            if (g_trace) std::printf("-- %.1f\n", v);
            float H = 2.0f, G = 5.6f, D = 3.0f;  // RIDE_JUMP="H G D" reshapes the jump
            if (const char* e = getenv("RIDE_JUMP")) std::sscanf(e, "%f %f %f", &H, &G, &D);
            Course fan;
            fan.Flat(90);
            fan.Kicker(6, 1.6f);
            fan.Fan(14, -1.0f, 7);
            fan.Landing(9, 1.0f);
            fan.Flat(60);
            Flight f = Fly(bike, getenv("RIDE_FAN") ? fan : ShapedJump(H, G, D), v);
            std::printf("  %.1f: take-off %4.1f m/s %5.1f deg, spin %6.1f, lands %+6.1f%s\n", v,
                        f.takeoffSpeed, f.takeoffPitch, f.takeoffSpin, f.landingError,
                        f.crashed ? " crashed" : "");
            sum += f.takeoffSpin;
            reach += f.landX;
            sum2 += f.takeoffSpin * f.takeoffSpin;
            err = std::max(err, double(std::fabs(f.landingError)) + (f.crashed ? 100 : 0));
            good += f.landed && !f.crashed && std::fabs(f.landingError) <= 20;
            flipped += f.crashed || f.turned >= 90;
            ++n;
        }
        double mean = sum / n;
        std::printf(
            "spin mean %.1f spread %.1f, worst landing %.1f, %d of %d within 20 degrees, %d turned 90, 2 "
            "below "
            "the lip %.2f past it\n",
            mean, std::sqrt(sum2 / n - mean * mean), err, good, n, flipped, reach / n);
        return 0;
    }
    if (what == "drops") {
        // Tuning aid: hard landings from a range of heights; how many sink or stick.
        int bike = argc > 2 ? std::atoi(argv[2]) : 1;
        int sunk = 0, stuck = 0, n = 0;
        if (const char* one = getenv("RIDE_DROP")) {  // RIDE_DROP="vx vy h": that throw alone
            Vector2 v;
            float h = 0;
            std::sscanf(one, "%f %f %f", &v.x, &v.y, &h);
            Landing l = Land(bike, v, h);
            std::printf("sink %.3f%s%s\n", l.sink, l.stuck ? " STUCK" : "", l.crashed ? " crashed" : "");
            return 0;
        }
        std::vector<Vector2> throws = {{0, -20}, {12.5f, -21.6f}, {21.6f, -12.5f}};
        // RIDE_DROPS_FINE=1: every 0.3 of height, not 0.6
        const float hstep = getenv("RIDE_DROPS_FINE") ? 0.3f : 0.6f;
        if (getenv("RIDE_DROPS_HARD"))  // and straight down at 25 m/s, and 25 m/s at 70 degrees
            throws.insert(throws.end(), {{0, -25}, {8.6f, -23.5f}});
        for (Vector2 v : throws)
            for (float h = 0.5f; h <= 12.6f; h += hstep) {
                Landing l = Land(bike, v, h);
                sunk += l.sink >= 0.1f;
                stuck += l.stuck;
                ++n;
                if (l.sink >= 0.1f || l.stuck)
                    std::printf("  (%.1f, %.1f) from %.1f: sink %.3f%s\n", v.x, v.y, h, l.sink,
                                l.stuck ? " STUCK" : "");
            }
        std::printf("%d of %d sink 0.1 or more, %d stuck\n", sunk, n, stuck);
        return 0;
    }
    if (what == "edges") {
        // Tuning aid: flights that come down short of a landing, at its front edge.
        int bike = argc > 2 ? std::atoi(argv[2]) : 1;
        int stuck = 0, n = 0;
        for (auto [H, G] : {std::pair{1.6f, 6.0f}, std::pair{1.8f, 7.0f}}) {
            std::printf("  jump %.1f high, gap %.1f:", H, G);
            for (float v = 8.0f; v <= 12.01f; v += 0.2f) {
                const char* end = ShortFlight(bike, H, G, v);
                std::printf(" %.2f %s", v, end);
                stuck += end[0] == 'S';
                ++n;
            }
            std::printf("\n");
        }
        std::printf("%d of %d stuck at the edge\n", stuck, n);
        return 0;
    }
    if (what == "hops") {
        // Tuning aid: the jump button's hop on the flat from a range of riding speeds.
        int bike = argc > 2 ? std::atoi(argv[2]) : 1;
        for (float speed : {0.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f}) {
            Hop h = JumpOnFlat(bike, speed, false);
            std::printf(
                "  %4.1f m/s: wheels clear %.2f, %.2f s off, worst pitch %5.1f, lands at %+5.1f deg%s\n",
                speed, h.clearance, h.air, h.worstPitch, h.landingPitch, h.crashed ? " (crashed)" : "");
        }
        return 0;
    }
    int only = argc > 2 ? std::atoi(argv[2]) : 0;
    for (int bike = 1; bike <= 3; ++bike) {
        if (only && bike != only) continue;
        if (what == "all" || what == "air") PrintAir(bike);
        if (what == "all" || what == "ground") PrintGround(bike);
    }
    std::printf("! marks a figure outside its goal (see the head of bench/ride_feel.cpp)\n");
    return 0;
}
