#pragma once
// A small scene for the spawner and pickup tests: a flat ground box under an oval, the player's car (rigid
// body, box collider, body with four wheels, car physics, player controller, and an AI driver that can hold
// it on the middle lane), the track, the effects pool, the road patches and the spawner with racer, box,
// coin and crate templates. Managers are started by hand, in the start-up order, so each test decides the
// game state itself.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PowerupReceiver.h"
#include "game/cars/RacerController.h"
#include "game/cars/RacerSpawner.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"
#include "game/customization/CarBody.h"
#include "game/flow/GameplayManager.h"
#include "game/presentation/GraphicsManager.h"
#include "game/sim/RunEventLines.h"
#include "game/spawning/Coin.h"
#include "game/spawning/Crate.h"
#include "game/spawning/GroundDecals.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/spawning/Powerup.h"
#include "support/FreshStore.h"
#include "support/ModeTuning.h"
#include "support/RunEventListening.h"

namespace ovalon::test {

// Counts the reported events by type.
class EventCounter : public RunEventSink {
 public:
  void OnRunEvent(const RunEvent& event) override { types.emplace_back(event.type); }
  int Count(std::string_view type) const {
    int n = 0;
    for (const std::string& t : types) n += t == type;
    return n;
  }
  std::vector<std::string> types;
};

// Stands in for the powerup manager: records what it is handed and lets a test switch the magnet on.
class RecordingPowerups : public PowerupReceiver {
 public:
  void AcquirePowerup(int powerup) override { acquired.push_back(powerup); }
  bool isMagnet() const override { return magnet; }
  bool isIce() const override { return false; }
  AudioClipPtr freezeClip() const override { return nullptr; }
  AudioClipPtr unfreezeClip() const override { return nullptr; }
  std::vector<int> acquired;
  bool magnet = false;
};

class SpawnerScene : public FreshStore {
 public:
  ModeTuning modes;
  static constexpr int kGroundLayer = 9;
  static constexpr int kCarLayer = 10;
  static constexpr double kStep = 0.02;  // one frame = one physics step
  static constexpr float kTwoPi = 2.0f * Mathf::PI;

  void SetUp() override {
    FreshStore::SetUp();
    // The speeds this scene's fields and timings were made for.
    modes.Speeds(GameMode::Ovalon, 20, 40);
    modes.Speeds(GameMode::Dustara, 15, 30);
    modes.Speeds(GameMode::Mirrex, 20, 40);
    Reset();
    Build();
  }
  void TearDown() override {
    ListenToRunEvents(nullptr);
    Reset();
    FreshStore::TearDown();
  }
  static void Reset() {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    Random::InitState(11);
    Physics::SetGravity({0, -9.81f, 0});
    // What tests set of the challenges' spawning rules (the run state, the player's car, the installed
    // spawner, powerups and oil answer reset with the scene).
    ObstacleSpawner::noDespawning = false;
    ObstacleSpawner::challengeRules = nullptr;
  }
  static Scene* scene() { return SceneManager::GetActiveScene(); }
  static void Frames(int n) { Engine::RunFrames(n, kStep); }
  static void Seconds(double s) { Frames(static_cast<int>(s / kStep + 0.5)); }

  GameObject* Object(const std::string& name, Transform* parent = nullptr) {
    return scene()->CreateGameObject(name, parent);
  }

  // A car body of 2 x 1 x 4 m with a wheel at each corner, under `car`.
  static CarBody* AddBody(GameObject& car) {
    GameObject* body = scene()->CreateGameObject("body", car.transform());
    body->layer = kCarLayer;
    auto* box = body->AddComponent<BoxCollider>();
    box->SetCenter({0, 0.5f, 0});
    box->SetSize({2, 1, 4});
    box->SetFriction(0);
    auto* carBody = body->AddComponent<CarBody>();
    for (float z : {1.4f, -1.4f})
      for (float x : {-0.9f, 0.9f}) {
        GameObject* w = scene()->CreateGameObject("wheel", body->transform());
        w->transform()->SetLocalPosition({x, 0.35f, z});
        carBody->wheels.push_back(w->transform());
      }
    return carBody;
  }

  static void RacerTemplate(GameObject& car) {
    car.name = "Racer";
    car.layer = kCarLayer;
    car.AddComponent<Rigidbody>()->SetMass(1000);
    AddBody(car);
    auto* physics = car.AddComponent<CarPhysics>();
    physics->groundLayers = 1 << kGroundLayer;
    physics->Initialize();
    car.AddComponent<RacerController>();
  }

  // Boxes of eight kinds, the last `mysteryKinds` of them without a pickup sound.
  static Template PowerupTemplate(int mysteryKinds) {
    return [mysteryKinds](GameObject& box) {
      box.name = "Powerup";
      auto* trigger = box.AddComponent<SphereCollider>();
      trigger->SetRadius(1.5f);
      trigger->SetTrigger(true);
      box.AddComponent<MeshFilter>();
      auto* powerup = box.AddComponent<Powerup>();
      for (int i = 0; i < 8; ++i) {
        powerup->PowerupMeshes.push_back(std::make_shared<Mesh>("box " + std::to_string(i)));
        powerup->PowerupColors.push_back(Color{0.1f * static_cast<float>(i), 0.5f, 0.5f, 1.0f});
      }
      powerup->PowerupSounds.resize(static_cast<size_t>(8 - mysteryKinds));
    };
  }

  static void CoinTemplate(GameObject& coin) {
    coin.name = "Coin";
    auto* body = coin.AddComponent<Rigidbody>();
    body->SetKinematic(true);
    auto* trigger = coin.AddComponent<SphereCollider>();
    trigger->SetRadius(0.75f);
    trigger->SetTrigger(true);
    coin.AddComponent<Coin>();
  }

  static void CrateTemplate(GameObject& crate) {
    crate.name = "Crate";
    crate.AddComponent<Rigidbody>()->SetMass(50);
    crate.AddComponent<BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
    crate.AddComponent<MeshFilter>();
    crate.AddComponent<Crate>();
  }

  // Scene options, set before Build by a test's own fixture.
  int racers = 6;
  int mysteryKinds = 1;

  void Build() {
    GameObject* ground = Object("ground");
    ground->layer = kGroundLayer;
    ground->transform()->SetPosition({0, -0.5f, 0});
    groundCollider = ground->AddComponent<BoxCollider>();
    groundCollider->SetSize({450, 1, 300});

    track = Object("track")->AddComponent<TrackManager>();
    track->minXRadius = 150;
    track->maxXRadius = 170;
    track->minZRadius = 80;
    track->maxZRadius = 100;
    track->pitLaneXRadius = 140;
    track->pitLaneZRadius = 72;
    GameObject* pits = Object("pits");
    track->pitLaneParent = pits->transform();
    Object("stall", pits->transform())->transform()->SetPosition({140, 0, 0});

    effects = Object("Graphics")->AddComponent<GraphicsManager>();

    car = Object("PlayerCar");
    car->tag = "Player";
    car->layer = kCarLayer;
    car->AddComponent<Rigidbody>()->SetMass(1000);
    AddBody(*car);
    physics = car->AddComponent<CarPhysics>();
    physics->groundLayers = 1 << kGroundLayer;
    physics->Initialize();
    driver = car->AddComponent<RacerController>();
    driver->poolable = false;
    driver->SetEnabled(false);
    player = car->AddComponent<PlayerController>();

    decals = Object("GroundDecals")->AddComponent<GroundDecals>();
    decals->GroundCollider = groundCollider;

    spawner = Object("Spawner")->AddComponent<ObstacleSpawner>();
    spawner->RacerTemplate = RacerTemplate;
    spawner->racerCount = racers;
    spawner->minSpeedVariance = 1.0f;
    spawner->maxSpeedVariance = 4.0f;
    spawner->PowerupTemplate = PowerupTemplate(mysteryKinds);
    spawner->CoinTemplate = CoinTemplate;
    spawner->CrateTemplate = CrateTemplate;

    // The start-up order: pools first.
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{effects, track, player, decals, spawner})
      m->SetInstance();
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{effects, track, player, decals, spawner})
      m->Initialize();
    // The player's car is driven only where a test says so.
    player->SetEnabled(false);
    PlaceCar(0.0f);
    car->GetComponent<Rigidbody>()->SetKinematic(true);
  }

  // The player's car standing on the middle lane at an angle, facing the mode's direction.
  void PlaceCar(float theta) {
    const bool reversed = GameplayManager::isRightTurn();
    const float a = reversed ? -0.1f : 0.1f;
    Vector3 here = TrackManager::Evaluate(theta, track->avgXRadius, track->avgZRadius);
    Vector3 ahead = TrackManager::Evaluate(theta + a, track->avgXRadius, track->avgZRadius);
    car->transform()->SetPositionAndRotation(here, Quaternion::LookRotation(ahead - here));
  }

  // A racer's angle on its own lane.
  static float ThetaOf(const RacerController& racer) {
    return TrackManager::GetTheta(racer.transform()->position(), racer.XRadius, racer.ZRadius);
  }
  // The signed angle from a to b, in (-pi, pi].
  static float SignedAngle(float from, float to) {
    float d = MathExtension::mod(to - from, kTwoPi);
    return d > Mathf::PI ? d - kTwoPi : d;
  }

  BoxCollider* groundCollider = nullptr;
  TrackManager* track = nullptr;
  GraphicsManager* effects = nullptr;
  GameObject* car = nullptr;
  CarPhysics* physics = nullptr;
  RacerController* driver = nullptr;
  PlayerController* player = nullptr;
  GroundDecals* decals = nullptr;
  ObstacleSpawner* spawner = nullptr;
};

}  // namespace ovalon::test
