/*
 * Runs a powerup box from its random kind on enabling to its collection by the player. The kind is
 * one index into the mesh, colour and sound lists, which may differ in length, so lookups are
 * bounds-checked. Collecting settles a mystery kind first, then plays the effects, pools the row
 * and reports the result.
 */
#include "game/spawning/Powerup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/PowerupReceiver.h"
#include "game/data/Statistics.h"
#include "game/events/RunEvents.h"
#include "game/presentation/GraphicsManager.h"
#include "game/presentation/SoundManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/Collectables.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/spawning/PowerupTypes.h"
#include "game/sponsors/Sponsors.h"

namespace ovalon {

void Powerup::SetType(int type) {
  powerupType = type;
  if (!m_meshFilter) m_meshFilter = GetComponent<MeshFilter>();
  if (m_meshFilter && type >= 0 && type < static_cast<int>(PowerupMeshes.size()))
    m_meshFilter->SetMesh(PowerupMeshes[static_cast<size_t>(type)]);
  // With nine meshes and eight colours, type 8 gets a mesh but no colour: its particles start
  // white and use the colour over lifetime instead.
  const bool coloured = type >= 0 && type < static_cast<int>(PowerupColors.size());
  const Color colour = coloured ? PowerupColors[static_cast<size_t>(type)] : Color::white();
  for (ParticleSystem* system : particleSystems) {
    if (!system) continue;
    system->startColor = Color{colour.r, colour.g, colour.b, system->startColor.a};
    system->colorOverLifetime = !coloured;
  }
}

void Powerup::OnEnable() {
  // A fresh kind every time the spawner puts the box out.
  SetType(Random::Range(0, static_cast<int>(PowerupMeshes.size())));
}

void Powerup::OnDisable() {
  if (objectiveMarker)
    if (GraphicsManager* gm = GraphicsManager::instance) objectiveMarker = gm->PoolMarker(objectiveMarker);
  // Cleared even when no manager was there to take the marker back.
  objectiveMarker = nullptr;
}

void Powerup::Update() {
  GraphicsManager* gm = GraphicsManager::instance;
  if (!gm) return;
  // Tested every frame, so a box whose kind stops being an objective gives its marker up.
  if (Sponsors::IsObjective(powerupType)) objectiveMarker = gm->RequestObjectiveMarker(objectiveMarker, transform());
  else if (objectiveMarker) objectiveMarker = gm->PoolMarker(objectiveMarker);
}

int Powerup::Collect() {
  // 1. A mystery box turns into one of the powerups.
  if (isMystery()) {
    // Drawn over the sounds, not the meshes: with eight sounds the result is 0 to 7, never the
    // mystery index 8.
    powerupType = Random::Range(0, static_cast<int>(PowerupSounds.size()));
    Statistics::RandomUsed += 1;
  }
  // Copied before the row is pooled, since enabling the box again redraws powerupType. As size_t a
  // negative type becomes huge and fails the bounds checks below.
  const int type = powerupType;
  const auto t = static_cast<size_t>(type);
  // 2-3.
  if (t < PowerupSounds.size() && PowerupSounds[t])
    if (SoundManager* sounds = SoundManager::instance) sounds->Play2D(PowerupSounds[t]);
  if (GraphicsManager* gm = GraphicsManager::instance)
    gm->SpawnPowerupExplosion(transform()->position(), t < PowerupColors.size() ? PowerupColors[t] : Color::white());
  // 4. The whole row goes.
  if (ObstacleSpawner* spawner = ObstacleSpawner::instance) spawner->PoolPowerups(gameObject());
  // 5.
  RunEvents::Report(PowerupBoxOpened{type});
  if (PowerupReceiver* receiver = PowerupReceiver::current) {
    receiver->AcquirePowerup(type);
  } else {
    // No powerup effects in this scene: the pickup still scores, counts and reaches the sponsors.
    ScoreManager::PowerupBonus(static_cast<int>(PowerupTypes::None));
    Statistics::PowerupsUsed += 1;
    RunEvents::Report(PowerupCollected{type});
  }
  return type;
}

void Powerup::OnTriggerEnter(Collider& other) {
  // A contact on a disabled box is dropped, so it cannot be collected then.
  if (!isActiveAndEnabled() || !Collectables::IsPlayer(other)) return;
  Collect();
}

}  // namespace ovalon
