// One physics step of the fixture bike (tests/fixtures/physics/bike.json: five bodies, a
// rider of ten, nineteen joints) riding over a level of N static pieces, through the
// engine's physics layer and, in the same run, as the same world stepped by Bullet alone:
// every body, shape, joint frame, limit, spring and collision rule is copied from the
// engine's world into a plain btDiscreteDynamicsWorld, and both are driven alike.
//
// Prints medians in microseconds: engine, raw, their ratio, at 50, 200, 1,000 and 5,000
// pieces of 2 m (one ground mesh), the same with every piece a separate box, a ray cast (the
// bike's 0.4 m ground probe), and a ride over ramps at several step lengths and solver
// iteration counts (how far the wheel hinges and the rider's joints drift).
// Usage: bench_physics_step [STEPS]   (steps measured per case, default 1000)
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace sl;
using Clock = std::chrono::steady_clock;

namespace {

// The step both worlds use. RawWorld::Step reads it directly, so a ride compared with the raw
// world must be stepped with the same value.
constexpr float kStep = 0.01f;
constexpr float kPiece = 2.0f;  // metres of ground per piece

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Us(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// Gentle rolling ground: the bike rides it at cruising speed without crashing.
std::vector<Vector2> RollingGround(int pieces) {
    // N pieces need N + 1 points. The first nine lie at height 0, from x = -10 to x = 6, so the
    // bike placed at x = 0 starts on flat ground; after that the height swings by up to 0.4 m.
    // Point 14, for example, is at x = 18 with height 0.4 * sin(1.5), about 0.4.
    std::vector<Vector2> pts;
    for (int i = 0; i <= pieces; ++i) {
        float x = -10 + float(i) * kPiece;
        pts.push_back({x, i < 8 ? 0.0f : 0.4f * std::sin(float(i - 8) * 0.25f)});
    }
    return pts;
}

// The engine side: a fresh engine, the fixture bike and N pieces of ground.
struct EngineRide {
    std::unique_ptr<Engine> engine;
    PhysicsSystem* physics = nullptr;
    GameObject* bike = nullptr;
    Rigidbody* frame = nullptr;
    Rigidbody* rear = nullptr;

    EngineRide() = default;
    EngineRide(int pieces, bool separateBoxes) {
        EngineOptions o;
        o.frameTime = kStep;
        engine = std::make_unique<Engine>(o);
        physics = static_cast<PhysicsSystem*>(engine->AddSystem(std::make_unique<PhysicsSystem>()));
        if (!engine->scenes().LoadNow(std::string(SL_SOURCE_DIR) + "/tests/fixtures/physics/bike.json"))
            std::exit(1);
        bike = GameObject::Find("Bike");
        bike->transform()->set_position({0, 0.8f, 0});
        frame = bike->transform()->Find("Frame")->gameObject()->GetComponent<Rigidbody>();
        rear = bike->transform()->Find("RearWheel")->gameObject()->GetComponent<Rigidbody>();
        std::vector<Vector2> pts = RollingGround(pieces);
        if (!separateBoxes) {
            GameObject* g = GameObject::Create("Ground");
            g->AddComponent<GroundCollider>()->set_points(pts);
        } else {
            for (int i = 0; i < pieces; ++i) {
                Vector2 a = pts[size_t(i)], b = pts[size_t(i) + 1];
                GameObject* p = GameObject::Create("Piece");
                // The centre sits half the 0.5 m thickness below the midpoint, which puts the top
                // face on the line between the points, or very nearly so on a slope. The flat
                // piece from x = -10 to -8 gets its centre at (-9, -0.25) and its top at height 0.
                p->transform()->set_position({(a.x + b.x) / 2, (a.y + b.y) / 2 - 0.25f, 0});
                p->transform()->set_eulerAngles({0, 0, std::atan2(b.y - a.y, b.x - a.x) * kRad2Deg});
                // 2 % longer than a piece (2.04 m), so neighbours overlap a little at the seams
                // even on slopes: the steepest piece rises about 0.1 m and measures about 2.003 m.
                p->AddComponent<BoxCollider>()->set_size({kPiece * 1.02f, 0.5f, 4});
            }
        }
        Physics::IgnoreLayerCollision(8, 9);  // bike and rider, as the game's bike sets them
        Physics::IgnoreLayerCollision(8, 8);
        physics->FixedStep(kStep);  // everything joins the world
    }
};

// What the rider does in both worlds: throttle up to a cruising speed, lean against tilt.
struct Controls {
    bool throttle, back, forward;
};
// Lean corrections start beyond 10 degrees either way and exclude each other: a tilt of -15 sets
// back, 15 sets forward, 5 sets neither. Both worlds decide here, so their riders follow the same
// rule.
Controls Decide(float speed, float tiltDegrees, float cruise) {
    return {speed < cruise, tiltDegrees<-10, tiltDegrees> 10};
}
// Bullet's first ZYX angle is the turn about the z axis, the one the bike pitches around. It lies
// between -180 and 180 degrees after conversion.
float Tilt(const btQuaternion& q) {
    btScalar yaw, pitch, roll;
    btMatrix3x3(q).getEulerZYX(yaw, pitch, roll);
    return float(yaw) * kRad2Deg;
}

// Must run before the step it is meant for. At dt = 0.01 the throttle gives the rear wheel an
// impulse of -0.6 about z, which rolls it towards +x, and the lean torques are 200 and -400.
// RawWorld::Drive repeats these numbers, so a change here belongs there too.
void DriveEngine(EngineRide& r, float cruise, float dt) {
    Controls c = Decide(r.frame->velocity().x, Tilt(physics::ToBt(r.frame->rotation())), cruise);
    if (c.throttle) r.rear->AddTorque({0, 0, -60 * dt}, ForceMode::Impulse);
    if (c.back) r.frame->AddTorque({0, 0, dt * 20000});
    if (c.forward) r.frame->AddTorque({0, 0, -dt * 40000});
}

// The raw side: the engine world's objects copied into a plain Bullet world.
struct RawWorld {
    // The order of these members matters: the world is built from pointers to the first four, so
    // they must be constructed before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // These vectors own the objects while the Bullet world holds bare pointers to them. The
    // collision shapes are not copied but shared with the engine's world, so the EngineRide must
    // outlive this object.
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<std::pair<btRigidBody*, float>> capped;  // spin caps, applied before each step
    btRigidBody* frame = nullptr;
    btRigidBody* rear = nullptr;

    // The vectors are destroyed before the world, so everything is taken out of it first.
    // Constraints go first because removing one still touches its two bodies.
    ~RawWorld() {
        for (auto& c : constraints) world.removeConstraint(c.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        for (auto& s : statics) world.removeCollisionObject(s.get());
    }

    // Copies the state the source has at this moment, which is why EngineRide's constructor ends
    // with a step: bodies and joints must be in its Bullet world already.
    explicit RawWorld(EngineRide& ride) {
        btDiscreteDynamicsWorld* src = ride.physics->bulletWorld();
        world.setGravity(src->getGravity());
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo() = src->getSolverInfo();
        // The engine's layer matrix as collision groups; one extra bit keeps statics apart.
        const int kStatic = 1 << 30;
        // Layers 0 to 29 take the bit of their own number and bit 30 stands for static objects,
        // which follow layer 0's rule. With 8-8 and 8-9 ignored, the mask of layer 8 lacks bits 8
        // and 9 and keeps the others that the matrix allows.
        auto maskFor = [&](int layer) {
            int m = 0;
            for (int l = 0; l < 30; ++l)
                if (!Physics::GetIgnoreLayerCollision(layer, l)) m |= 1 << l;
            if (!Physics::GetIgnoreLayerCollision(layer, 0)) m |= kStatic;
            return m;
        };
        std::unordered_map<const btRigidBody*, btRigidBody*> map;
        btCollisionObjectArray& objs = src->getCollisionObjectArray();
        for (int i = 0; i < objs.size(); ++i) {
            btCollisionObject* o = objs[i];
            auto* info = static_cast<physics::ObjectInfo*>(o->getUserPointer());
            int layer = info ? info->layer : 0;
            if (const btRigidBody* b = btRigidBody::upcast(o)) {
                // Bullet stores the inverse, and 0 means a body that forces cannot move: 0.25
                // becomes mass 4, and 0 stays 0 instead of being divided by.
                btScalar mass = b->getInvMass() > 0 ? 1 / b->getInvMass() : 0;
                btRigidBody::btRigidBodyConstructionInfo ci(
                    mass, nullptr, const_cast<btCollisionShape*>(b->getCollisionShape()),
                    b->getLocalInertia());
                auto c = std::make_unique<btRigidBody>(ci);
                c->setWorldTransform(b->getWorldTransform());
                c->setInterpolationWorldTransform(b->getWorldTransform());
                c->setLinearVelocity(b->getLinearVelocity());
                c->setAngularVelocity(b->getAngularVelocity());
                c->setDamping(b->getLinearDamping(), b->getAngularDamping());
                c->setLinearFactor(b->getLinearFactor());
                c->setAngularFactor(b->getAngularFactor());
                c->setFriction(b->getFriction());
                c->setRestitution(b->getRestitution());
                c->setSleepingThresholds(b->getLinearSleepingThreshold(), b->getAngularSleepingThreshold());
                c->setFlags(0);  // world gravity, no gyroscopic terms: as the engine's bodies
                c->setCollisionFlags(b->getCollisionFlags());
                world.addRigidBody(c.get(), 1 << layer, maskFor(layer));
                // Must follow addRigidBody, which overwrites the gravity of a moving body with the
                // world's.
                c->setGravity(b->getGravity());
                map[b] = c.get();
                bodies.push_back(std::move(c));
            } else {
                auto c = std::make_unique<btCollisionObject>();
                c->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
                c->setWorldTransform(o->getWorldTransform());
                c->setCollisionFlags(o->getCollisionFlags());  // keeps the ground's edge fix
                c->setFriction(o->getFriction());
                c->setRestitution(o->getRestitution());
                // A new Bullet object starts active, and active objects have their bounding boxes
                // refreshed every step, so the copied state decides what the level costs here.
                c->forceActivationState(o->getActivationState());
                // Statics carry only bit 30 and leave it out of their mask, so the broadphase
                // never pairs two of them.
                world.addCollisionObject(c.get(), kStatic, maskFor(layer) & ~kStatic);
                statics.push_back(std::move(c));
            }
        }
        // The lookup inserts a null pointer for an unknown body and Drive doesn't test for it, so
        // every Rigidbody of the bike must be in the source world by now.
        for (Rigidbody* rb : ride.bike->GetComponentsInChildren<Rigidbody>())
            capped.push_back({map[rb->bulletBody()], rb->maxAngularVelocity()});
        frame = map[ride.frame->bulletBody()];
        rear = map[ride.rear->bulletBody()];
        // A joint end that is not among the copied bodies is tied to Bullet's shared fixed body,
        // which stands for the world.
        auto other = [&](const btRigidBody& b) -> btRigidBody& {
            auto it = map.find(&b);
            return it == map.end() ? btTypedConstraint::getFixedBody() : *it->second;
        };
        for (int i = 0; i < src->getNumConstraints(); ++i) {
            btTypedConstraint* t = src->getConstraint(i);
            std::unique_ptr<btTypedConstraint> c;
            if (t->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
                auto* h = static_cast<btHingeConstraint*>(t);
                auto n =
                    std::make_unique<btHingeConstraint>(other(h->getRigidBodyA()), other(h->getRigidBodyB()),
                                                        h->getFrameOffsetA(), h->getFrameOffsetB(), false);
                // A lower limit above the upper one, as in (1, -1), makes a Bullet hinge turn
                // freely.
                if (h->hasLimit())
                    n->setLimit(h->getLowerLimit(), h->getUpperLimit(), h->getLimitSoftness(),
                                h->getLimitBiasFactor(), h->getLimitRelaxationFactor());
                else
                    n->setLimit(1, -1);
                c = std::move(n);
            } else if (t->getConstraintType() == D6_SPRING_2_CONSTRAINT_TYPE) {
                auto* d = static_cast<btGeneric6DofSpring2Constraint*>(t);
                auto n = std::make_unique<btGeneric6DofSpring2Constraint>(
                    other(d->getRigidBodyA()), other(d->getRigidBodyB()), d->getFrameOffsetA(),
                    d->getFrameOffsetB(), d->getRotationOrder());
                *n->getTranslationalLimitMotor() = *d->getTranslationalLimitMotor();
                for (int k = 0; k < 3; ++k) *n->getRotationalLimitMotor(k) = *d->getRotationalLimitMotor(k);
                c = std::move(n);
            } else {
                continue;
            }
            c->setBreakingImpulseThreshold(t->getBreakingImpulseThreshold());
            c->setOverrideNumSolverIterations(t->getOverrideNumSolverIterations());
            // The flag stops the two joined bodies from colliding with each other.
            world.addConstraint(c.get(), true);
            constraints.push_back(std::move(c));
        }
    }

    void Drive(float cruise, float dt) {
        Controls c =
            Decide(frame->getLinearVelocity().x(), Tilt(frame->getWorldTransform().getRotation()), cruise);
        if (c.throttle) {
            rear->applyTorqueImpulse(btVector3(0, 0, -60 * dt));
            // Bullet does not wake a sleeping body when an impulse is applied, so this has to.
            rear->activate();
        }
        btVector3 torque(0, 0, c.back ? dt * 20000 : c.forward ? -dt * 40000 : 0);
        if (c.back || c.forward) {
            frame->applyTorque(torque * frame->getAngularFactor());
            frame->activate();
        }
        // Scales the spin down to the cap and keeps its axis: a spin of 100 with a cap of 50 is
        // halved. A resting body never reaches the division, because 0 is not greater than the
        // squared cap.
        for (auto& [b, cap] : capped) {
            btVector3 w = b->getAngularVelocity();
            if (w.length2() > cap * cap) b->setAngularVelocity(w * (cap / w.length()));
        }
    }
    // With 0 substeps Bullet advances by exactly the time passed in, one step per call, without
    // saving up time or interpolating.
    void Step() { world.stepSimulation(kStep, 0, kStep); }
};

struct Timing {
    double engine, raw, frameX, rawFrameX;
};

// Rides both worlds for 100 unrecorded steps (1 s) and then the measured ones. The final frame
// positions are returned as well, so the table shows whether the two rides stayed comparable.
Timing TimeRide(int pieces, bool boxes, int steps) {
    EngineRide ride(pieces, boxes);
    RawWorld raw(ride);
    std::vector<double> te, tr;
    const int warm = 100;
    const float cruise = 8;
    for (int i = 0; i < warm + steps; ++i) {
        // Taken in turns, so neither side always runs on the other's cache.
        double e = 0, r = 0;
        for (int side = 0; side < 2; ++side) {
            // Even i runs the engine first, odd i the raw world; each side still steps once per i.
            // The controls are applied before the clock starts.
            if ((side == 0) == (i % 2 == 0)) {
                DriveEngine(ride, cruise, kStep);
                auto a = Clock::now();
                ride.physics->FixedStep(kStep);
                e = Us(a, Clock::now());
            } else {
                raw.Drive(cruise, kStep);
                auto a = Clock::now();
                raw.Step();
                r = Us(a, Clock::now());
            }
        }
        if (i >= warm) {
            te.push_back(e);
            tr.push_back(r);
        }
    }
    return {Median(te), Median(tr), ride.frame->position().x,
            float(raw.frame->getWorldTransform().getOrigin().x())};
}

void RayCasts() {
    EngineRide ride(200, false);
    RawWorld raw(ride);
    for (int i = 0; i < 100; ++i) {
        DriveEngine(ride, 8, kStep);
        ride.physics->FixedStep(kStep);
    }
    Vector3 from = ride.rear->position();
    Vector3 down = ride.frame->rotation() * Vector3::down();
    RaycastHit hit;
    std::vector<double> te, tr;
    int hits = 0;
    // One cast is too short to time well on its own, so each sample is the mean of 100, and the
    // median is taken over 300 such samples.
    const int batch = 100;
    // Bullet wants an end point rather than a direction and a length, so the ray ends 0.4 m along
    // the frame's own down.
    btVector3 f = physics::ToBt(from), t = f + physics::ToBt(down) * 0.4f;
    for (int s = 0; s < 300; ++s) {
        auto a = Clock::now();
        for (int k = 0; k < batch; ++k) hits += Physics::Raycast(from, down, hit, 0.4f) ? 1 : 0;
        auto b = Clock::now();
        for (int k = 0; k < batch; ++k) {
            btCollisionWorld::ClosestRayResultCallback cb(f, t);
            raw.world.rayTest(f, t, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
        auto c = Clock::now();
        te.push_back(Us(a, b) / batch);
        tr.push_back(Us(b, c) / batch);
    }
    std::printf(
        "\nray cast, the 0.4 m ground probe from the rear wheel (%s): engine %.2f us, raw Bullet %.2f us\n",
        hits ? "hits the ground" : "misses", Median(te), Median(tr));
}

// The ramps of the ride tests, at full throttle with a levelling rider.
void RideQuality() {
    std::printf(
        "\nride over ramps, 20 s at full throttle: step, solver iterations -> worst wheel-hinge gap, worst "
        "rider-joint gap, distance, cost per simulated second\n");
    struct Setting {
        float dt;
        int iterations;
    };
    for (Setting s : {Setting{0.01f, 10}, Setting{0.01f, 20}, Setting{0.02f, 5}, Setting{0.02f, 10},
                      Setting{0.02f, 20}, Setting{1 / 60.0f, 10}}) {
        EngineOptions o;
        o.frameTime = s.dt;
        o.fixedStep = s.dt;
        Engine engine(o);
        auto* physics = static_cast<PhysicsSystem*>(engine.AddSystem(std::make_unique<PhysicsSystem>()));
        physics->set_solverIterations(s.iterations);
        engine.scenes().LoadNow(std::string(SL_SOURCE_DIR) + "/tests/fixtures/physics/bike.json");
        GameObject* g = GameObject::Create("Ground");
        // The ground includes a climb to 2.5 m followed by a drop within half a metre at x = 22,
        // and ends in a flat run to x = 400.
        g->AddComponent<GroundCollider>()->set_points({{-20, 0},
                                                       {10, 0},
                                                       {20, 2.5f},
                                                       {22, 2.5f},
                                                       {22.5f, 0},
                                                       {40, 0},
                                                       {45, 1},
                                                       {50, 0},
                                                       {60, 0},
                                                       {68, 2},
                                                       {70, 2},
                                                       {71, 0},
                                                       {400, 0}});
        Physics::IgnoreLayerCollision(8, 9);
        Physics::IgnoreLayerCollision(8, 8);
        EngineRide r;  // borrow the driving helpers
        r.bike = GameObject::Find("Bike");
        r.frame = r.bike->transform()->Find("Frame")->gameObject()->GetComponent<Rigidbody>();
        r.rear = r.bike->transform()->Find("RearWheel")->gameObject()->GetComponent<Rigidbody>();
        float wheel = 0, rider = 0;
        bool finite = true;
        // Rounded, since 20 / dt may land just below a whole number: 2,000 steps at 0.01 and 1,200
        // at 1/60.
        int steps = int(std::lround(20 / s.dt));
        auto a = Clock::now();
        for (int i = 0; i < steps; ++i) {
            // No ride reaches 1,000 m/s, so the throttle stays on.
            DriveEngine(r, 1000, s.dt);
            physics->FixedStep(s.dt);
            // A hinge holds its two anchors at the same point, so the distance between them in
            // world space is the solver's error. Each hinge on the bike must have a connected
            // body, which is used untested.
            for (HingeJoint* j : r.bike->GetComponentsInChildren<HingeJoint>()) {
                float d =
                    Vector3::Distance(j->transform()->TransformPoint(j->anchor()),
                                      j->connectedBody()->transform()->TransformPoint(j->connectedAnchor()));
                float& worst = j->gameObject()->name().find("Wheel") != std::string::npos ? wheel : rider;
                worst = std::max(worst, d);
            }
            // Once false it stays false. It is kept apart because std::max ignores a NaN distance
            // here, so the worst gaps alone would not show a broken ride.
            finite = finite && r.frame->position().IsFinite();
        }
        // Divides by the 20 simulated seconds; the time includes the controls and the joint
        // checks, not just the physics steps.
        double us = Us(a, Clock::now()) / 20;
        std::printf("  1/%-3.0f s, %2d iterations -> wheels %5.1f cm, rider %5.1f cm, %6.1f m%s, %6.0f us\n",
                    1 / s.dt, s.iterations, wheel * 100, rider * 100, r.frame->position().x,
                    finite ? "" : " (NaN)", us);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int steps = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1000;
    Log::SetEcho(false);
    std::printf(
        "physics_step: one %.0f ms step of the fixture bike (5 bodies, a rider of 10, 19 joints) riding at "
        "8 m/s over N pieces of 2 m, median of %d steps\n",
        kStep * 1000, steps);
    std::printf("%7s %11s %9s %11s   (frame at x, engine / raw)\n", "pieces", "engine us", "raw us",
                "engine/raw");
    // Kept from the runs on 50 and 5,000 pieces for the scaling figures: 60 us against 50 us would
    // print 1.20 times.
    double first = 0, firstRaw = 0, last = 0, lastRaw = 0;
    for (int n : {50, 200, 1000, 5000}) {
        Timing t = TimeRide(n, false, steps);
        std::printf("%7d %11.1f %9.1f %11.3f   (%.1f m / %.1f m)\n", n, t.engine, t.raw, t.engine / t.raw,
                    t.frameX, t.rawFrameX);
        if (n == 200)
            std::printf(
                "ROW\tphysics step of the bike on 200 pieces, engine vs raw Bullet (us)\t%.1f\t%.1f\t<= "
                "1.15\n",
                t.engine, t.raw);
        if (n == 50) first = t.engine, firstRaw = t.raw;
        if (n == 5000) last = t.engine, lastRaw = t.raw;
    }
    std::printf("cost at 5,000 pieces against 50: engine %.2f times, raw %.2f times (one ground mesh)\n",
                last / first, lastRaw / firstRaw);
    std::printf("ROW\tphysics step at 5,000 pieces vs 50 (us)\t%.1f\t%.1f\t<= 1.3\n", last, first);
    std::printf("\nthe same level with every piece a separate static box:\n");
    for (int n : {50, 5000}) {
        Timing t = TimeRide(n, true, steps);
        std::printf("%7d %11.1f %9.1f %11.3f\n", n, t.engine, t.raw, t.engine / t.raw);
    }
    RayCasts();
    RideQuality();
    return 0;
}
