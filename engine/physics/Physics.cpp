/*
 * Gives game code static access to the one PhysicsSystem: the Physics calls forward to it and keep
 * no state here. A RaycastHit stores the collider but no body; body and transform are looked up
 * from the collider on demand, so the answers follow its current attachment and the collider must
 * still exist when they are asked for.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsSystem.h"

namespace ovalon {

// Null means either that nothing was hit or that the collider has no body above it.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
  if (!collider) return nullptr;
  Rigidbody* body = collider->attachedRigidbody();
  // For a collider on a child object below a body, this is the body's transform, not the child's.
  return body ? body->transform() : collider->transform();
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return PhysicsSystem::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // The hit details land in a local and are dropped; the caller learns only whether something was
  // hit.
  RaycastHit hit;
  return PhysicsSystem::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // The ray's direction is passed on as stored, without being normalised here.
  return PhysicsSystem::Get().Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                        int layerMask, QueryTriggerInteraction triggers) {
  return PhysicsSystem::Get().RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsSystem::Get().IgnoreLayerCollision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsSystem::Get().GetIgnoreLayerCollision(a, b); }
Vector3 Physics::gravity() { return PhysicsSystem::Get().gravity(); }
void Physics::SetGravity(Vector3 gravity) { PhysicsSystem::Get().SetGravity(gravity); }
bool Physics::queriesHitTriggers() { return PhysicsSystem::Get().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsSystem::Get().SetQueriesHitTriggers(hit); }
void Physics::SyncTransforms() { PhysicsSystem::Get().SyncTransforms(); }

}  // namespace ovalon
