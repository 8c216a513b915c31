/*
 * Runs particle effects: a clock turns a rate and timed bursts into new particles, and each step
 * moves, ages and removes those alive. Play starts the clock, and LateUpdate advances it by
 * passing the frame's time to Simulate. Both spawn through Emit, which holds the maxParticles cap.
 * Random values come from Rand, whose state lives in the object, so a seeded effect repeats only
 * while the order of draws stays the same.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace sl {

namespace {
std::vector<ParticleSystem*>& List() {
    static std::vector<ParticleSystem*> v;
    return v;
}
constexpr Vector3 kGravity{0, -9.81f, 0};
}  // namespace

bool FieldCodec<Burst>::Read(const Value& v, Burst& out, LoadContext& ctx, std::string& err) {
    const Value* t = v.find("time");
    const Value* c = v.find("count");
    if (!v.isObject() || !t || !c) return err = "a burst is {\"time\": seconds, \"count\": particles}", false;
    return FieldCodec<float>::Read(*t, out.time, ctx, err) && FieldCodec<int>::Read(*c, out.count, ctx, err);
}

Value FieldCodec<Burst>::Write(const Burst& b, const SaveContext&) {
    Value v = Value::MakeObject();
    v["time"] = b.time;
    v["count"] = b.count;
    return v;
}

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return List();
}

float ParticleSystem::Rand() {
    // splitmix64: the game's own random source stays untouched by effects.
    uint64_t z = (rng_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 24 bits over 2^24 fit a float exactly, so the result can be 0 but stays below 1.
    return float(z >> 40) / float(1 << 24);
}

void ParticleSystem::Play() {
    // Resuming keeps the clock and the emission debt. Any other call restarts both, and leaves the
    // particles still alive where they are.
    if (paused_ && playing_) {
        paused_ = false;
        return;
    }
    // A set seed replays the same effect on every start; without one each start differs.
    if (seed)
        rng_ = uint64_t(seed);
    else if (rng_ == 0)
        rng_ = GetInstanceID() * 7919 + 1;
    paused_ = false;
    playing_ = emitting_ = true;
    time_ = 0;
    emitDebt_ = 0;
    // A burst at 0 goes out at once.
    if (startDelay <= 0)
        for (auto& b : bursts)
            if (b.time <= 0) Emit(b.count);
}

void ParticleSystem::Stop() {
    // time_ is kept: Simulate goes on moving the remaining particles, and needs a clock above 0 to
    // run the stop action after the last one.
    playing_ = emitting_ = false;
    paused_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}
void ParticleSystem::Pause() {
    paused_ = true;
}

void ParticleSystem::Emit(int count) {
    // Emit works without Play, so it seeds here too; 0 means not seeded yet. Particles above the
    // cap are dropped, not held back for later.
    if (rng_ == 0) rng_ = seed ? uint64_t(seed) : GetInstanceID() * 7919 + 1;
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    Vector3 pos, dir{0, 0, 1};
    switch (shape) {
        case ParticleShape::Cone: {
            // The square root spreads points evenly over the disc; a plain draw would crowd the
            // centre. The same r sets the tilt: with angle 25, the rim leans 25 degrees, r = 0.5
            // about 13, and the centre goes straight along +z.
            float a = Rand() * 2 * kPi, r = std::sqrt(Rand());
            // The clamp stops short of 90 degrees, where the tangent has no finite value.
            float spread = std::tan(std::clamp(angle, 0.0f, 89.0f) * kDeg2Rad);
            pos = {std::cos(a) * r * radius, std::sin(a) * r * radius, 0};
            dir = Vector3(std::cos(a) * r * spread, std::sin(a) * r * spread, 1).normalized();
            break;
        }
        case ParticleShape::Sphere: {
            // An even draw of z gives even cover of the sphere's surface.
            float z = Rand() * 2 - 1, a = Rand() * 2 * kPi, s = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {s * std::cos(a), s * std::sin(a), z};
            // The cube root fills the volume evenly, since volume grows with the cube of the
            // radius.
            pos = dir * (radius * std::cbrt(Rand()));
            break;
        }
        case ParticleShape::Box:
            pos = {(Rand() - 0.5f) * boxSize.x, (Rand() - 0.5f) * boxSize.y, (Rand() - 0.5f) * boxSize.z};
            break;
        case ParticleShape::Point:
            break;
    }
    Particle p;
    float speed = Range(startSpeed);
    // World particles take the object's place and facing once, at birth. Local ones stay in the
    // object's own axes, so Simulate must turn gravity into those axes.
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.lifetime = std::max(0.01f, Range(startLifetime));
    p.size = Range(startSize);
    p.rotation = Range(startRotation);
    p.spin = Range(spin);
    // With three colours a draw of 0.7 gives 2.1, so index 2.
    p.color = startColors.empty()
                  ? startColor
                  : startColors[size_t(Rand() * float(startColors.size())) % startColors.size()];
    particles_.push_back(p);
}

// Emission comes before motion, so a particle born in this step also moves and ages by the whole
// dt.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    if (emitting_) {
        float before = time_ - startDelay;
        time_ += dt;
        float now = time_ - startDelay;
        if (now >= 0) {
            // Only time after the delay counts, and for a one-shot only time before duration. With
            // a delay of 1, a step from 0.9 to 1.1 emits for 0.1 seconds.
            float from = std::max(before, 0.0f);
            float span = looping ? now - from : std::max(0.0f, std::min(now, duration) - from);
            emitDebt_ += rateOverTime * span;
            // Whole particles go out and the fraction carries over: at 10 per second and 60 steps
            // per second, about one step in six emits.
            int n = int(emitDebt_);
            emitDebt_ -= float(n);
            Emit(n);
            for (auto& b : bursts) {
                // A burst at 0 goes out in Play, or here when a start delay ends.
                if (b.time <= 0 && before < 0 && now >= 0) Emit(b.count);
                // Without a positive duration there are no cycles, and the divisions below would
                // be by zero.
                if (duration <= 0) continue;
                // Each cycle of a looping effect bursts again.
                float c0 = looping ? std::floor(from / duration) : 0,
                      c1 = looping ? std::floor(now / duration) : 0;
                // Visits each cycle the step touches. With duration 5 and a burst at 1, a step
                // from 4.9 to 6.1 tries t = 1 and t = 6, and only 6 lies inside it.
                for (float c = c0; c <= c1; ++c) {
                    float t = b.time + c * duration;
                    // The start is left out and the end included, so a burst that falls on the
                    // border of two steps goes out once.
                    if (t > from && t <= now && (looping || t <= duration)) Emit(b.count);
                }
            }
            if (!looping && now >= duration) emitting_ = false;
        }
    }
    Vector3 g = kGravity * gravityModifier;
    if (simulationSpace == SimulationSpace::Local) g = transform()->InverseTransformDirection(g);
    // Without the floor, drag 3 over a 0.5 second step would give -0.5 and throw particles
    // backwards.
    float keep = std::max(0.0f, 1 - drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
    // The clock moves only while emitting, so particles from Emit alone do not set this off.
    // Resetting it to 0 lets the action run once per run.
    if (!playing_ && particles_.empty() && stopAction != StopAction::None && time_ > 0) {
        time_ = 0;
        if (stopAction == StopAction::Disable)
            gameObject()->SetActive(false);
        else
            Object::Destroy(gameObject());
    }
}

void ParticleSystem::LateUpdate() {
    Simulate(Time::deltaTime);
}

void ParticleSystem::OnEnable() {
    List().push_back(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    std::erase(List(), this);
    Stop();
    Clear();
    // With playOnAwake off, a clock left above 0 would set off the stop action on the first step
    // after the object is switched on again.
    time_ = 0;
}

void ParticleSystem::DumpState(Value& out) const {
    out["playing"] = playing_;
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    using P = ParticleSystem;
    t.field("duration", &P::duration)
        .field("looping", &P::looping)
        .field("playOnAwake", &P::playOnAwake)
        .field("startDelay", &P::startDelay)
        .field("startLifetime", &P::startLifetime)
        .field("startSpeed", &P::startSpeed)
        .field("startSize", &P::startSize)
        .field("startRotation", &P::startRotation)
        .field("spin", &P::spin)
        .field("startColor", &P::startColor)
        .field("startColors", &P::startColors)
        .field("endColor", &P::endColor)
        .field("endSize", &P::endSize)
        .field("gravityModifier", &P::gravityModifier)
        .field("drag", &P::drag)
        .field("rateOverTime", &P::rateOverTime)
        .field("bursts", &P::bursts)
        .field("shape", &P::shape)
        .field("angle", &P::angle)
        .field("radius", &P::radius)
        .field("boxSize", &P::boxSize)
        .field("maxParticles", &P::maxParticles)
        .field("simulationSpace", &P::simulationSpace)
        .field("stopAction", &P::stopAction)
        .field("texture", &P::texture)
        .field("additive", &P::additive)
        .field("seed", &P::seed)
        .method("Play", &P::Play)
        .method("Stop", &P::Stop)
        .method("Clear", &P::Clear)
        .method("Emit", &P::Emit);
}

}  // namespace sl
