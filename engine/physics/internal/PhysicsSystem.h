#pragma once
// The physics layer's part in the frame. One world for every loaded scene (created when the first collider
// or body appears and dropped when the last one leaves, so a run that starts from an empty world is a pure
// function of its inputs). Each fixed step:
//   1. transforms the game moved teleport their bodies and colliders; kinematic bodies take their
//      MovePosition targets; drag is applied and the velocities going into the step are kept;
//   2. the world steps once by the fixed step (no substeps);
//   3. dynamic bodies write their poses to their transforms;
//   4. touching contacts are grouped by collider pair and diffed against the last step's pairs;
// then, after every system has stepped, the enter and exit callbacks go out (OnAfterFixedStep).
// Only contact points with a distance <= 0 count as touching.
#include "engine/physics/internal/Private.h"

#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/internal/ContactTracker.h"
#include "engine/physics/internal/MassProperties.h"

namespace ovalon {

class Collider;
class GameObject;
class Rigidbody;

namespace physics {
class PhysicsWorld;
struct LayerMatrix;
}  // namespace physics

class PhysicsSystem final : public EngineSystem {
 public:
  // The instance, created and registered with the Engine on first use.
  static PhysicsSystem& Get();

  // ---- Called by the components ----
  void RegisterCollider(Collider& collider);
  void UnregisterCollider(Collider& collider);
  // Trigger flag changed: the collider leaves and re-enters the world.
  void ReregisterCollider(Collider& collider);
  void RegisterBody(Rigidbody& body);
  void UnregisterBody(Rigidbody& body);
  // A collider's shape parameters changed: standalone shapes are rebuilt now, bodies before the next query.
  void ColliderShapeChanged(Collider& collider);
  // Rebuilds the body's compound shape, mass properties and pose from its colliders and transform now.
  void RebuildBody(Rigidbody& body);
  // Brings the body's shape up to date if a collider changed (before reading mass properties).
  void EnsureBodyCurrent(Rigidbody& body);
  // Brings the collider's shape up to date (before a single-collider query).
  void EnsureColliderCurrent(Collider& collider);
  // Places the body at its transform's pose now.
  void TeleportBody(Rigidbody& body);
  // Kinematic flag, gravity use: refresh the body's object in the world.
  void RefreshBody(Rigidbody& body);

  // ---- Physics ----
  void SyncTransforms();
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers);
  int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  Vector3 gravity() const { return m_gravity; }
  void SetGravity(Vector3 gravity);
  bool queriesHitTriggers() const { return m_queriesHitTriggers; }
  void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }

  // Steps the world once (what the Engine's fixed step does), without the callbacks.
  void Step(float dt);
  // Delivers the callbacks of the last step.
  void DeliverCallbacks();

  bool hasWorld() const { return m_world != nullptr; }
  physics::PhysicsWorld* world() const { return m_world.get(); }

  // ---- EngineSystem ----
  void OnFixedStep(float dt) override;
  void OnAfterFixedStep() override;
  void OnReset() override;

  ~PhysicsSystem() override;

 private:
  PhysicsSystem();
  physics::PhysicsWorld& EnsureWorld();
  void ReleaseWorldIfEmpty();
  Rigidbody* FindBodyFor(const Collider& collider) const;
  bool WantsRegistration(const Collider& collider) const;
  void ApplyBodyFlags(Rigidbody& body);
  void MarkBodyDirty(Rigidbody& body);
  void FlushRebuilds();
  void AddStandalone(Collider& collider);
  void RemoveStandalone(Collider& collider);
  void Detach(Collider& collider);
  void UpdateCollider(Collider& collider);
  void PreStep(float dt);
  void PostStep();
  void CollectContacts();
  void Deliver(GameObject* receiver, const Collision* collision, Collider* other, bool enter);
  void DeliverToSide(Collider& self, Collider& other, const physics::ContactEvent& event, bool sideA);
  Vector3 PreStepVelocityAt(const Rigidbody* body, Vector3 point) const;

  std::unique_ptr<physics::LayerMatrix> m_matrix;
  std::unique_ptr<physics::PhysicsWorld> m_world;
  Vector3 m_gravity{0, -9.81f, 0};
  bool m_queriesHitTriggers = false;
  std::vector<Collider*> m_colliders;
  std::vector<Rigidbody*> m_bodies;
  std::vector<Collider*> m_scratch;
  std::vector<ContactPoint> m_contactScratch;
  std::vector<physics::MassElement> m_massScratch;
  physics::ContactTracker m_tracker;
  int m_dispatchDepth = 0;
  bool m_bodiesDirty = false;
};

}  // namespace ovalon
