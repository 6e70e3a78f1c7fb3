// A steady run with physics allocates nothing per frame or per physics step: bodies resting on and driving
// over a mesh ground, ground probes by ray cast, cars crossing a trigger (enter and exit every lap), a
// kinematic mover, pooled bodies and triggers going out of use and back, collision callbacks, and routines
// waiting for the physics step.
#include "PhysicsTestSupport.h"

#include <cmath>

#include "engine/core/Routine.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

// Drives its body round a circle like a car: sets the velocity each physics step and probes the ground
// under both sides.
class Driver : public Behaviour {
 public:
  float radius = 8, speed = 6, phase = 0;
  int grounded = 0;
  void FixedUpdate() override {
    auto* body = GetComponent<Rigidbody>();
    Vector3 p = body->position();
    float angle = std::atan2(p.z, p.x) + 0.5f * speed / radius * static_cast<float>(PhysicsTest::kStep);
    Vector3 target{radius * std::cos(angle), p.y, radius * std::sin(angle)};
    Vector3 v = (target - p) / static_cast<float>(PhysicsTest::kStep);
    body->SetVelocity({v.x, body->velocity().y, v.z});
    body->AddForceAtPosition(transform()->right() * -0.01f, transform()->TransformPoint({0, -0.3f, 0}),
                             ForceMode::VelocityChange);
    RaycastHit hit;
    for (float side : {-0.4f, 0.4f})
      grounded += Physics::Raycast(transform()->TransformPoint({side, 0.5f, 0}), -transform()->up(), hit, 0.6f + 0.5f,
                                   1 << 0);
  }
};

class Counter : public Behaviour {
 public:
  int enters = 0, exits = 0, triggers = 0, fixedWaits = 0;
  float strongest = 0;
  void OnEnable() override { StartRoutine(WaitSteps()); }
  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    for (const ContactPoint& p : c.contacts())
      strongest = std::max(strongest, std::fabs(Vector3::Dot(p.normal, c.relativeVelocity)));
  }
  void OnCollisionExit(const Collision&) override { ++exits; }
  void OnTriggerEnter(Collider&) override { ++triggers; }
  void OnTriggerExit(Collider&) override { ++triggers; }
  Routine WaitSteps() {
    while (true) {
      co_await WaitForFixedUpdate();
      ++fixedWaits;
    }
  }
};

// Takes a pooled racer (a body made of child colliders) and a pooled coin (a static trigger) out of use
// and back, as the spawner does during a run.
class Pool : public Behaviour {
 public:
  GameObject* racer = nullptr;
  GameObject* coin = nullptr;
  int step = 0, toggles = 0;
  void FixedUpdate() override {
    if (++step % 25 != 0) return;
    GameObject* go = (step / 25) % 2 ? racer : coin;
    go->SetActive(!go->activeSelf());
    if (go == racer && go->activeSelf()) {
      go->transform()->SetPositionAndRotation({0, 1, 30}, Quaternion::identity());
      go->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
    }
    ++toggles;
  }
};

class Sweeper : public Behaviour {
 public:
  int step = 0;
  void FixedUpdate() override {
    ++step;
    GetComponent<Rigidbody>()->MovePosition({20 + 3 * std::sin(0.05f * step), 0.5f, 0});
  }
};

using PhysicsAllocations = PhysicsTest;

TEST_F(PhysicsAllocations, SteadyStepsWithContactsCallbacksAndRayCastsAllocateNothing) {
  Ground(0, 40, 8);
  std::vector<Counter*> counters;
  std::vector<Driver*> drivers;
  for (int i = 0; i < 21; ++i) {
    float a = 6.2831853f * i / 21;
    GameObject* car = Box("car" + std::to_string(i), {8 * std::cos(a), 0.5f, 8 * std::sin(a)}, {0.8f, 0.6f, 1.6f}, 2);
    car->AddComponent<Driver>()->phase = a;
    drivers.push_back(car->GetComponent<Driver>());
    counters.push_back(car->AddComponent<Counter>());
  }
  GameObject* gate = Box("gate", {8, 1, 0}, {4, 2, 0.5f}, 0);
  gate->GetComponent<Collider>()->SetTrigger(true);
  GameObject* sweeper = Box("sweeper", {20, 0.5f, 0}, {1, 1, 6}, 1);
  sweeper->GetComponent<Rigidbody>()->SetKinematic(true);
  sweeper->AddComponent<Sweeper>();
  Box("pushed", {22, 0.5f, 0}, {1, 1, 1}, 1);
  GameObject* racer = Make("racer", {0, 1, 30});
  racer->AddComponent<Rigidbody>()->SetMass(3);
  Make("shell", {0, 0, 0.5f}, racer)->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 2});
  Make("roof", {0, 0.4f, 0}, racer)->AddComponent<BoxCollider>()->SetSize({0.8f, 0.3f, 1});
  GameObject* coin = Box("coin", {8, 1, 4}, {0.5f, 0.5f, 0.1f}, 0);
  coin->GetComponent<Collider>()->SetTrigger(true);
  auto* pool = Make("pool")->AddComponent<Pool>();
  pool->racer = racer;
  pool->coin = coin;

  Steps(300);  // warm-up: every pair, manifold and pool has been seen
  int triggersBefore = 0;
  for (Counter* c : counters) triggersBefore += c->triggers;

  AllocationCounter::Scope scope;
  Steps(300);
  EXPECT_EQ(scope.count(), 0);

  int triggers = 0, waits = 0, grounded = 0;
  for (Counter* c : counters) {
    triggers += c->triggers;
    waits += c->fixedWaits;
  }
  for (Driver* d : drivers) grounded += d->grounded;
  EXPECT_GT(triggers, triggersBefore);  // the cars kept crossing the gate during the counted steps
  EXPECT_GE(pool->toggles, 20);
  EXPECT_GE(waits, 21 * 600 - 21);
  EXPECT_GT(grounded, 21 * 2 * 500);
}

}  // namespace
}  // namespace ovalon::test
