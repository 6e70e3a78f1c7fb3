// One physics step of a race: 21 cars (boxes) driving round a triangle-mesh oval, each probing the ground
// with a pair of downward rays every step. The same world is stepped through the engine's physics facade
// and directly through Bullet (same shapes, same rays); BM_FacadeOverRaw reports the ratio. The plain-Bullet
// world is made by the engine's own set-up (physics/internal/BulletSetup: Bullet's parts, contact callbacks,
// world settings and body defaults), so only our contact code sets the two apart. The facade meets the flat
// oval by its plane (box corners and plane rays) where plain Bullet walks its triangles, so the ratio is
// well below 1.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/BulletSetup.h"
#include "engine/physics/internal/PhysicsSystem.h"

namespace ovalon {
namespace {

constexpr int kCars = 21;
constexpr int kSegments = 160;  // 320 triangles
constexpr float kRadiusX = 150, kRadiusZ = 100, kWidth = 30;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 25;
const Vector3 kCarSize{1.8f, 1.2f, 4.2f};
// The probes start 0.5 m above the bottom of the car and reach 0.6 m down, as the cars' own do.
constexpr float kProbeHeight = 0.5f - 0.6f, kProbeLength = 0.6f;

struct Oval {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  Oval() {
    for (int i = 0; i < kSegments; ++i) {
      float a = 6.2831853f * i / kSegments;
      float c = std::cos(a), s = std::sin(a);
      vertices.push_back({(kRadiusX - kWidth / 2) * c, 0, (kRadiusZ - kWidth / 2) * s});
      vertices.push_back({(kRadiusX + kWidth / 2) * c, 0, (kRadiusZ + kWidth / 2) * s});
    }
    for (int i = 0; i < kSegments; ++i) {
      int a = 2 * i, b = 2 * i + 1, c = 2 * ((i + 1) % kSegments), d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  }
};

Vector3 StartPosition(int car) {
  float a = 6.2831853f * car / kCars;
  float lane = -8.0f + 16.0f * static_cast<float>(car % 3) / 2;
  return {(kRadiusX + lane) * std::cos(a), 0.6f, (kRadiusZ + lane) * std::sin(a)};
}

// Velocity towards a point a little further round the car's own ellipse, keeping the vertical speed.
Vector3 DriveVelocity(Vector3 p, float verticalSpeed) {
  float rx = std::sqrt(p.x * p.x + p.z * p.z * (kRadiusX * kRadiusX) / (kRadiusZ * kRadiusZ));
  float rz = rx * kRadiusZ / kRadiusX;
  float a = std::atan2(p.z / rz, p.x / rx) + kSpeed * kStep / rx;
  Vector3 target{rx * std::cos(a), p.y, rz * std::sin(a)};
  Vector3 v = (target - p) / kStep;
  return {v.x, verticalSpeed, v.z};
}

// ---- Through the facade ----
struct FacadeRace {
  std::vector<Rigidbody*> cars;
  int hits = 0;
  FacadeRace() {
    Engine::Reset();
    Scene* scene = SceneManager::GetActiveScene();
    Oval oval;
    GameObject* ground = scene->CreateGameObject("oval");
    ground->AddComponent<MeshCollider>()->SetMesh(oval.vertices, oval.triangles);
    for (int i = 0; i < kCars; ++i) {
      GameObject* car = scene->CreateGameObject("car");
      car->layer = 8;
      car->transform()->SetPosition(StartPosition(i));
      car->AddComponent<BoxCollider>()->SetSize(kCarSize);
      auto* body = car->AddComponent<Rigidbody>();
      body->SetMass(1000);
      cars.push_back(body);
    }
    for (int i = 0; i < 50; ++i) Step();
  }
  ~FacadeRace() { Engine::Reset(); }
  void Step() {
    RaycastHit hit;
    for (Rigidbody* car : cars) {
      Transform* t = car->transform();
      Vector3 down = -t->up();
      hits += Physics::Raycast(t->TransformPoint({-0.9f, kProbeHeight, 0}), down, hit, kProbeLength, 1);
      hits += Physics::Raycast(t->TransformPoint({0.9f, kProbeHeight, 0}), down, hit, kProbeLength, 1);
      car->SetVelocity(DriveVelocity(car->position(), car->velocity().y));
    }
    PhysicsSystem& physics = PhysicsSystem::Get();
    physics.Step(kStep);
    physics.DeliverCallbacks();
  }
};

// ---- Directly through Bullet ----
// The engine's Bullet parts, contact callbacks (averaged friction and restitution, contacts on the mesh
// smoothed over its inner edges), world settings and body defaults, without our contact code: the cars meet
// the oval through Bullet's convex-triangle search and are held up by Bullet's solver.
struct RawRace {
  physics::BulletWorldParts parts = physics::MakeBulletWorldParts();
  btDiscreteDynamicsWorld world{parts.dispatcher.get(), parts.broadphase.get(), parts.solver.get(),
                                parts.configuration.get()};
  Oval oval;
  std::vector<btScalar> vertices;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btBvhTriangleMeshShape> groundShape;
  btTriangleInfoMap groundEdges;
  btCollisionObject ground;
  btBoxShape carShape{btVector3(kCarSize.x / 2, kCarSize.y / 2, kCarSize.z / 2)};
  std::vector<std::unique_ptr<btRigidBody>> cars;
  int hits = 0;

  RawRace() {
    physics::InstallContactCallbacks();
    physics::ConfigureWorld(world, physics::ToBt(Physics::gravity()));
    for (Vector3 v : oval.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(oval.triangles.size() / 3),
                                                        oval.triangles.data(), 3 * static_cast<int>(sizeof(int)),
                                                        static_cast<int>(oval.vertices.size()), vertices.data(),
                                                        3 * static_cast<int>(sizeof(btScalar)));
    groundShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
    btGenerateInternalEdgeInfo(groundShape.get(), &groundEdges);
    ground.setCollisionShape(groundShape.get());
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    ground.setFriction(0.6f);
    world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    btVector3 inertia;
    carShape.calculateLocalInertia(1000, inertia);
    for (int i = 0; i < kCars; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(1000, nullptr, &carShape, inertia);
      physics::ApplyBodyDefaults(info);
      Vector3 p = StartPosition(i);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      // The engine's default angular drag 0.05 (w /= 1 + 0.05 dt per step) as Bullet damping.
      info.m_angularDamping = 1 - std::pow(1 / (1 + 0.05f * kStep), 1 / kStep);
      cars.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(cars.back().get());
    }
    for (int i = 0; i < 50; ++i) Step();
  }
  ~RawRace() {
    for (auto& car : cars) world.removeRigidBody(car.get());
    world.removeCollisionObject(&ground);
  }
  void Step() {
    for (auto& car : cars) {
      const btTransform& pose = car->getWorldTransform();
      btVector3 down = -pose.getBasis().getColumn(1);
      for (float side : {-0.9f, 0.9f}) {
        btVector3 from = pose * btVector3(side, kProbeHeight, 0);
        btCollisionWorld::ClosestRayResultCallback ray(from, from + down * kProbeLength);
        ray.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
        world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        hits += ray.hasHit();
      }
      btVector3 o = pose.getOrigin();
      Vector3 v = DriveVelocity({o.x(), o.y(), o.z()}, car->getLinearVelocity().y());
      car->setLinearVelocity(btVector3(v.x, v.y, v.z));
      car->activate(true);
    }
    world.stepSimulation(kStep, 0, kStep);
  }
};

void BM_FacadeStep(benchmark::State& state) {
  FacadeRace race;
  for (auto _ : state) race.Step();
  state.counters["grounded_rays"] = benchmark::Counter(race.hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FacadeStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_RawBulletStep(benchmark::State& state) {
  RawRace race;
  for (auto _ : state) race.Step();
  state.counters["grounded_rays"] = benchmark::Counter(race.hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Alternates batches of both so that both see the same machine state; reports the per-step costs and the
// facade's overhead factor (goal: at most 1.2).
void BM_FacadeOverRaw(benchmark::State& state) {
  FacadeRace facade;
  RawRace raw;
  using Clock = std::chrono::steady_clock;
  double facadeSeconds = 0, rawSeconds = 0;
  int64_t steps = 0;
  constexpr int kBatch = 50;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) facade.Step();
    auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) raw.Step();
    auto t2 = Clock::now();
    facadeSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    steps += kBatch;
  }
  state.counters["facade_us"] = facadeSeconds / static_cast<double>(steps) * 1e6;
  state.counters["raw_us"] = rawSeconds / static_cast<double>(steps) * 1e6;
  state.counters["ratio"] = facadeSeconds / rawSeconds;
}
BENCHMARK(BM_FacadeOverRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ovalon

BENCHMARK_MAIN();
