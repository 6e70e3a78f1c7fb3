/*
 * Gives picked-up powerups a slot, starts their effects and puts the car, score and scene back
 * when they end. A pickup writes its slot's timer and duration and, for effects that take time,
 * starts a coroutine. The two then run apart: the frame update counts the slot down for the
 * display and the metal look, while the coroutine waits for moments measured from its own start.
 * The physics step handles the car's velocity during and after a turbo. Metal and turbo both need
 * a heavy car, so each checks the other's flag before letting go. Initialize must run before
 * pickups, since it reads the upgrade values the effects use.
 */
#include "game/spawning/PowerupManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/customization/CarBody.h"
#include "game/data/GamesServiceReports.h"
#include "game/data/Statistics.h"
#include "game/events/RunEvents.h"
#include "game/presentation/GraphicsManager.h"
#include "game/presentation/ShaderIDs.h"
#include "game/presentation/SoundManager.h"
#include "game/progression/PowerupUpgrades.h"
#include "game/scoring/ScoreManager.h"
#include "game/services/ServiceSettings.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/spawning/TurboStretch.h"

namespace ovalon {

namespace {

// A missing clip counts as zero seconds, so a wait meant to leave room for it runs to the full
// end.
float LengthOf(const AudioClipPtr& clip) { return clip ? clip->length() : 0.0f; }

// A wait up to a point of the game clock: an effect's steps keep to its start, however late each frame
// resumes them.
WaitForSeconds Until(double deadline) { return WaitForSeconds(static_cast<float>(deadline - Time::timeAsDouble())); }

void Show(MeshRenderer* renderer, bool shown) {
  if (renderer) renderer->SetEnabled(shown);
}

}  // namespace

// A timer of -1 with no type is the idle state, the same one Update leaves behind when a slot
// expires.
PowerupManager::PowerupManager() {
  activePowerups.fill(PowerupTypes::None);
  powerupTimers.fill(-1.0f);
  powerupDurations.fill(0.0f);
}

// Withdraws the receiver here as well as in OnDestroy, which covers an object that goes without
// that callback.
PowerupManager::~PowerupManager() { PowerupReceiver::current.Clear(this); }

void PowerupManager::Awake() { PowerupReceiver::current.Set(this, scene()); }

void PowerupManager::OnDestroy() {
  PowerupReceiver::current.Clear(this);
  m_metal = m_ice = m_magnet = m_turbo = false;
}

void PowerupManager::Initialize() {
  PowerupReceiver::current.Set(this, scene());
  // Created once, so calling Initialize again adds no second source. Turbo has a source of its own
  // so that its end sound can cut off the main one and a reset can silence it.
  if (!turboSound) {
    turboSound = gameObject()->AddComponent<AudioSource>();
    turboSound->spatialBlend = 0.0f;
    turboSound->loop = false;
    turboSound->playOnAwake = false;
    if (SoundManager* sounds = SoundManager::instance) turboSound->outputAudioMixerGroup = sounds->gameplay;
  }
  ResetPowerups();
}

PowerupTypes PowerupManager::ActivePowerupID(int index) const {
  if (index < 0 || index >= PowerupCount) return PowerupTypes::None;
  return activePowerups[static_cast<size_t>(index)];
}

// ---- Taking a powerup ----

void PowerupManager::AcquirePowerup(int powerup) {
  const auto type = static_cast<PowerupTypes>(powerup);
  // An id outside this range takes no slot, yet still reaches the bonus, the count and the event
  // at the end.
  const bool known = powerup >= static_cast<int>(PowerupTypes::Repair) && powerup <= static_cast<int>(PowerupTypes::Turbo);
  if (known) {
    // The first free slot (slot 0 when none is), unless the powerup already holds one: then that slot.
    int slot = 0;
    for (int i = 0; i < PowerupCount; ++i)
      if (activePowerups[static_cast<size_t>(i)] == PowerupTypes::None) {
        slot = i;
        break;
      }
    // This search overrides the free slot found above, which keeps a type from holding two slots.
    // With Metal, nothing and Ice in the first three slots, taking Ice picks slot 1 first and then
    // moves to slot 2, restarting its time there.
    for (int i = 0; i < PowerupCount; ++i)
      if (activePowerups[static_cast<size_t>(i)] == type) {
        slot = i;
        break;
      }
    const PowerupTypes held = activePowerups[static_cast<size_t>(slot)];
    // With all five slots held by other powerups nothing is applied.
    if (held == PowerupTypes::None || held == type) {
      activePowerups[static_cast<size_t>(slot)] = type;
      Apply(type, slot);
    }
  }
  // Taken or not, the pickup scores, counts and reaches the sponsors.
  ScoreManager::PowerupBonus(static_cast<int>(PowerupTypes::None));
  Statistics::PowerupsUsed += 1;
  RunEvents::Report(PowerupCollected{powerup});
}

void PowerupManager::Apply(PowerupTypes type, int slot) {
  float& timer = powerupTimers[static_cast<size_t>(slot)];
  float& duration = powerupDurations[static_cast<size_t>(slot)];
  // These are the values of a powerup without a bar. Repair, Bomb and Shrink keep them, while the
  // timed kinds overwrite both below.
  duration = 0.0f;
  timer = NoBarTimer;
  switch (type) {
    case PowerupTypes::Repair:
      if (PlayerHealth* health = PlayerHealth::instance) health->Heal(upgrades.repairStrength);
      Statistics::RepairsUsed += 1;
      break;
    case PowerupTypes::Metal:
      duration = timer = upgrades.metalDuration;
      // The old routine has to stop before a new one starts, or its ending would cut the new
      // effect short. With 10 seconds of metal retaken at second 6, the first routine would end it
      // at second 10 instead of 16.
      StopRoutine(metalRunning);
      metalRunning = StartRoutine(Metal(duration));
      Statistics::MetalUsed += 1;
      break;
    case PowerupTypes::Bomb:
      // A bomb still waiting for its blast is dropped here, and the wait starts over.
      StopRoutine(bombRunning);
      bombRunning = StartRoutine(Bomb(upgrades.boomChance));
      Statistics::BoomsUsed += 1;
      break;
    case PowerupTypes::Shrink:
      StopRoutine(shrinkRunning);
      shrinkRunning = StartRoutine(Shrink(upgrades.shrinkChance));
      Statistics::ShrinkUsed += 1;
      break;
    case PowerupTypes::Multiplier: {
      duration = timer = upgrades.multiplierDuration;
      // A running multiplier is still in force at this point, and stopping its routine skips the
      // return to 1, so the doubled value builds on it.
      const int m = ScoreManager::DoubledMultiplier(upgrades.multiplierMax);
      StopRoutine(multiplierRunning);
      multiplierRunning = StartRoutine(Multiplier(m, duration));
      Statistics::MultipliersUsed += 1;
      break;
    }
    case PowerupTypes::Ice:
      duration = timer = upgrades.freezeDuration;
      StopRoutine(freezeRunning);
      freezeRunning = StartRoutine(Ice(duration));
      Statistics::FreezesUsed += 1;
      break;
    case PowerupTypes::Magnet:
      duration = timer = upgrades.magnetDuration;
      StopRoutine(magnetRunning);
      magnetRunning = StartRoutine(Magnet(duration));
      Statistics::MagnetsUsed += 1;
      break;
    case PowerupTypes::Turbo:
      duration = timer = upgrades.turboDuration;
      // Stopping a turbo midway skips its ending, so the boost and the released speed control
      // carry over into the new run.
      StopRoutine(turboRunning);
      turboRunning = StartRoutine(Turbo(duration));
      Statistics::TurbosUsed += 1;
      break;
    case PowerupTypes::None: break;
  }
}

// ---- The player's car ----

CarPhysics* PowerupManager::PlayerPhysics() const {
  // The assigned car comes first, then the one known to the health component, then the
  // controller's. The result can be null, so callers test it.
  if (playerCar)
    if (CarPhysics* physics = playerCar->GetComponent<CarPhysics>()) return physics;
  if (PlayerHealth* health = PlayerHealth::instance)
    if (health->m_carPhysics) return health->m_carPhysics;
  if (PlayerController* controller = PlayerController::instance) return controller->m_carPhysics;
  return nullptr;
}

Material* PowerupManager::CarMaterial() const {
  CarPhysics* physics = PlayerPhysics();
  CarBody* body = physics ? physics->m_carBody : nullptr;
  return body ? body->CarMaterial.get() : nullptr;
}

void PowerupManager::SetPlayerMetal(bool metal) const {
  if (PlayerHealth* health = PlayerHealth::instance) health->SetMetal(metal);
}

void PowerupManager::SetPlayerInvincible(bool invincible) const {
  if (PlayerHealth* health = PlayerHealth::instance) health->invincible = invincible;
}

void PowerupManager::SetSpeedControl(bool control) const {
  if (PlayerController* controller = PlayerController::instance) controller->controlSpeed = control;
}

void PowerupManager::PlayClip(const AudioClipPtr& clip) const {
  if (!clip) return;
  if (SoundManager* sounds = SoundManager::instance) sounds->Play2D(clip);
}

void PowerupManager::PlayOnTurboSound(const AudioClipPtr& clip) const {
  // Without a source or a clip, a sound already playing goes on.
  if (!turboSound || !clip) return;
  // The sound pool may have started after the manager.
  if (!turboSound->outputAudioMixerGroup)
    if (SoundManager* sounds = SoundManager::instance) turboSound->outputAudioMixerGroup = sounds->gameplay;
  turboSound->Stop();
  turboSound->clip = clip;
  turboSound->Play();
}

void PowerupManager::StopAndClear(ParticleSystem* system) const {
  if (system) system->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
}

// ---- The metal look ----

std::string_view PowerupManager::MetalShader() {
  // The view refers to text owned elsewhere, so it is for immediate use and not for keeping.
  const GraphicsManager* gm = GraphicsManager::instance;
  return gm ? std::string_view(gm->MetalCarShader) : ShaderIDs::MetalCarShader;
}

// Update calls this on each frame of metal's last, faded second; the shader name test turns the
// repeats into no-ops.
void PowerupManager::ShowNormalLook() const {
  Material* material = CarMaterial();
  // Only a car wearing the metal look changes back.
  if (!material || material->shaderName() != MetalShader()) return;
  // The car's own shader from before the metal look; the game's normal car shader when it is not known.
  const GraphicsManager* gm = GraphicsManager::instance;
  const std::string_view normal = !m_normalShader.empty() ? std::string_view(m_normalShader)
                                  : gm                    ? std::string_view(gm->NormalCarShader)
                                                          : ShaderIDs::NormalCarShader;
  material->SetShader(normal);
  material->SetFloat(ShaderIDs::Blend, ShaderIDs::BlendNormal);
}

void PowerupManager::UpdateMetalLook(int slot) {
  Material* material = CarMaterial();
  if (!material) return;
  const std::string_view metal = MetalShader();
  // The old shader is remembered only at the moment of switching. Saved on later frames, it would
  // be the metal one and the car could not change back.
  if (material->shaderName() != metal) {
    m_normalShader = material->shaderName();
    material->SetShader(metal);
  }
  const float d = powerupDurations[static_cast<size_t>(slot)];
  const float t = powerupTimers[static_cast<size_t>(slot)];
  // The blend holds at its high value except in the first and last second. With d = 10, t = 10
  // gives the low value, 9.5 halfway and 9 the high one; near the end 0.5 is halfway again and 0
  // is low.
  float blend = kBlendHigh;
  if (t > d - 1.0f) {
    // The first second fades in, never back down when metal is taken again while it shows.
    blend = std::max(metalVisualTime, Mathf::Lerp(kBlendHigh, kBlendLow, t - (d - 1.0f)));
  } else if (t < 1.0f) {
    blend = Mathf::Lerp(kBlendLow, kBlendHigh, t);
  }
  metalVisualTime = blend;
  material->SetFloat(ShaderIDs::Blend, blend);
  if (MetalReflection) material->SetTexture(ShaderIDs::Cube, MetalReflection);
}

// ---- Every frame ----

void PowerupManager::Update() {
  const float dt = Time::deltaTime();
  for (int i = 0; i < PowerupCount; ++i) {
    const auto s = static_cast<size_t>(i);
    // Timers run on below zero for one second, in which the slot still counts as held and the
    // display fades its icon. Idle slots are counted down as well and clamped back to -1.
    powerupTimers[s] -= dt;
    if (powerupTimers[s] < 0.0f) {
      if (activePowerups[s] == PowerupTypes::Metal) ShowNormalLook();
      if (powerupTimers[s] < -1.0f) {
        powerupTimers[s] = -1.0f;
        // The slot becomes free here and not at zero, so another kind of powerup cannot take it
        // during the fade.
        activePowerups[s] = PowerupTypes::None;
      }
    } else if (activePowerups[s] == PowerupTypes::Metal) {
      UpdateMetalLook(i);
    }
  }
}

// ---- The boosted car, every physics step ----

void PowerupManager::FixedUpdate() {
  // The boost state drives this step: nothing to do, a turbo under way, or speed being shed after
  // one.
  if (m_boost == Boost::None) return;
  CarPhysics* physics = PlayerPhysics();
  Rigidbody* body = physics ? physics->attachedRigidbody : nullptr;
  if (!body) return;
  Vector3 v = body->velocity();
  if (m_boost == Boost::Driving) {
    // No take-off at the boost's speed: a kerb, a wall or a racer does not throw the car into the air.
    if (v.y > 0.0f) body->SetVelocity({v.x, 0.0f, v.z});
    return;
  }
  const float target = physics->speed;
  const float planar = std::sqrt(v.x * v.x + v.z * v.z);
  // Shedding is over once the car is down to its own speed. The zero test also guards the division
  // below.
  if (planar <= target || planar <= 0.0f) {
    m_boost = Boost::None;
    return;
  }
  // Lowers the horizontal speed by a fixed amount per second, stopping at the target. At speed 50
  // with a target of 30, a rate of 20 and steps of 0.02 s, k = 49.6 / 50 = 0.992. The vertical
  // speed is left to gravity and contacts.
  const float k = std::max(target, planar - kTurboShedRate * Time::fixedDeltaTime()) / planar;
  body->SetVelocity({v.x * k, v.y, v.z * k});
}

// ---- Reset ----

void PowerupManager::ReadUpgrades() {
  // The values are copied at reset, so an upgrade bought later takes effect with the next reset.
  upgrades.repairStrength = PowerupUpgrades::repairStrength();
  upgrades.metalDuration = PowerupUpgrades::metalDuration();
  upgrades.boomChance = PowerupUpgrades::boomChance();
  upgrades.shrinkChance = PowerupUpgrades::shrinkChance();
  upgrades.multiplierDuration = PowerupUpgrades::multiplierDuration();
  upgrades.multiplierMax = PowerupUpgrades::multiplierMax();
  upgrades.freezeDuration = PowerupUpgrades::freezeDuration();
  upgrades.magnetDuration = PowerupUpgrades::magnetDuration();
  upgrades.turboDuration = PowerupUpgrades::turboDuration();
}

// Stopped routines do not reach their closing lines, so what they would have undone is undone here
// by hand. A new effect that changes lasting state needs its counterpart in this list.
void PowerupManager::ResetPowerups() {
  ReadUpgrades();
  activePowerups.fill(PowerupTypes::None);
  powerupTimers.fill(-1.0f);
  powerupDurations.fill(0.0f);
  SetPlayerMetal(false);
  SetPlayerInvincible(false);
  SetSpeedControl(true);
  metalVisualTime = 0.0f;
  ScoreManager::SetMultiplier(1);
  ShowNormalLook();
  m_metal = m_ice = m_magnet = m_turbo = false;
  m_boost = Boost::None;
  StopAndClear(magnetParticles);
  StopAndClear(playerIceParticles);
  Show(magnetWave, false);
  for (ParticleSystem* system : turboParticles) StopAndClear(system);
  Show(turboCone, false);
  if (turboStretchEffect) turboStretchEffect->SetEnabled(false);
  StopAllRoutines();
  if (turboSound && turboSound->isPlaying()) turboSound->Stop();
  // The handles are emptied too, so that a later pickup does not try to stop a routine that is
  // gone.
  metalRunning = bombRunning = shrinkRunning = multiplierRunning = freezeRunning = magnetRunning = turboRunning = {};
}

// ---- The effects ----

Routine PowerupManager::Metal(float duration) {
  const double start = Time::timeAsDouble();
  m_metal = true;
  SetPlayerMetal(true);
  // Starts the closing sound early enough to finish with the effect: for 10 seconds of metal and a
  // clip of 1.5, at second 8.5.
  co_await Until(start + duration - LengthOf(MetalReverse));
  PlayClip(MetalReverse);
  co_await Until(start + duration);
  // A running turbo keeps the car heavy.
  SetPlayerMetal(m_turbo);
  m_metal = false;
  // The fade-in takes the larger of this and its own value, so it must be back at zero for the
  // next metal to fade in from the low end.
  metalVisualTime = 0.0f;
  metalRunning = {};
}

Routine PowerupManager::Bomb(float chance) {
  const double start = Time::timeAsDouble();
  co_await Until(start + kBlastDelay);
  int exploded = 0;
  if (ObstacleSpawner* spawner = ObstacleSpawner::instance) {
    for (const auto& entry : spawner->spawnedRacers) {
      // The first racer always goes up; each later one by the bomb's chance.
      if (exploded > 0 && Random::value() > chance) continue;
      const Vector2 p = Random::insideUnitCircle();
      // The sideways part is at most 1 long against an upward part of 1, so the kick points at
      // least 45 degrees up.
      const Vector3 direction = Vector3{p.x, 1.0f, p.y}.normalized();
      const Vector3 kick = direction * Random::Range(minExplosionForce, maxExplosionForce);
      const Vector3 local{static_cast<float>(Random::Range(-2, 2)), static_cast<float>(Random::Range(-2, 2)),
                          static_cast<float>(Random::Range(-2, 2))};
      Transform* racer = entry.key->transform();
      // Pushing at a point away from the centre also spins the car, and a velocity change ignores
      // its mass.
      if (Rigidbody* body = entry.key->GetComponent<Rigidbody>())
        body->AddForceAtPosition(kick, racer->TransformPoint(local), ForceMode::VelocityChange);
      if (GraphicsManager* gm = GraphicsManager::instance) gm->SpawnFireyExplosion(racer->position());
      Statistics::CarsExploded += 1;
      ++exploded;
    }
  }
  // Counted from the start of the effect, so a late blast does not delay the bonus. The count is
  // passed on even when it is zero.
  co_await Until(start + kBlastDelay + kBombBonusDelay);
  ScoreManager::BombCarsBonus(exploded);
  bombRunning = {};
}

Routine PowerupManager::Shrink(float chance) {
  co_await WaitForSeconds(kBlastDelay);
  if (ObstacleSpawner* spawner = ObstacleSpawner::instance) {
    for (const auto& entry : spawner->spawnedRacers) {
      // Racers are drawn one by one with no guaranteed first hit, unlike the bomb's, so a shrink
      // can miss them all.
      if (Random::value() > chance || !entry.value) continue;
      entry.value->Shrink();
      if (GraphicsManager* gm = GraphicsManager::instance) {
        const Rigidbody* body = entry.value->m_rigidbody;
        gm->SpawnShrink(body ? body->position() : entry.key->transform()->position());
      }
    }
  }
  shrinkRunning = {};
}

Routine PowerupManager::Multiplier(int multiplier, float delay) {
  // Reported as the effect starts, so the multiplier does not have to run its full time to count.
  if (multiplier == 8)
    GamesServiceReports::SubmitAchievement(ServiceSettings::Get().gamesService.AchievementId("DoublingDown"));
  const double start = Time::timeAsDouble();
  ScoreManager::SetMultiplier(multiplier);
  co_await Until(start + delay - LengthOf(multiplierReverse));
  PlayClip(multiplierReverse);
  co_await Until(start + delay);
  // Back to 1, not to the multiplier before it: stacked multipliers end together.
  ScoreManager::SetMultiplier(1);
  multiplierRunning = {};
}

Routine PowerupManager::Ice(float duration) {
  const double start = Time::timeAsDouble();
  if (playerIceParticles) playerIceParticles->Play();
  // The routine itself raises the flag and runs particles and sound; it does not touch the racers.
  m_ice = true;
  co_await Until(start + duration - LengthOf(iceReverse));
  PlayClip(iceReverse);
  co_await Until(start + duration);
  m_ice = false;
  if (playerIceParticles) playerIceParticles->Stop();
  freezeRunning = {};
}

Routine PowerupManager::Magnet(float duration) {
  const double start = Time::timeAsDouble();
  if (magnetParticles) magnetParticles->Play();
  m_magnet = true;
  // Loops must fit before the end sound. With a duration of 10, an end clip of 1 and a loop of 2,
  // the target is 9: loops start at 0, 2, 4 and 6, there is a pause from 8 to 9, and the end sound
  // closes the last second. A missing loop clip has length 0 and skips the loop, which would
  // otherwise not advance.
  const float target = duration - LengthOf(MagnetEnd);
  const float loop = LengthOf(MagnetLoop);
  float elapsed = 0.0f;
  Show(magnetWave, true);
  // The loop sound plays whole as long as it fits; the end sound closes the effect.
  while (loop > 0.0f && elapsed + loop < target) {
    elapsed += loop;
    PlayClip(MagnetLoop);
    co_await Until(start + elapsed);
  }
  co_await Until(start + target);
  PlayClip(MagnetEnd);
  co_await Until(start + duration);
  m_magnet = false;
  Show(magnetWave, false);
  if (magnetParticles) magnetParticles->Stop();
  magnetRunning = {};
}

Routine PowerupManager::Turbo(float duration) {
  const double start = Time::timeAsDouble();
  m_turbo = true;
  PlayOnTurboSound(turboMainSound);
  // Weight and invincibility come on before the speed does and last until the cool-down is over,
  // so they also cover the time in which speed is shed.
  SetPlayerMetal(true);
  SetPlayerInvincible(true);
  co_await Until(start + kTurboRunUp);
  for (ParticleSystem* system : turboParticles)
    if (system) system->Play();
  Show(turboCone, true);
  if (turboStretchEffect) turboStretchEffect->FadeIn(kTurboRunUp);
  // Speed control is released before the boost speed is set and handed back when the boost ends.
  SetSpeedControl(false);
  if (CarPhysics* physics = PlayerPhysics()) physics->speed = kTurboSpeed;
  m_boost = Boost::Driving;
  // Measured from the pickup, so the run-up is part of the duration and the boost drives for the
  // rest.
  co_await Until(start + duration);
  // From here FixedUpdate brings the velocity down step by step.
  m_boost = Boost::Shedding;
  if (turboStretchEffect) turboStretchEffect->FadeOut(kTurboRunUp);
  PlayOnTurboSound(turboEndSound);
  SetSpeedControl(true);
  for (ParticleSystem* system : turboParticles)
    if (system) system->Stop();
  Show(turboCone, false);
  co_await Until(start + duration + kTurboCoolDown);
  // A running metal keeps the car heavy.
  SetPlayerMetal(m_metal);
  SetPlayerInvincible(false);
  // Lowered with no wait after the weight is settled, so a metal ending before this sees the flag
  // and keeps the car heavy, while one ending later releases it.
  m_turbo = false;
  turboRunning = {};
}

}  // namespace ovalon
