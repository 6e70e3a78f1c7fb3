#pragma once
// A small scene fixture for the physics tests: a triangle-mesh ground, boxes, and a component that logs the
// collision and trigger callbacks its object receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace ovalon::test {

// Records every callback of its object; contacts are copied (the callback's data lives only for the call).
class ContactLog : public Behaviour {
 public:
  enum class Kind { Enter, Exit, TriggerEnter, TriggerExit };
  struct Entry {
    Kind kind = Kind::Enter;
    Collider* other = nullptr;
    GameObject* otherObject = nullptr;
    Rigidbody* otherBody = nullptr;
    Vector3 relativeVelocity;
    Vector3 impulse;
    std::vector<ContactPoint> contacts;
  };
  void OnCollisionEnter(const Collision& c) override { Add(Kind::Enter, c); }
  void OnCollisionExit(const Collision& c) override { Add(Kind::Exit, c); }
  void OnTriggerEnter(Collider& other) override { AddTrigger(Kind::TriggerEnter, other); }
  void OnTriggerExit(Collider& other) override { AddTrigger(Kind::TriggerExit, other); }
  int Count(Kind kind) const {
    int n = 0;
    for (const Entry& e : entries) n += e.kind == kind;
    return n;
  }
  const Entry* First(Kind kind) const {
    for (const Entry& e : entries)
      if (e.kind == kind) return &e;
    return nullptr;
  }
  std::vector<Entry> entries;

 private:
  void AddTrigger(Kind kind, Collider& other) {
    Entry e;
    e.kind = kind;
    e.other = &other;
    entries.push_back(std::move(e));
  }
  void Add(Kind kind, const Collision& c) {
    Entry e{kind, c.collider, c.gameObject, c.rigidbody, c.relativeVelocity, c.impulse, {}};
    e.contacts.assign(c.contacts().begin(), c.contacts().end());
    entries.push_back(std::move(e));
  }
};

class PhysicsTest : public ::testing::Test {
 public:
  static constexpr double kStep = 0.02;  // one frame = one fixed step

  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  void Reset() {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    Physics::SetGravity({0, -9.81f, 0});
    Physics::SetQueriesHitTriggers(false);
    for (int a = 0; a < 32; ++a)
      for (int b = a; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
  }
  Scene* scene() { return SceneManager::GetActiveScene(); }
  GameObject* Make(const std::string& name, Vector3 position = {}, GameObject* parent = nullptr) {
    GameObject* go = scene()->CreateGameObject(name, parent ? parent->transform() : nullptr);
    if (parent) go->transform()->SetLocalPosition(position);
    else go->transform()->SetPosition(position);
    return go;
  }
  // A flat square of triangles at height y, `half` wide each way, `cells` x `cells` quads.
  GameObject* Ground(float y = 0, float half = 20, int cells = 4, int layer = 0) {
    GameObject* go = Make("ground", {0, y, 0});
    go->layer = layer;
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int i = 0; i <= cells; ++i)
      for (int j = 0; j <= cells; ++j)
        v.push_back({-half + 2 * half * i / cells, 0, -half + 2 * half * j / cells});
    for (int i = 0; i < cells; ++i)
      for (int j = 0; j < cells; ++j) {
        int a = i * (cells + 1) + j, b = a + 1, c = a + cells + 1, d = c + 1;
        t.insert(t.end(), {a, b, d, a, d, c});
      }
    go->AddComponent<MeshCollider>()->SetMesh(std::move(v), std::move(t));
    return go;
  }
  // A box collider on its own object; with mass > 0 it gets a Rigidbody.
  GameObject* Box(const std::string& name, Vector3 position, Vector3 size = {1, 1, 1}, float mass = 1) {
    GameObject* go = Make(name, position);
    go->AddComponent<BoxCollider>()->SetSize(size);
    if (mass > 0) go->AddComponent<Rigidbody>()->SetMass(mass);
    return go;
  }
  static void Steps(int n) { Engine::RunFrames(n, kStep); }
};

}  // namespace ovalon::test
