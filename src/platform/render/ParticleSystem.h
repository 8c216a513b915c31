#pragma once
// Particle effects: dust, nitro flame, explosions, coin smoke, fireworks, confetti. Particles
// are emitted at a rate and in bursts from a cone (along the object's +z), a sphere, a box
// or a point, live a random time, fall with gravity, slow with drag, and fade and grow or
// shrink towards their end colour and size. `playOnAwake` starts the effect each time its
// object is switched on; switching it off clears it. Once a stopped effect's last particle
// has gone, `stopAction` can switch its object off or destroy it. The simulation runs
// headless as well (so effects end and clean up the same way), on its own random source.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"
#include "platform/ui/EnumCodec.h"
#include "platform/ui/Sprite.h"

namespace sl {

enum class ParticleShape { Cone, Sphere, Box, Point };
enum class SimulationSpace { Local, World };
enum class StopAction { None, Disable, Destroy };
inline constexpr std::pair<ParticleShape, const char*> kParticleShapeNames[] = {
    {ParticleShape::Cone, "Cone"},
    {ParticleShape::Sphere, "Sphere"},
    {ParticleShape::Box, "Box"},
    {ParticleShape::Point, "Point"}};
inline constexpr std::pair<SimulationSpace, const char*> kSimulationSpaceNames[] = {
    {SimulationSpace::Local, "Local"}, {SimulationSpace::World, "World"}};
inline constexpr std::pair<StopAction, const char*> kStopActionNames[] = {
    {StopAction::None, "None"}, {StopAction::Disable, "Disable"}, {StopAction::Destroy, "Destroy"}};
template <>
struct FieldCodec<ParticleShape>
    : NamedEnumCodec<ParticleShape, kParticleShapeNames, std::size(kParticleShapeNames)> {};
template <>
struct FieldCodec<SimulationSpace>
    : NamedEnumCodec<SimulationSpace, kSimulationSpaceNames, std::size(kSimulationSpaceNames)> {};
template <>
struct FieldCodec<StopAction> : NamedEnumCodec<StopAction, kStopActionNames, std::size(kStopActionNames)> {};

struct Burst {
    float time = 0;
    int count = 10;
};
template <>
struct FieldCodec<Burst> {
    static bool Read(const Value& v, Burst& out, LoadContext& ctx, std::string& err);
    static Value Write(const Burst& b, const SaveContext&);
};

struct Particle {
    Vector3 position, velocity;
    float age = 0, lifetime = 1, size = 1, rotation = 0, spin = 0;
    Color color;
};

class ParticleSystem : public Behaviour {
  public:
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    Vector2 startLifetime{1, 1};  // min, max seconds
    Vector2 startSpeed{5, 5};
    Vector2 startSize{0.5f, 0.5f};
    Vector2 startRotation{0, 0};  // degrees
    Vector2 spin{0, 0};           // degrees per second
    Color startColor = Color::white();
    std::vector<Color> startColors;  // if any, each particle takes one of them
    Color endColor{1, 1, 1, 0};      // multiplies the start colour at the end of a life
    float endSize = 1;               // multiplies the start size at the end of a life
    float gravityModifier = 0;
    float drag = 0;  // fraction of speed lost per second
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25;     // cone half-angle, degrees
    float radius = 0.1f;  // cone base and sphere
    Vector3 boxSize{1, 1, 1};
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::World;
    StopAction stopAction = StopAction::None;
    Sprite texture;         // none: a soft round spot; "#white": solid squares
    bool additive = false;  // glows (flames, sparks) instead of covering
    int seed = 0;           // 0: from the object's id

    void Play();
    void Stop();  // stops emitting; the particles alive live out their lives
    void Clear();
    void Pause();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Simulate(float dt);
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<ParticleSystem>& t);
    static const std::vector<ParticleSystem*>& All();

  private:
    float Rand();  // 0..1
    float Range(Vector2 r) { return r.x + (r.y - r.x) * Rand(); }
    void EmitOne();
    bool playing_ = false, emitting_ = false, paused_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    uint64_t rng_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace sl
