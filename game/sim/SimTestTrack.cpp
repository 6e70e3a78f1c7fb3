#include "game/sim/SimTestTrack.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/core/TrackManager.h"
#include "game/customization/CarBody.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/flow/SingletonManager.h"
#include "game/presentation/GraphicsManager.h"
#include "game/progression/CrateRewards.h"
#include "game/scenes/PowerupRig.h"
#include "game/scenes/SpawnerRig.h"
#include "game/scenes/SpawnerTuning.h"
#include "game/scoring/ScoreManager.h"
#include "game/sponsors/Sponsors.h"

namespace ovalon {

namespace {

constexpr int kGroundLayer = 9;
constexpr int kCarLayer = 10;
constexpr float kMinX = 150, kMaxX = 170, kMinZ = 80, kMaxZ = 100;
// The road reaches a little past the lanes outside and over the pit lane inside.
constexpr float kVerge = 4;
constexpr float kPitInset = 10;
constexpr float kInnerVerge = kPitInset + 4;
constexpr int kSegments = 192;
constexpr int kRacers = 0;

MeshCollider* BuildRoad(Scene& scene) {
  GameObject* road = scene.CreateGameObject("RoadCollision");
  road->layer = kGroundLayer;
  std::vector<Vector3> v;
  std::vector<int> t;
  for (int i = 0; i < kSegments; ++i) {
    float a = 2 * Mathf::PI * i / kSegments;
    float c = std::cos(a), s = std::sin(a);
    v.push_back({(kMinX - kInnerVerge) * c, 0, (kMinZ - kInnerVerge) * s});
    v.push_back({(kMaxX + kVerge) * c, 0, (kMaxZ + kVerge) * s});
  }
  for (int i = 0; i < kSegments; ++i) {
    int a = 2 * i, b = a + 1, c = 2 * ((i + 1) % kSegments), d = c + 1;
    t.insert(t.end(), {a, c, b, b, c, d});
  }
  auto* collider = road->AddComponent<MeshCollider>();
  collider->SetMesh(std::move(v), std::move(t));
  collider->SetFriction(0);  // the grip is the car physics' own
  return collider;
}

// A car: rigid body, a 2 x 1 x 4 m box on its body with a wheel at each corner, and car physics.
void FitCar(GameObject& car) {
  Scene& scene = *car.scene();
  car.layer = kCarLayer;
  car.AddComponent<Rigidbody>()->SetMass(1000);
  GameObject* bodyObject = scene.CreateGameObject("Body", car.transform());
  bodyObject->layer = kCarLayer;
  auto* box = bodyObject->AddComponent<BoxCollider>();
  box->SetCenter({0, 0.5f, 0});
  box->SetSize({2, 1, 4});
  box->SetFriction(0);
  auto* body = bodyObject->AddComponent<CarBody>();
  for (float z : {1.4f, -1.4f})
    for (float x : {-0.9f, 0.9f}) {
      GameObject* w = scene.CreateGameObject("Wheel", bodyObject->transform());
      w->transform()->SetLocalPosition({x, 0.35f, z});
      body->wheels.push_back(w->transform());
    }
  car.AddComponent<CarPhysics>()->groundLayers = 1 << kGroundLayer;
}

GameObject* BuildCar(Scene& scene, const char* name) {
  GameObject* car = scene.CreateGameObject(name);
  FitCar(*car);
  return car;
}

// The spawner's racer: the car with its AI driver.
void TestRacer(GameObject& car) {
  car.name = "Racer";
  FitCar(car);
  car.AddComponent<RacerController>();
}

void Build(Scene& scene) {
  // The start-up component comes first, so it starts before every manager.
  scene.CreateGameObject("Managers")->AddComponent<SingletonManager>();
  auto* flow = scene.CreateGameObject("GameplayManager")->AddComponent<GameplayManager>();
  MeshCollider* road = BuildRoad(scene);

  auto* track = scene.CreateGameObject("Track")->AddComponent<TrackManager>();
  track->minXRadius = kMinX;
  track->maxXRadius = kMaxX;
  track->minZRadius = kMinZ;
  track->maxZRadius = kMaxZ;
  track->pitLaneXRadius = kMinX - kPitInset;
  track->pitLaneZRadius = kMinZ - kPitInset;
  GameObject* pits = scene.CreateGameObject("PitLane");
  track->pitLaneParent = pits->transform();
  for (int i = 0; i < 4; ++i) {
    float a = 0.1f * static_cast<float>(i);
    GameObject* stall = scene.CreateGameObject("Stall", pits->transform());
    stall->transform()->SetPosition({(kMinX - kPitInset) * std::cos(a), 0.5f, (kMinZ - kPitInset) * std::sin(a)});
  }
  GameObject* booth = scene.CreateGameObject("Booth");
  booth->transform()->SetPosition({0, 0.5f, 0});
  track->customizationBooth = booth->transform();

  scene.CreateGameObject("Graphics")->AddComponent<GraphicsManager>();
  scene.CreateGameObject("Score")->AddComponent<ScoreManager>();
  scene.CreateGameObject("Sponsors")->AddComponent<Sponsors>();
  scene.CreateGameObject("ResumeRunHelper")->AddComponent<ResumeRunHelper>();
  scene.CreateGameObject("CrateRewards")->AddComponent<CrateRewards>();

  // The spawner with plain racers and the pickups, the road patches and the flying crates (no camera, no
  // sounds).
  // No racers of its own (a challenge or a benchmark may add them): the oval has no walls to hold a car
  // that is pushed about, and its runs are the simulator's quick and steady ones.
  SpawnerTuning spawning = SpawnerTuning::Load();
  spawning.racerCount = kRacers;
  SpawnerRig::BuildSpawner(scene, spawning, TestRacer, {}, {});
  SpawnerRig::BuildDecals(scene, {road});
  SpawnerRig::BuildFlyingCrates(scene, false);

  GameObject* car = BuildCar(scene, "PlayerCar");
  car->tag = "Player";
  car->AddComponent<RacerController>()->SetEnabled(false);
  car->AddComponent<PlayerController>();
  car->AddComponent<PlayerHealth>();
  PowerupRig::Build(scene, *car);

  flow->m_gameplayCamera = scene.CreateGameObject("GameplayCamera");
  flow->m_carChooserCamera = scene.CreateGameObject("CarChooserCamera");
  flow->m_menuCamera = scene.CreateGameObject("MenuCamera");
  flow->m_customizationCamera = scene.CreateGameObject("CustomizationCamera");
  flow->RunUI = scene.CreateGameObject("RunUI");
  flow->RunUI->SetActive(false);
  flow->highScore = scene.CreateGameObject("HighScore");
  flow->highScore->SetActive(false);
}

}  // namespace

RacerController* MakeSimTestRacer(Scene& scene) {
  GameObject* car = BuildCar(scene, "Racer");
  auto* racer = car->AddComponent<RacerController>();
  racer->Initialize();
  return racer;
}

void RegisterSimTestTrack() {
  if (!SceneManager::IsRegistered(kSimTestTrackScene)) SceneManager::RegisterScene(kSimTestTrackScene, Build);
}

}  // namespace ovalon
