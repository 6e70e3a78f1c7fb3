/*
 * Keeps a pooled fire on the car while it is wrecked and the run is over. Update requests it every
 * frame and stores the handle in the physics' Fire, then returns it to the pool once either
 * condition lapses. OnDisable returns it too, since no Update follows.
 */
#include "game/scenes/WreckFire.h"

#include "engine/core/GameObject.h"
#include "game/cars/CarPhysics.h"
#include "game/customization/CarBody.h"
#include "game/flow/GameplayManager.h"
#include "game/presentation/GraphicsManager.h"

namespace ovalon {

void WreckFire::Update() {
  if (!m_physics) m_physics = GetComponent<CarPhysics>();
  GraphicsManager* gm = GraphicsManager::instance;
  if (!m_physics || !gm) return;
  const bool burning = m_physics->isWrecked && GameplayManager::isEnded();
  if (burning) {
    Transform* anchor = m_physics->m_carBody ? m_physics->m_carBody->transform() : transform();
    // Without a body, a fixed point relative to the car's own transform is used.
    Vector3 at = (m_physics->m_carBody ? m_physics->m_carBody->SmokePosition : Vector3{0, 1, 2}) + kOffset;
    m_physics->Fire = gm->RequestFire(m_physics->Fire, anchor, at, false);
  } else if (m_physics->Fire) {
    m_physics->Fire = gm->PoolFireParticle(m_physics->Fire);
  }
}

void WreckFire::OnDisable() {
  if (m_physics && m_physics->Fire)
    if (GraphicsManager* gm = GraphicsManager::instance) m_physics->Fire = gm->PoolFireParticle(m_physics->Fire);
}

}  // namespace ovalon
