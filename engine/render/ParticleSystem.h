#pragma once
// A CPU particle system: emission over time, over distance and in bursts from a simple shape, gravity,
// local or world simulation space, a fixed pool of particles. It is simulated once per frame by the
// RenderSystem (after LateUpdate) from the engine clock, so a headless run has the same particles as the
// window; the window draws them as camera-facing quads with `material`.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Material;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Cone, Sphere, Box };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

// A value picked uniformly in [min, max] for each new particle (a constant when both are equal).
struct MinMaxFloat {
  float min = 0, max = 0;
  MinMaxFloat(float constant = 0) : min(constant), max(constant) {}
  MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;  // in the simulation space, units per second
  Color startColor;
  float startSize = 1;
  float startLifetime = 1;
  float remainingLifetime = 1;
  float age() const { return startLifetime - remainingLifetime; }
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle of the system
  int minCount = 1;
  int maxCount = 1;
};

class ParticleSystem : public Behaviour {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  // Main settings.
  float duration = 5.0f;
  bool loop = true;
  bool playOnAwake = true;  // plays each time the system becomes enabled
  MinMaxFloat startLifetime{5.0f};
  MinMaxFloat startSpeed{5.0f};
  MinMaxFloat startSize{1.0f};
  Color startColor = Color::white();
  float gravityModifier = 0.0f;  // times (0, -9.81, 0)
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  float simulationSpeed = 1.0f;
  bool useUnscaledTime = false;
  // Emission.
  float rateOverTime = 10.0f;     // particles per second while emitting
  float rateOverDistance = 0.0f;  // particles per unit the system moves while emitting
  std::vector<ParticleBurst> bursts;
  // Shape: particles start on or in it (local space of the system) and move away.
  struct Shape {
    bool enabled = true;
    ParticleSystemShapeType type = ParticleSystemShapeType::Cone;
    float angle = 25.0f;   // cone: spread of the directions around +z, degrees
    float radius = 1.0f;   // cone base and sphere
    Vector3 boxSize{1, 1, 1};
  } shape;
  // Colour and size multipliers from birth to death (linear), when enabled.
  bool colorOverLifetime = false;
  Color colorOverLifetimeStart = Color::white();
  Color colorOverLifetimeEnd = Color::white();
  bool sizeOverLifetime = false;
  float sizeOverLifetimeStart = 1.0f;
  float sizeOverLifetimeEnd = 1.0f;
  // What the window draws the particles with.
  std::shared_ptr<Material> material;
  // Drawn this many units nearer the camera along each particle's line of sight (same place and size on
  // the screen, only the depth moves): puffs near the ground are not cut by it. 0 draws them where they are.
  float cameraLift = 0.0f;

  // The pool: at most this many particles live at once (the storage is reserved when it is set).
  int maxParticles() const { return m_maxParticles; }
  void SetMaxParticles(int count);
  // Seed of the system's own random sequence (the same seed and inputs give the same particles).
  void SetRandomSeed(uint32_t seed);

  void Play();
  void Pause();
  void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear();
  // Emits count particles now, whatever the play state.
  void Emit(int count);
  // Advances the system by dt seconds (the RenderSystem calls it each frame).
  void Simulate(float dt);

  bool isPlaying() const { return m_state == State::Playing; }
  bool isPaused() const { return m_state == State::Paused; }
  bool isStopped() const { return m_state == State::Stopped; }
  bool isEmitting() const { return m_state == State::Playing && m_emitting; }
  // Emitting or still showing particles.
  bool IsAlive() const { return isEmitting() || !m_particles.empty(); }
  int particleCount() const { return static_cast<int>(m_particles.size()); }
  // Seconds into the current cycle.
  float time() const { return m_time; }

  std::span<const Particle> particles() const { return m_particles; }
  Vector3 WorldPosition(const Particle& p) const;
  Color CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  void OnDestroyInternal() override;

 private:
  enum class State { Stopped, Playing, Paused };
  float Random01();
  float Pick(const MinMaxFloat& v) { return v.min == v.max ? v.min : v.min + (v.max - v.min) * Random01(); }
  void EmitOne();
  // Particles of the bursts due in (from, to] (or [from, to] with includeFrom).
  int BurstCount(float from, float to, bool includeFrom);

  State m_state = State::Stopped;
  bool m_emitting = false;
  float m_time = 0.0f;
  bool m_cycleStart = true;  // bursts at time 0 are still due
  float m_pendingTime = 0.0f;      // fractional particles owed by the rate over time
  float m_pendingDistance = 0.0f;  // and by the rate over distance
  Vector3 m_lastPosition;
  bool m_hasLastPosition = false;
  int m_maxParticles = 1000;
  uint32_t m_random;
  std::vector<Particle> m_particles;
};

}  // namespace ovalon
