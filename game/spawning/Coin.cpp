/*
 * Pulls a coin towards the car in the physics step while the magnet runs, and pays it out when a
 * trigger contact passes the shared player test. The pull itself never pays: it only brings the
 * coin to where OnTriggerEnter can fire. The score, sound, effect and spawner singletons are each
 * optional, and a missing one skips just its own part.
 */
#include "game/spawning/Coin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PowerupReceiver.h"
#include "game/core/TrackManager.h"
#include "game/presentation/GraphicsManager.h"
#include "game/presentation/SoundManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/Collectables.h"
#include "game/spawning/ObstacleSpawner.h"

namespace ovalon {

float Coin::MagnetSpeed(float sqrDistance) {
  // The fall-off is linear in the squared distance, so the pull stays strong far out: at 25 m, 625
  // / 2500 = 0.25 gives 150.
  if (sqrDistance > sqrMagnetRange) return 0.0f;
  return Mathf::Lerp(maxMovementSpeed, 0.0f, sqrDistance / sqrMagnetRange);
}

void Coin::Awake() {
  m_transform = transform();
  if (!m_rigidbody) m_rigidbody = GetComponent<Rigidbody>();
}

void Coin::Collect() {
  if (ScoreManager* score = ScoreManager::instance) {
    score->AddCoins(coinValue, "");
    score->SetBonus(scoreValue, "");
  }
  if (sound)
    if (SoundManager* sounds = SoundManager::instance) sounds->Play2D(sound);
  if (GraphicsManager* gm = GraphicsManager::instance) gm->SpawnCoinCollect(transform()->position());
  if (ObstacleSpawner* spawner = ObstacleSpawner::instance) spawner->PoolCoin(gameObject());
}

void Coin::OnTriggerEnter(Collider& other) {
  if (!isActiveAndEnabled() || !Collectables::IsPlayer(other)) return;
  Collect();
}

void Coin::FixedUpdate() {
  const PowerupReceiver* powerups = PowerupReceiver::current;
  const Transform* car = TrackManager::playerTransform;
  if (!powerups || !powerups->isMagnet() || !car || !m_rigidbody) return;
  const Vector3 from = m_rigidbody->position();
  const float speed = MagnetSpeed((from - car->position()).sqrMagnitude());
  if (speed <= 0.0f) return;
  // The target is one unit above the car's origin; MoveTowards stops there instead of
  // overshooting.
  const Vector3 target = car->position() + Vector3::up();
  m_rigidbody->MovePosition(Vector3::MoveTowards(from, target, speed * Time::fixedDeltaTime()));
}

}  // namespace ovalon
