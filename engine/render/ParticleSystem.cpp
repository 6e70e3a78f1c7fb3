/*
 * Runs a pool of particles from birth to removal. Simulate first ages and moves the live ones,
 * then adds up what time, distance and bursts owe and passes the number to Emit, so new particles
 * first move on the next step. Play, Pause and Stop set the state that Simulate reads; after a
 * stop, particles that were not cleared keep moving until they die. Random draws share one
 * sequence per system, so adding or reordering a draw changes the particles that follow.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace ovalon {

namespace {
constexpr Vector3 kGravity{0.0f, -9.81f, 0.0f};
uint32_t g_nextSeed = 0x9E3779B9u;
}  // namespace

ParticleSystem::ParticleSystem() : m_random(g_nextSeed) {
  g_nextSeed = g_nextSeed * 1664525u + 1013904223u;
  // Zero is a fixed point of the xorshift in Random01: the sequence would stay at 0.
  if (m_random == 0) m_random = 1;
  m_particles.reserve(static_cast<size_t>(m_maxParticles));
}

ParticleSystem::~ParticleSystem() { RenderSystem::instance().Remove(this); }

void ParticleSystem::SetMaxParticles(int count) {
  m_maxParticles = std::max(0, count);
  if (static_cast<int>(m_particles.size()) > m_maxParticles) m_particles.resize(static_cast<size_t>(m_maxParticles));
  m_particles.reserve(static_cast<size_t>(m_maxParticles));
}

void ParticleSystem::SetRandomSeed(uint32_t seed) { m_random = seed ? seed : 1; }

float ParticleSystem::Random01() {
  // xorshift32: the system's own sequence, independent of the game's Random.
  m_random ^= m_random << 13;
  m_random ^= m_random >> 17;
  m_random ^= m_random << 5;
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216
  // and 1 is never reached.
  return static_cast<float>(m_random >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Play() {
  // Only a stopped system starts over; after a pause the clock and the owed fractions carry on.
  if (m_state == State::Stopped) {
    m_time = 0.0f;
    m_pendingTime = 0.0f;
    m_pendingDistance = 0.0f;
    m_hasLastPosition = false;
    m_cycleStart = true;
  }
  m_state = State::Playing;
  m_emitting = true;
}

void ParticleSystem::Pause() {
  if (m_state == State::Playing) m_state = State::Paused;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
  m_state = State::Stopped;
  m_emitting = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() { m_particles.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(m_particles.size()) >= m_maxParticles) return;
  Vector3 pos, dir{0, 0, 1};
  if (shape.enabled) {
    switch (shape.type) {
      case ParticleSystemShapeType::Cone: {
        // The square root spreads starts evenly over the disc; a plain random radius would crowd
        // the centre.
        float r = shape.radius * std::sqrt(Random01()), a = Random01() * 2.0f * Mathf::PI;
        Vector2 disc{std::cos(a), std::sin(a)};
        pos = {disc.x * r, disc.y * r, 0.0f};
        float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
        // Directions lean outward in proportion to the distance from the axis: with radius 1 and
        // angle 45, a start at r = 0.5 gets a slope of 0.5. A zero radius has no such ratio, so a
        // random one stands in.
        float k = shape.radius > 0 ? r / shape.radius : Random01();
        dir = Vector3{disc.x * spread * k, disc.y * spread * k, 1.0f}.normalized();
        break;
      }
      case ParticleSystemShapeType::Sphere: {
        // A uniform direction, then a radius with uniform density inside the ball.
        float z = Random01() * 2.0f - 1.0f, a = Random01() * 2.0f * Mathf::PI, s = std::sqrt(1.0f - z * z);
        dir = {s * std::cos(a), s * std::sin(a), z};
        pos = dir * (shape.radius * std::cbrt(Random01()));
        break;
      }
      case ParticleSystemShapeType::Box:
        pos = {(Random01() - 0.5f) * shape.boxSize.x, (Random01() - 0.5f) * shape.boxSize.y,
               (Random01() - 0.5f) * shape.boxSize.z};
        break;
    }
  }
  Particle p;
  float speed = Pick(startSpeed);
  p.startSize = Pick(startSize);
  // The floor keeps the divisions by startLifetime in CurrentColor and CurrentSize away from zero.
  p.startLifetime = std::max(1e-4f, Pick(startLifetime));
  p.remainingLifetime = p.startLifetime;
  p.startColor = startColor;
  // World particles take the transform once, at birth; local ones are stored untransformed and
  // follow the object through WorldPosition.
  if (simulationSpace == ParticleSystemSimulationSpace::World && transform()) {
    p.position = transform()->TransformPoint(pos);
    p.velocity = transform()->TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  m_particles.push_back(p);
}

int ParticleSystem::BurstCount(float from, float to, bool includeFrom) {
  int count = 0;
  for (const ParticleBurst& b : bursts) {
    // The open lower end keeps a burst on a step boundary from firing in both steps.
    if ((b.time > from || (includeFrom && b.time >= from)) && b.time <= to) {
      // Both ends can occur: for 2 to 4, Random01() * 3 truncates to 0, 1 or 2.
      count += b.maxCount <= b.minCount ? b.minCount
                                        : b.minCount + static_cast<int>(Random01() * (b.maxCount - b.minCount + 1));
    }
  }
  return count;
}

void ParticleSystem::Simulate(float dt) {
  if (m_state == State::Paused) return;
  if (useUnscaledTime) dt = Time::unscaledDeltaTime();
  dt *= simulationSpeed;
  if (dt <= 0.0f) return;

  // Existing particles age, fall and move; the dead ones leave the pool.
  Vector3 g = kGravity * gravityModifier;
  if (simulationSpace == ParticleSystemSimulationSpace::Local && transform()) g = transform()->InverseTransformDirection(g);
  for (size_t i = 0; i < m_particles.size();) {
    Particle& p = m_particles[i];
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0.0f) {
      // The last particle fills the gap and i stays put, so the moved one is still processed in
      // this step. Pool order is not kept.
      p = m_particles.back();
      m_particles.pop_back();
      continue;
    }
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    ++i;
  }

  if (isEmitting()) {
    float before = m_time;
    m_time += dt;
    m_pendingTime += rateOverTime * dt;
    if (transform()) {
      Vector3 now = transform()->position();
      if (m_hasLastPosition) m_pendingDistance += rateOverDistance * Vector3::Distance(now, m_lastPosition);
      m_lastPosition = now;
      m_hasLastPosition = true;
    }
    int owed = static_cast<int>(m_pendingTime) + static_cast<int>(m_pendingDistance);
    // Only whole particles are emitted and the fraction waits: a rate of 10 with dt 0.25 owes 2.5,
    // so 2 go out and 0.5 stays.
    m_pendingTime -= std::floor(m_pendingTime);
    m_pendingDistance -= std::floor(m_pendingDistance);
    owed += BurstCount(before, std::min(m_time, duration), m_cycleStart);
    m_cycleStart = false;
    if (m_time >= duration) {
      if (loop && duration > 0.0f) {
        // With duration 5, a step from 4.9 to 5.1 has already counted bursts up to 5; the clock
        // wraps to about 0.1 and bursts from 0 to there are added.
        m_time = std::fmod(m_time, duration);
        owed += BurstCount(0.0f, m_time, true);  // the next cycle's start
      } else {
        m_emitting = false;
      }
    }
    Emit(owed);
  }
  // A finished one-shot system stops once its last particle is gone.
  if (m_state == State::Playing && !m_emitting && m_particles.empty()) m_state = State::Stopped;
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return p.position;
  return transform()->TransformPoint(p.position);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  if (!colorOverLifetime) return p.startColor;
  float t = p.age() / p.startLifetime;
  return p.startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  if (!sizeOverLifetime) return p.startSize;
  float t = p.age() / p.startLifetime;
  return p.startSize * Mathf::Lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
}

void ParticleSystem::OnEnableInternal() {
  RenderSystem::instance().Add(this);
  if (playOnAwake) Play();
}
void ParticleSystem::OnDisableInternal() { RenderSystem::instance().Remove(this); }
void ParticleSystem::OnDestroyInternal() { RenderSystem::instance().Remove(this); }

}  // namespace ovalon
