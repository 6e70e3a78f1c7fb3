#pragma once
// A small scene for the car tests: a flat static ground mesh on the "Ground" layer and cars made of a rigid
// body with a box collider, car physics and a body with four wheels. Optional managers: the oval's
// geometry, the game flow, the effects pool, the player's controller.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/core/TrackManager.h"
#include "game/customization/CarBody.h"
#include "game/flow/GameplayManager.h"
#include "game/presentation/GraphicsManager.h"

namespace ovalon::test {

class CarTestScene : public ::testing::Test {
 public:
  static constexpr int kGroundLayer = 9;
  static constexpr int kCarLayer = 10;
  static constexpr double kStep = 0.02;  // one frame = one physics step

  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    Random::InitState(7);
    Physics::SetGravity({0, -9.81f, 0});
  }
  static Scene* scene() { return SceneManager::GetActiveScene(); }
  static void Steps(int n) { Engine::RunFrames(n, kStep); }

  // A flat square of ground at height y, `half` metres each way, in cells of at most 5 m (bodies sliding fast
  // over much larger triangles sink into them and are kicked sideways at their edges).
  static GameObject* Ground(float y = 0, float half = 100) {
    const int cells = static_cast<int>(std::ceil(2 * half / 5));
    GameObject* go = scene()->CreateGameObject("ground");
    go->layer = kGroundLayer;
    go->transform()->SetPosition({0, y, 0});
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int i = 0; i <= cells; ++i)
      for (int j = 0; j <= cells; ++j) v.push_back({-half + 2 * half * i / cells, 0, -half + 2 * half * j / cells});
    for (int i = 0; i < cells; ++i)
      for (int j = 0; j < cells; ++j) {
        int a = i * (cells + 1) + j, b = a + 1, c = a + cells + 1, d = c + 1;
        t.insert(t.end(), {a, b, d, a, d, c});
      }
    auto* collider = go->AddComponent<MeshCollider>();
    collider->SetMesh(std::move(v), std::move(t));
    collider->SetFriction(0);  // cars slide on their boxes: the grip is the car physics' own
    return go;
  }

  // A car: 2 m wide, 1 m high, 4 m long, its origin on the ground plane under the middle, wheels at the
  // corners. The body carries the box collider and the wheels.
  static CarPhysics* Car(const std::string& name, Vector3 position, float mass = 1000.0f) {
    GameObject* car = scene()->CreateGameObject(name);
    car->layer = kCarLayer;
    car->transform()->SetPosition(position);
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    GameObject* body = scene()->CreateGameObject("body", car->transform());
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
        w->transform()->SetLocalScale({0.3f, 0.7f, 0.7f});
        carBody->wheels.push_back(w->transform());
      }
    auto* physics = car->AddComponent<CarPhysics>();
    physics->groundLayers = 1 << kGroundLayer;
    physics->Initialize();
    return physics;
  }

  // The default oval is gentle enough for the paved handling's tightest turn (33 m).
  static TrackManager* Track(float minX = 70, float maxX = 90, float minZ = 60, float maxZ = 80) {
    GameObject* go = scene()->CreateGameObject("track");
    auto* track = go->AddComponent<TrackManager>();
    track->minXRadius = minX;
    track->maxXRadius = maxX;
    track->minZRadius = minZ;
    track->maxZRadius = maxZ;
    track->pitLaneXRadius = minX - 8;
    track->pitLaneZRadius = minZ - 8;
    GameObject* pits = scene()->CreateGameObject("pits");
    track->pitLaneParent = pits->transform();
    GameObject* stall = scene()->CreateGameObject("stall", pits->transform());
    stall->transform()->SetPosition({minX - 8, 0.5f, 0});
    track->SetInstance();
    track->Initialize();
    return track;
  }

  static GraphicsManager* Effects() {
    auto* gm = scene()->CreateGameObject("Graphics")->AddComponent<GraphicsManager>();
    gm->SetInstance();
    gm->Initialize();
    return gm;
  }

  // The velocity of a car in its own frame (lateral, vertical, forward).
  static Vector3 LocalVelocity(const CarPhysics* car) {
    return car->transform()->InverseTransformDirection(car->attachedRigidbody->velocity());
  }
  static void SetLocalVelocity(CarPhysics* car, Vector3 v) {
    car->attachedRigidbody->SetVelocity(car->transform()->TransformDirection(v));
  }
};

}  // namespace ovalon::test
