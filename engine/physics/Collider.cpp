/*
 * Ties a collider component to the physics system through its proxy, whose state selects the path
 * taken. While the state is Off, a shape change is only marked and ray casts miss; once
 * registered, changes are passed on so that the shape or the owning body can be updated. Enabling
 * registers the collider, and disabling or destroying it unregisters it.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/PhysicsProxies.h"
#include "engine/physics/internal/PhysicsSystem.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace ovalon {

using physics::ColliderState;

Collider::Collider() : m_proxy(std::make_unique<physics::ColliderProxy>(*this)) {}

Collider::~Collider() {
  if (m_proxy->state != ColliderState::Off) PhysicsSystem::Get().UnregisterCollider(*this);
}

void Collider::OnEnableInternal() { PhysicsSystem::Get().RegisterCollider(*this); }

void Collider::OnDisableInternal() { PhysicsSystem::Get().UnregisterCollider(*this); }

void Collider::SetTrigger(bool trigger) {
  if (m_isTrigger == trigger) return;
  m_isTrigger = trigger;
  if (m_proxy->state != ColliderState::Off) PhysicsSystem::Get().ReregisterCollider(*this);
}

void Collider::SetFriction(float friction) {
  m_friction = friction;
  if (m_proxy->object) m_proxy->object->setFriction(friction);
  // An attached collider is part of its body's compound, so the body is rebuilt, after m_friction
  // already holds the new value.
  if (m_proxy->state == ColliderState::Attached) PhysicsSystem::Get().RebuildBody(*m_proxy->body);
}

void Collider::SetBounciness(float bounciness) {
  m_bounciness = bounciness;
  if (m_proxy->object) m_proxy->object->setRestitution(bounciness);
  if (m_proxy->state == ColliderState::Attached) PhysicsSystem::Get().RebuildBody(*m_proxy->body);
}

void Collider::ShapeChanged() {
  if (m_proxy->state == ColliderState::Off) {
    m_proxy->shapeDirty = true;
    return;
  }
  PhysicsSystem::Get().ColliderShapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // While registered, the proxy already knows the body, or null for a static collider. Otherwise
  // the search starts at the collider's own object and climbs, skipping bodies about to be
  // destroyed.
  if (m_proxy->state != ColliderState::Off) return m_proxy->body;
  for (const Transform* t = transform(); t; t = t->parent()) {
    Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>();
    if (body && !body->isPendingDestroy()) return body;
  }
  return nullptr;
}

Bounds Collider::bounds() const {
  if (m_proxy->state == ColliderState::Off) return Bounds(transform()->position(), Vector3::zero());
  // Must run before the shape and pose are read; the const_cast is needed because refreshing
  // changes the proxy, though the query is const.
  PhysicsSystem::Get().EnsureColliderCurrent(const_cast<Collider&>(*this));
  btVector3 lo, hi;
  m_proxy->shape->getAabb(m_proxy->LeafWorldTransform(), lo, hi);
  Bounds b;
  b.SetMinMax(physics::FromBt(lo), physics::FromBt(hi));
  return b;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (m_proxy->state == ColliderState::Off) return false;
  PhysicsSystem::Get().EnsureColliderCurrent(const_cast<Collider&>(*this));
  // The shape can still be null after the refresh, which counts as a miss.
  if (!m_proxy->shape) return false;
  return physics::RaycastShape(*m_proxy->shape, m_proxy->LeafWorldTransform(), const_cast<Collider*>(this),
                               ray.origin, ray.direction, maxDistance, hit);
}

}  // namespace ovalon
