#pragma once
// The spawner's small scene with the powerup effects on it: the player's car gets its health, a score
// manager and the sound pool join, and the powerup rig builds the manager with its particles, shapes and
// sounds, started like the game starts its managers. A run is being played unless a test says otherwise.
#include <string>
#include <vector>

#include "SpawnerScene.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameData.h"
#include "game/presentation/SoundManager.h"
#include "game/progression/PowerupUpgrades.h"
#include "game/scenes/PowerupRig.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/PowerupManager.h"

namespace ovalon::test {

// Records the bonuses scored, with the game time each came at.
class BonusLog : public RunEventSink {
 public:
  struct Entry {
    std::string name;
    int64_t points = 0;
    double t = 0;
  };
  void OnRunEvent(const RunEvent& event) override {
    if (event.type != "bonus") return;
    Entry entry;
    entry.t = event.t;
    for (const RunEventField& f : event.fields) {
      if (f.key == "name") entry.name = f.s;
      if (f.key == "points") entry.points = f.i;
    }
    entries.push_back(entry);
  }
  int Count(std::string_view prefix) const {
    int n = 0;
    for (const Entry& e : entries) n += std::string_view(e.name).substr(0, prefix.size()) == prefix;
    return n;
  }
  std::vector<Entry> entries;
};

class PowerupScene : public SpawnerScene {
 public:
  void SetUp() override {
    SpawnerScene::SetUp();
    health = car->AddComponent<PlayerHealth>();
    score = Object("Score")->AddComponent<ScoreManager>();
    sounds = Object("Sounds")->AddComponent<SoundManager>();
    powerups = PowerupRig::Build(*scene(), *car);
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{health, score, sounds, powerups}) m->SetInstance();
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{health, score, sounds, powerups}) m->Initialize();
    RunState::SetState(GameplayManager::GameState::Playing);
    Frames(1);
  }

  // Sets an upgrade's level in the save store (the manager reads it at its next reset).
  static void SetLevel(std::string_view powerup, std::string_view upgrade, int level) {
    GameData::SetInt(PowerupUpgrades::GetSaveName(powerup, upgrade), level);
  }
  void Take(PowerupTypes type) { powerups->AcquirePowerup(static_cast<int>(type)); }
  float Mass() const { return car->GetComponent<Rigidbody>()->mass(); }
  bool Heavy() const { return health->metal() && Mass() > 50.0f * health->defaultMass; }

  PlayerHealth* health = nullptr;
  ScoreManager* score = nullptr;
  SoundManager* sounds = nullptr;
  PowerupManager* powerups = nullptr;
};

}  // namespace ovalon::test
