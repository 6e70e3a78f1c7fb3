#include "game/cars/PlayerHealth.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/RacerSpawner.h"
#include "game/core/RunState.h"
#include "game/core/ScreenSwitch.h"
#include "game/core/TrackManager.h"
#include "game/customization/ColorHelpers.h"
#include "game/events/RunEvents.h"
#include "game/menus/UITransitionGroup.h"
#include "game/progression/PowerupUpgrades.h"

namespace ovalon {

void PlayerHealth::Initialize() {
  m_transform = transform();
  m_rigidbody = GetComponent<Rigidbody>();
  m_carPhysics = GetComponent<CarPhysics>();
  if (m_rigidbody) defaultMass = m_rigidbody->mass();
  RestoreHealth();
}

void PlayerHealth::RestoreHealth() {
  maxHealth = PowerupUpgrades::totalHealth();
  Health = maxHealth;
  backwardsTimer = 0;
  // A new start touches nothing it touched before (a wall gone with the car away may not have said so).
  wallContacts = 0;
  lastWreckCause = WreckCause::None;
  if (m_carPhysics) {
    m_carPhysics->isWrecked = false;
    m_carPhysics->wreckCause = WreckCause::None;
    m_carPhysics->StopAllEffects();
  }
}

void PlayerHealth::Heal(float amount) {
  if (m_carPhysics && m_carPhysics->isWrecked) return;
  Health = Mathf::Clamp(Health + amount, 0.0f, maxHealth);
}

void PlayerHealth::SetHealth(float amount) { Health = Mathf::Clamp(amount, 0.0f, maxHealth); }

void PlayerHealth::SetMetal(bool metal) {
  m_metal = metal;
  if (m_rigidbody) m_rigidbody->SetMass(metal ? 100.0f * defaultMass : defaultMass);
}

void PlayerHealth::Wreck(WreckCause cause) {
  // A car its own physics gave up on (airborne too long, or no longer holding its speed) slows down and is
  // then caught by the low-speed rule: the first cause is the one that counts.
  if (cause == WreckCause::Slow && m_carPhysics && m_carPhysics->isWrecked &&
      m_carPhysics->wreckCause != WreckCause::None)
    cause = m_carPhysics->wreckCause;
  Health = 0;
  if (m_carPhysics) m_carPhysics->isWrecked = true;
  lastWreckCause = cause;
  if (!RunState::isPlaying()) return;
  // The game flow hears it and ends the run.
  RunEvents::Report(PlayerWrecked{WreckCauseName(cause)});
  // Coins, powerup boxes and crates leave the track; the racers stay.
  if (RacerSpawner* spawner = RacerSpawner::current) spawner->PoolAllCollectables();
  // The run screen leaves, then the run-ended screen comes (a run screen switched off on the way, by a
  // resume or the menu, drops the handover).
  if (m_gameplayCanvas) {
    if (UITransitionGroup* exit = transitionGroup.get()) {
      exit->TransitionOut([self = ObjectRef<PlayerHealth>(this)] {
        if (PlayerHealth* health = self.get()) health->ShowRunEnded();
      });
    } else {
      ShowRunEnded();
    }
  }
  for (const auto& action : onWreck)
    if (action) action();
}

void PlayerHealth::ShowRunEnded() {
  if (m_gameplayCanvas && RunState::isEnded()) m_gameplayCanvas->ActivateCanvas(RunEndedMenu);
}

float PlayerHealth::ContactDamage(const Collision& collision) const {
  const Rigidbody* other = collision.rigidbody;
  float weight = 1.0f;
  if (other && !other->isKinematic()) {
    const float otherMass = other->mass();
    weight = otherMass < minMassForDamage ? 0.0f : 1.0f - defaultMass / (defaultMass + otherMass);
  }
  float damage = 0.0f;
  for (const ContactPoint& p : collision.contacts()) {
    if (m_transform->InverseTransformDirection(p.normal).y > kLandingNormalUp) continue;
    damage = std::max(damage,
                      std::fabs(weight * Vector3::Dot(p.normal, collision.relativeVelocity)) * damageScalingFactor - armor);
  }
  return damage;
}

bool PlayerHealth::IsWall(const Collision& collision) const {
  return collision.gameObject && ((1 << collision.gameObject->layer) & wallLayers) != 0;
}

void PlayerHealth::OnCollisionEnter(const Collision& collision) {
  if (!m_transform) m_transform = transform();
  if (IsWall(collision)) ++wallContacts;
  RunEvents::Report(PlayerCollisionEntered{collision});
  if (Health <= 0) {
    Health = 0;
    return;
  }
  const float damage = ContactDamage(collision);
  if (!invincible && damage > 0 && !m_metal) Health -= damage;
  // A contact with one of the spawner's racers is trading paint when it did no damage, else a slam; scored
  // from the damage the contact would do, also while invincible or metal.
  if (const RacerSpawner* spawner = RacerSpawner::current) {
    GameObject* other = collision.rigidbody ? collision.rigidbody->gameObject() : collision.gameObject;
    if (other && spawner->isRacer(other)) {
      const CarPhysics* racer = other->GetComponent<CarPhysics>();
      CarBody* body = racer ? racer->m_carBody : nullptr;
      RunEvents::Report(PlayerHitRacer{body, damage > 0});
    }
  }
  if (Health < 0) Wreck(WreckCause::Health);
}

void PlayerHealth::OnCollisionExit(const Collision& collision) {
  if (IsWall(collision) && wallContacts > 0) --wallContacts;
  RunEvents::Report(PlayerCollisionExited{collision});
}

void PlayerHealth::FixedUpdate() {
  if (!m_transform) m_transform = transform();
  // 1. Fallen off the world: back to a pit stall, wrecked.
  if (m_transform->position().y < kFallHeight) {
    if (const TrackManager* track = TrackManager::instance)
      if (Transform* stall = track->GetRandomPitStall()) m_transform->SetPosition(stall->position());
    Wreck(WreckCause::Fell);
  }
  // 2.
  if (invincible || !m_rigidbody || !m_carPhysics) return;
  // A car scraping along a wall wears its health away.
  if (wallContacts > 0 && wallScrapePerSecond > 0 && !m_metal && Health > 0) {
    Health -= wallScrapePerSecond * Time::fixedDeltaTime();
    if (Health < 0) {
      Wreck(WreckCause::Health);
      return;
    }
  }
  // 3. Too slow.
  const float slow = 0.5f * m_carPhysics->speed;
  if (m_rigidbody->velocity().sqrMagnitude() < slow * slow) Wreck(WreckCause::Slow);
  // 4. The wrong way round.
  const Camera* camera = Camera::main();
  if (camera && Vector3::Dot(m_transform->forward(), camera->transform()->forward()) < 0) {
    backwardsTimer += Time::fixedDeltaTime();
    if (backwardsTimer > kWrongWaySeconds) Wreck(WreckCause::WrongWay);
  } else {
    backwardsTimer = 0;
  }
}

float PlayerHealth::PulseScale(double gameTime) {
  const double a = std::fmod(gameTime, 0.8);
  if (a >= 0.4 || a < 0) return 1.0f;
  const double phase = std::fmod(a, 0.2);  // two pulses: down over 0.1 s, back up over the next 0.1 s
  const double k = phase < 0.1 ? phase / 0.1 : 1.0 - (phase - 0.1) / 0.1;
  return static_cast<float>(1.0 - 0.2 * k);
}

void PlayerHealth::Update() {
  healthBarFill = maxHealth > 0 ? Mathf::Clamp01(Health / maxHealth) : 0.0f;
  healthBarColor = ColorHelpers::GetFillRedToGreen(healthBarFill);
  if (HealthBar) {
    HealthBar->fillAmount = healthBarFill;
    HealthBar->color = healthBarColor;
  }
  if (HealthIcon) {
    const float s = healthBarFill < 0.2f ? PulseScale(Time::timeAsDouble()) : 1.0f;
    HealthIcon->SetLocalScale({s, s, s});
  }
}

}  // namespace ovalon
