#pragma once
// A crate on the track. Each time the spawner puts it out it draws its kind from the crate table; the
// player's car touching it collects it once: a 250-point "Crate" bonus, one more crate of its kind for the
// run, the sponsors told, and the crate flying off the screen.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "game/progression/CrateRewards.h"
#include "game/progression/CrateType.h"

namespace ovalon {

class Mesh;
class MeshFilter;

class Crate : public Behaviour {
 public:
  // The save keys counting the unopened crates of each kind.
  static constexpr const char* ROOKIE_CRATES = "RookieCrates";
  static constexpr const char* CONTENDER_CRATES = "ContenderCrates";
  static constexpr const char* PRO_CRATES = "ProCrates";
  static constexpr const char* CHAMPION_CRATES = "ChampionCrates";
  static constexpr const char* LEGEND_CRATES = "LegendCrates";

  struct CrateObjects {
    std::shared_ptr<Mesh> mesh;
    const char* key = ROOKIE_CRATES;
  };

  CrateType crateType = CrateType::Rookie;
  // The crate's entry in the crate table (null until it is first put out).
  const CrateRewards::CrateParameters* crateParameters = nullptr;
  // Scene data.
  MeshFilter* meshFilter = nullptr;
  AudioClipPtr sound;
  std::shared_ptr<Mesh> rookieMesh, contenderMesh, proMesh, championMesh, legendMesh;
  // Set on the first touch, so a crate pays once.
  bool collected = false;

  CrateObjects GetCrateObjects(CrateType type) const;
  // Any value outside Contender..Legend gives "RookieCrates".
  static const char* GetCrateKey(CrateType type);
  // Pays the crate out (once) and hands it back to the spawner.
  void Collect();

  void OnEnable() override;
  void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace ovalon
