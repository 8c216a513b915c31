// The ride: how the three bikes feel (time to a speed, top speed, wheelie, the 30-degree
// climb, braking, the nitro boost, a full flip off a kicker, a landing) and what a frame of
// riding costs (the frame update plus its physics steps), and the headless speed of the
// test level ridden by the autopilot as a multiple of real time.
//
//   bench_ride_frame              everything
//   bench_ride_frame figures      the feel of each bike only
//   bench_ride_frame cost         the costs only
// Tuning aids: RIDE_TRACE=1 prints the rides frame by frame and what the rider's trigger
// meets; RIDE_ITERATIONS=n runs the world's solver with n iterations.
#include <algorithm>
#include <chrono>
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
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/script/SceneLoader.h"
#include "ride/Autopilot.h"
#include "ride/BodyTrigger.h"
#include "ride/Motorcycle_Controller.h"

using namespace sl;

namespace {

using Clock = std::chrono::steady_clock;

int g_iterations = 0;  // the world's solver iterations for a tuning run (RIDE_ITERATIONS); 0: the default

struct Ride {
    Motorcycle_Controller* mc = nullptr;
    Rigidbody* frame = nullptr;
    Rigidbody* rear = nullptr;
    Rigidbody* front = nullptr;
    float radius = 0.18f;
};

// Prints what the rider's trigger meets (tuning aid, RIDE_TRACE).
struct TriggerWatch : Behaviour {
    void OnTriggerEnter(Collider* c) override {
        Vector3 p = transform()->position();
        std::printf("  trigger: %s (tag %s) at t %.2f, head at (%.2f, %.2f)\n",
                    c->gameObject()->path().c_str(), c->gameObject()->tag().c_str(), Time::time, p.x, p.y);
    }
};

void ResetStatics() {
    Motorcycle_Controller::crash = false;
    Motorcycle_Controller::crashed = false;
    Motorcycle_Controller::isControllable = true;
    Motorcycle_Controller::score = 0;
    BodyTrigger::finish = false;
    BodyTrigger::Star = 0;
}

GameObject* Ground(const std::vector<Vector2>& points) {
    GameObject* level = GameObject::Find("Level");
    GameObject* g = GameObject::Create("ground", level ? level->transform() : nullptr);
    g->set_tag("Ground");
    g->AddComponent<GroundCollider>()->set_points(points);
    return g;
}

// The rig of the ride fixture, one bike of `prefab` at x = 0 on the ground `points`.
Ride SetUp(Engine& engine, const std::string& prefab, const std::vector<Vector2>& points, float y = 0) {
    ResetStatics();
    if (g_iterations > 0) engine.GetSystem<PhysicsSystem>()->set_solverIterations(g_iterations);
    std::string err;
    if (!engine.scenes().LoadNow(std::string(SL_SOURCE_DIR) + "/tests/fixtures/ride/rig.json", &err))
        std::fprintf(stderr, "rig: %s\n", err.c_str());
    Ground(points);
    GameObject* bike = InstantiatePrefab(prefab);
    bike->transform()->set_position({0, y, 0});
    Ride r;
    r.mc = bike->GetComponent<Motorcycle_Controller>();
    r.mc->mobileButtons = GameObject::Find("Canvas/HUD/controls")->transform();
    r.mc->nosFillImage = GameObject::Find("Canvas/HUD/nos gauge");
    r.frame = r.mc->body.get();
    r.rear = r.mc->rearWheel.get();
    r.front = r.mc->frontWheel.get();
    if (auto* s = r.rear->gameObject()->GetComponent<SphereCollider>()) r.radius = s->radius();
    if (getenv("RIDE_TRACE"))
        bike->transform()->Find("rider/torso/head")->gameObject()->AddComponent<TriggerWatch>();
    engine.StepFrames(2);
    if (getenv("RIDE_TRACE")) {
        float m = 0;
        Vector3 c{};
        for (Rigidbody* rb : bike->GetComponentsInChildren<Rigidbody>()) {
            m += rb->mass();
            c += rb->worldCenterOfMass() * rb->mass();
        }
        c = c / m;
        std::printf("mass %.2f cg (%.3f, %.3f) rear axle (%.3f, %.3f)\n", m, c.x, c.y, r.rear->position().x,
                    r.rear->position().y);
    }
    return r;
}

float Pitch(const Ride& r) {
    return Mathf::DeltaAngle(0, r.mc->FrameAngle());
}

// Largest distance between the two halves of the bike's hinges (the wheel axles, hands, feet).
float WorstHingeGap(const Ride& r, std::string* which = nullptr) {
    float worst = 0;
    for (HingeJoint* j : r.mc->gameObject()->GetComponentsInChildren<HingeJoint>()) {
        if (!j->connectedBody()) continue;
        Vector3 mine = j->transform()->TransformPoint(j->anchor());
        Vector3 theirs = j->connectedBody()->transform()->TransformPoint(j->connectedAnchor());
        float g = Vector3::Distance(mine, theirs);
        if (g > worst && which)
            *which = j->gameObject()->name() + " -> " + j->connectedBody()->gameObject()->name();
        worst = std::max(worst, g);
    }
    return worst;
}

struct Figures {
    float to5 = -1, to8 = -1, top = 0, launch = 0, wheelie = 0;
    bool wheelieHeld = false;
    float climbTop = -1, climbSpeed = 0;
    bool climbed = false;
    float brakeTime = -1, brakeDistance = 0;
    float nitroTop = 0, nitroGain = 0;
    float flipSeconds = -1;
    int pilotFlips = 0;
    bool pilotLanded = false;
    bool flipLanded = false;
    float landingGap = 0, landingSink = 0;
    bool landed = false;
};

void Throttle(Ride& r, bool on) {
    r.mc->isAccBtn = on;
}

// The autopilot as the rider (full throttle), with or without flips.
Autopilot* Pilot(bool flips) {
    auto* a = GameObject::Create("pilot")->AddComponent<Autopilot>();
    a->cruiseSpeed = 100;
    a->doFlips = flips;
    a->quitAfterEnd = -1;
    return a;
}

// What a player does on the ground: lean forward when the front climbs past `limit`.
void Hold(Ride& r, float limit = 25) {
    float p = Pitch(r) + 0.1f * r.frame->angularVelocity().z * kRad2Deg;
    r.mc->isRightBtn = p > limit;
}

Figures Measure(const std::string& prefab) {
    Figures f;
    const float flatEnd = 4000;
    {
        // Acceleration, top speed and the launch wheelie on the flat; then the brake.
        EngineOptions eo;
        Engine engine(eo);
        RegisterGameComponents();
        AddStandardSystems(engine);
        Ride r = SetUp(engine, prefab, {{-50, 0}, {flatEnd, 0}});
        Throttle(r, true);
        for (int i = 0; i < 60 * 8; ++i) {
            if (i > 150) Hold(r);
            engine.Step();
            float t = (i + 1) / 60.0f, v = r.frame->velocity().x;
            if (getenv("RIDE_TRACE") && i % 6 == 0)
                std::printf(
                    "t %.2f x %.2f y %.3f v %.2f pitch %.1f rear w %.1f front w %.1f ground %d air %d\n", t,
                    r.frame->position().x, r.frame->position().y, v, Pitch(r), r.rear->angularVelocity().z,
                    r.front->angularVelocity().z, r.mc->onGround, r.mc->inAir);
            if (f.to5 < 0 && v >= 5) f.to5 = t;
            if (f.to8 < 0 && v >= 8) f.to8 = t;
            if (t < 2.5f) f.launch = std::max(f.launch, Pitch(r));
            f.top = std::max(f.top, v);
        }
        // A wheelie at speed: lean back under throttle until the front is up, then balance it
        // with short leans for two seconds.
        int held = 0;
        for (int i = 0; i < 60 * 3; ++i) {
            float p = Pitch(r), w = r.frame->angularVelocity().z * kRad2Deg;
            float u = 35 - p - 0.2f * w;
            r.mc->isLeftBtn = u > 3;
            r.mc->isRightBtn = u < -3;
            engine.Step();
            f.wheelie = std::max(f.wheelie, Pitch(r));
            if (Pitch(r) > 20 && Pitch(r) < 60) ++held;
        }
        r.mc->isLeftBtn = r.mc->isRightBtn = false;
        f.wheelieHeld = held > 100 && !Motorcycle_Controller::crash;
        for (int i = 0; i < 60; ++i) {
            Hold(r, 5);
            engine.Step();
        }
        r.mc->isRightBtn = false;
        Throttle(r, false);
        r.mc->isBrakeBtn = true;
        float x0 = r.frame->position().x;
        for (int i = 0; i < 60 * 6; ++i) {
            engine.Step();
            if (std::fabs(r.frame->velocity().x) < 0.1f) {
                f.brakeTime = (i + 1) / 60.0f;
                break;
            }
        }
        f.brakeDistance = r.frame->position().x - x0;
        r.mc->isBrakeBtn = false;
        // The nitro from a standstill: top speed while it burns against the plain top speed.
        Throttle(r, true);
        for (int i = 0; i < 60 * 6; ++i) {
            Hold(r);
            engine.Step();
        }
        float before = r.frame->velocity().x;
        r.mc->isNos = true;
        for (int i = 0; i < 60 * 3; ++i) {
            Hold(r);
            engine.Step();
            f.nitroTop = std::max(f.nitroTop, r.frame->velocity().x);
        }
        f.nitroGain = f.nitroTop - before;
    }
    {
        // A 30-degree ramp, 2.5 high, after 12 of run-up, ridden by the autopilot (it leans
        // forward on the slope as a rider does): does the bike ride over its top?
        Engine engine;
        RegisterGameComponents();
        AddStandardSystems(engine);
        float h = 2.5f, run = h / std::tan(30 * kDeg2Rad);
        Ride r = SetUp(engine, prefab, {{-50, 0}, {12, 0}, {12 + run, h}, {flatEnd, h}});
        Pilot(false);
        for (int i = 0; i < 60 * 12; ++i) {
            engine.Step();
            if (f.climbTop < 0 && r.frame->position().x > 12 + run + 1 && r.frame->position().y > h) {
                f.climbTop = (i + 1) / 60.0f;
                f.climbSpeed = r.frame->velocity().x;
            }
            if (Motorcycle_Controller::crash || r.frame->position().x > 12 + run + 6) break;
        }
        f.climbed = f.climbTop > 0 && !Motorcycle_Controller::crash;
    }
    {
        // A kicker (1.2 high, 35 degrees) into a long drop: hold lean back from take-off and
        // time a full turn of the frame (the landing after a turn held that long is lost).
        Engine engine;
        RegisterGameComponents();
        AddStandardSystems(engine);
        float h = 1.2f, run = h / std::tan(35 * kDeg2Rad);
        float lip = 20 + run;
        Ride r = SetUp(engine, prefab,
                       {{-50, 0},
                        {20, 0},
                        {lip, h},
                        {lip + 0.2f, h},
                        {lip + 0.3f, -6},
                        {lip + 9, -6},
                        {lip + 18, -7.5f},
                        {flatEnd, -7.5f}});
        // Lean back held from when the bike is clear of the lip to a full turn of the frame;
        // then the autopilot levels the bike for the landing.
        Autopilot* pilot = Pilot(false);
        pilot->set_enabled(false);
        Throttle(r, true);
        float turned = 0, last = r.mc->FrameAngle(), t0 = -1;
        for (int i = 0; i < 60 * 10; ++i) {
            float x = r.frame->position().x;
            if (t0 < 0 && x > lip + 1.0f && r.mc->inAir) t0 = i / 60.0f;
            bool turning = t0 >= 0 && f.flipSeconds < 0;
            r.mc->isLeftBtn = turning;
            engine.Step();
            float a = r.mc->FrameAngle();
            if (turning) {
                turned += Mathf::DeltaAngle(last, a);
                if (turned >= 360) {
                    f.flipSeconds = (i + 1) / 60.0f - t0;
                    r.mc->isLeftBtn = false;
                    pilot->set_enabled(true);
                }
            }
            last = a;
            if (Motorcycle_Controller::crash) break;
            if (f.flipSeconds > 0 && !r.mc->inAir) {
                engine.StepSeconds(1);
                f.flipLanded = !Motorcycle_Controller::crash;
                break;
            }
        }
    }
    {
        // The same kicker with the autopilot's own flip: it turns the frame once and stops
        // the spin for the landing.
        Engine engine;
        RegisterGameComponents();
        AddStandardSystems(engine);
        float h = 1.2f, run = h / std::tan(35 * kDeg2Rad);
        float lip = 20 + run;
        Ride r = SetUp(engine, prefab,
                       {{-50, 0},
                        {20, 0},
                        {lip, h},
                        {lip + 0.2f, h},
                        {lip + 0.3f, -6},
                        {lip + 9, -6},
                        {lip + 18, -7.5f},
                        {flatEnd, -7.5f}});
        Pilot(true);
        for (int i = 0; i < 60 * 8 && !Motorcycle_Controller::crash; ++i) engine.Step();
        f.pilotFlips = Motorcycle_Controller::bFlip;
        f.pilotLanded = !Motorcycle_Controller::crash;
    }
    {
        // A drop of 2 onto the flat at speed: the hinges must hold and the wheels stay out
        // of the ground.
        Engine engine;
        RegisterGameComponents();
        AddStandardSystems(engine);
        Ride r = SetUp(engine, prefab, {{-50, 2}, {15, 2}, {15.1f, 0}, {flatEnd, 0}}, 2);
        Pilot(false);
        float lowest = 1e9f;
        for (int i = 0; i < 60 * 5; ++i) {
            engine.Step();
            std::string which;
            float g = WorstHingeGap(r, &which);
            if (getenv("RIDE_TRACE") && r.frame->position().x > 14 && g > 0.02)
                std::printf("L x %.2f y %.2f vy %.2f pitch %.1f gap %.3f (%s) rear y %.3f front y %.3f\n",
                            r.frame->position().x, r.frame->position().y, r.frame->velocity().y, Pitch(r), g,
                            which.c_str(), r.rear->position().y, r.front->position().y);
            f.landingGap = std::max(f.landingGap, g);
            if (r.frame->position().x > 16)
                lowest = std::min({lowest, r.rear->position().y, r.front->position().y});
        }
        f.landingSink = r.radius - lowest;
        f.landed = !Motorcycle_Controller::crash && r.frame->position().x > 30;
    }
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PrintFigures() {
    std::printf("%-6s %6s %6s %6s %7s %8s %8s %7s %7s %7s %7s %7s %11s %9s %9s\n", "bike", "0-5 s", "0-8 s",
                "top", "launch", "wheelie", "climb s", "brake s", "brake m", "nitro", "nitro +", "flip s",
                "pilot flip", "hinge gap", "tyre sink");
    for (int i = 1; i <= 3; ++i) {
        std::string prefab = "prefabs/bike" + std::to_string(i) + ".json";
        Figures f = Measure(prefab);
        const char* pilot = f.pilotFlips == 0 ? "none" : f.pilotLanded ? "landed" : "crashed";
        std::printf(
            "bike%-2d %6.2f %6.2f %6.2f %7.1f %6.1f%s %6.2f%s %7.2f %7.2f %7.2f %7.2f %7.2f %11s %9.4f "
            "%7.4f%s\n",
            i, f.to5, f.to8, f.top, f.launch, f.wheelie, f.wheelieHeld ? "  " : " !", f.climbTop,
            f.climbed ? "  " : " !", f.brakeTime, f.brakeDistance, f.nitroTop, f.nitroGain, f.flipSeconds,
            pilot, f.landingGap, f.landingSink, f.landed ? "  " : " !");
    }
    std::printf(
        "speeds in world units a second. launch: most nose-up degrees in the first 2.5 s of throttle alone;\n"
        "wheelie: most nose-up degrees leaning back under throttle (! unless held at 20-60 degrees); climb:\n"
        "seconds from a standstill over the top of a 30-degree ramp 2.5 high (! when it failed); brake: from "
        "top\n"
        "speed to a stop; nitro: top speed while it burns, and the gain over the plain top speed; flip: "
        "seconds\n"
        "for a full turn of the frame off a 35-degree kicker with lean back held; pilot flip: the "
        "autopilot's own\n"
        "flip off that kicker and its landing; hinge gap and tyre sink: worst stretch of a hinge and "
        "deepest\n"
        "wheel in the ground on a drop of 2 at speed (! when it crashed).\n");
}

void PrintCosts() {
    // One frame of riding at 60 frames a second: the frame update plus its physics steps,
    // on the flat at full throttle.
    {
        Engine engine;
        RegisterGameComponents();
        AddStandardSystems(engine);
        Ride r = SetUp(engine, "prefabs/bike1.json", {{-50, 0}, {20000, 0}});
        Throttle(r, true);
        engine.StepSeconds(1);
        std::vector<double> frames;
        for (int i = 0; i < 1200; ++i) {
            auto t0 = Clock::now();
            engine.Step();
            frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        std::printf("one frame of the ride (1/60 s: update + physics steps): %.1f us median\n",
                    Median(frames));
    }
    // The test level ridden to the finish by the autopilot, headless.
    {
        EngineOptions eo;
        Engine engine(eo);
        RegisterGameComponents();
        std::string err;
        Layers::LoadFile(engine.contentDir() + "/layers.json", err);
        AddStandardSystems(engine);
        ResetStatics();
        if (!engine.scenes().LoadNow("testlevel", &err)) {
            std::printf("test level: %s\n", err.c_str());
            return;
        }
        EnableAutopilot();
        auto t0 = Clock::now();
        int frames = 0;
        while (!engine.quitRequested() && frames < 60 * 180) {
            engine.Step();
            ++frames;
            if (getenv("RIDE_TRACE") && frames % 6 == 0)
                if (GameObject* b = GameObject::FindWithTag("OurPlayer")) {
                    auto* mc = b->GetComponent<Motorcycle_Controller>();
                    std::printf("T %.2f x %.2f y %.2f vx %.2f air %d\n", frames / 60.0,
                                mc->body->position().x, mc->body->position().y, mc->body->velocity().x,
                                mc->inAir);
                }
            if (BodyTrigger::finish) break;
        }
        double real = std::chrono::duration<double>(Clock::now() - t0).count();
        double game = frames / 60.0;
        std::printf(
            "test level by the autopilot: %s after %.2f s of game time, %.3f s real: %.0f times real time\n",
            BodyTrigger::finish ? "finished" : "not finished", game, real, game / real);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* it = getenv("RIDE_ITERATIONS")) g_iterations = atoi(it);
    Log::SetEcho(false);
    {
        std::string err;
        Layers::LoadFile(std::string(SL_SOURCE_DIR) + "/content/layers.json", err);
    }
    std::string what = argc > 1 ? argv[1] : "all";
    if (what == "all" || what == "figures") PrintFigures();
    if (what == "all" || what == "cost") PrintCosts();
    return 0;
}
