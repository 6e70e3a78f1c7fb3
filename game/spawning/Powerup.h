#pragma once
// A powerup box on the track. Each time the spawner activates it, it rolls its kind; the kinds past the
// last pickup sound are mystery boxes that turn into a random powerup when collected. The player's car
// driving through it collects it: its sound, a burst in the powerup's colour, the whole row gone, and the
// powerup handed on.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

namespace ovalon {

class Mesh;
class MeshFilter;
class ParticleSystem;

class Powerup : public Behaviour {
 public:
  // Scene data: one mesh per kind of box, one colour and one pickup sound per powerup (sounds may be empty).
  std::vector<std::shared_ptr<Mesh>> PowerupMeshes;
  std::vector<Color> PowerupColors;
  std::vector<AudioClipPtr> PowerupSounds;
  int powerupType = 0;
  MeshFilter* m_meshFilter = nullptr;
  std::vector<ParticleSystem*> particleSystems;
  ParticleSystem* objectiveMarker = nullptr;

  // Shows the kind's mesh and tints the box's particles with its colour (white, with colour over lifetime,
  // for a kind without a colour).
  void SetType(int type);
  // The box is a mystery box.
  bool isMystery() const { return powerupType >= static_cast<int>(PowerupSounds.size()); }
  // What collecting does, without the trigger: the powerup handed on (after a mystery box's roll).
  int Collect();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace ovalon
