// PhysicsSystem: collecting touching contacts after a step and delivering the enter/exit callbacks.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/PhysicsProxies.h"
#include "engine/physics/internal/PhysicsSystem.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace ovalon {

using physics::ColliderState;

namespace {
// Contact points at most this far apart count as touching (Bullet keeps points up to its contact margin apart).
constexpr btScalar kTouchingDistance = 0;
}  // namespace

// Merges two contact sources into one tracker pass: Bullet's manifolds and the world's own ground
// contacts. Everything has to be added between BeginStep and EndStep, because pairs seen in this
// step are compared with those of the last one.
void PhysicsSystem::CollectContacts() {
  m_tracker.BeginStep();
  btCollisionDispatcher& dispatcher = m_world->dispatcher();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    int count = manifold->getNumContacts();
    // Bullet can keep a manifold while two objects are merely near each other, so one without
    // points is no contact.
    if (count == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    auto* t0 = static_cast<const physics::ObjectTag*>(o0->getUserPointer());
    auto* t1 = static_cast<const physics::ObjectTag*>(o1->getUserPointer());
    // Applies the broadphase filter's pair rule again, with the tags as they stand now.
    if (!t0 || !t1 || !physics::PairAllowed(*t0, *t1)) continue;
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      // Zero counts as touching: a distance of 0.01 is skipped, while 0 and -0.01 are kept.
      if (point.getDistance() > kTouchingDistance) continue;  // near but not touching
      // For a compound body the point's index selects the child shape, so the contact goes to that
      // child's collider. An index outside the children gives null and the point is dropped.
      Collider* c0 = physics::ColliderOf(o0, point.m_index0);
      Collider* c1 = physics::ColliderOf(o1, point.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      Vector3 at = physics::FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
      // Bullet's normal lies on body 1 and points towards body 0.
      m_tracker.Add(c0, c1, at, physics::FromBt(point.m_normalWorldOnB), point.getDistance(),
                    point.getAppliedImpulse());
    }
  }
  // Boxes on flat ground touch it where their corners reach the plane.
  for (const physics::GroundContact& contact : m_world->groundSupport().contacts()) {
    if (contact.distance > kTouchingDistance) continue;
    Collider* box = physics::ColliderOf(contact.body, contact.child);
    // With index -1, ColliderOf finds a collider only on a shape that is not a compound.
    Collider* ground = physics::ColliderOf(contact.ground, -1);
    if (!box || !ground) continue;
    // The reported point is midway between the plane and the corner. With an upward normal, a
    // plane point at height 0 and distance -0.02, the corner is at -0.02 and the midpoint at
    // -0.01.
    const btVector3 corner = contact.point + contact.normal * contact.distance;
    m_tracker.Add(box, ground, physics::FromBt((contact.point + corner) * btScalar(0.5)), physics::FromBt(contact.normal),
                  contact.distance, contact.impulse);
  }
  m_tracker.EndStep();
}

// Uses the velocities kept from before the step, since the solver has already changed the current
// ones. A missing body counts as standing still. With no linear velocity and a spin of (0,0,2), a
// point 1 along x from the centre moves at (0,2,0).
Vector3 PhysicsSystem::PreStepVelocityAt(const Rigidbody* body, Vector3 point) const {
  if (!body) return Vector3::zero();
  const physics::BodyProxy& bp = body->proxy();
  Vector3 com = physics::FromBt(bp.body->getWorldTransform().getOrigin());
  if (body->isKinematic()) return body->GetPointVelocity(point);
  return bp.preVelocity + Vector3::Cross(bp.preAngularVelocity, point - com);
}

// A null collision selects the trigger callbacks, which receive the other collider instead.
void PhysicsSystem::Deliver(GameObject* receiver, const Collision* collision, Collider* other, bool enter) {
  if (!receiver) return;
  for (int i = 0; i < receiver->componentCount(); ++i) {
    // Checked before each component, because the previous callback may have deactivated the
    // receiver; the remaining components then hear nothing.
    if (!receiver->activeInHierarchy()) return;
    Component* component = receiver->GetComponentAt(i);
    if (component->isPendingDestroy()) continue;
    if (collision) {
      if (enter) component->OnCollisionEnter(*collision);
      else component->OnCollisionExit(*collision);
    } else {
      if (enter) component->OnTriggerEnter(*other);
      else component->OnTriggerExit(*other);
    }
  }
}

void PhysicsSystem::DeliverToSide(Collider& self, Collider& other, const physics::ContactEvent& event, bool sideA) {
  Rigidbody* selfBody = self.proxy().body;
  GameObject* first = self.gameObject();
  // The body's object is a second receiver only when it differs from the collider's own, so no
  // object is told twice.
  GameObject* second = selfBody && selfBody->gameObject() != first ? selfBody->gameObject() : nullptr;
  if (self.isTrigger() || other.isTrigger()) {
    Deliver(first, nullptr, &other, event.enter);
    // The first receiver's callbacks may have switched either collider off, which cancels the
    // second delivery.
    if (self.proxy().state != ColliderState::Off && other.proxy().state != ColliderState::Off)
      Deliver(second, nullptr, &other, event.enter);
    return;
  }

  Rigidbody* otherBody = other.proxy().body;
  Collision collision;
  collision.collider = &other;
  collision.rigidbody = otherBody;
  collision.gameObject = otherBody ? otherBody->gameObject() : other.gameObject();
  collision.transform = collision.gameObject->transform();
  m_contactScratch.clear();
  // Samples are stored once per pair, so side B sees them mirrored: a normal of (0,1,0) with
  // impulse 3 adds (0,-3,0) to its total.
  float sign = sideA ? 1.0f : -1.0f;
  auto samples = m_tracker.samples().subspan(event.pair.first, event.pair.count);
  for (const physics::ContactSample& s : samples) {
    Vector3 normal = s.normal * sign;
    m_contactScratch.push_back(ContactPoint{s.point, normal, &self, &other, s.separation});
    collision.impulse += normal * s.impulse;
  }
  if (!samples.empty()) {
    Vector3 at = samples.front().point;
    // Other minus self: falling at (0,-5,0) onto a static collider gives (0,5,0).
    collision.relativeVelocity = PreStepVelocityAt(otherBody, at) - PreStepVelocityAt(selfBody, at);
  } else {
    // Without samples there is no point to measure at, so the bodies' current linear velocities
    // are used.
    collision.relativeVelocity = (otherBody ? otherBody->velocity() : Vector3::zero()) -
                                 (selfBody ? selfBody->velocity() : Vector3::zero());
  }
  collision.m_contacts = m_contactScratch;
  Deliver(first, &collision, &other, event.enter);
  if (self.proxy().state != ColliderState::Off && other.proxy().state != ColliderState::Off)
    Deliver(second, &collision, &other, event.enter);
}

void PhysicsSystem::DeliverCallbacks() {
  if (!m_world) return;
  ++m_dispatchDepth;
  auto events = m_tracker.events();
  for (size_t i = 0; i < events.size(); ++i) {
    const physics::ContactEvent& event = events[i];
    Collider* a = event.pair.a;
    Collider* b = event.pair.b;
    if (a->proxy().state == ColliderState::Off || b->proxy().state == ColliderState::Off) continue;
    DeliverToSide(*a, *b, event, true);
    // Side A's callbacks may have switched off either collider, so the state is read again before
    // side B is told.
    if (a->proxy().state == ColliderState::Off || b->proxy().state == ColliderState::Off) continue;
    DeliverToSide(*b, *a, event, false);
  }
  // Cleared so that another call before the next step does not repeat these events.
  m_tracker.ClearEvents();
  --m_dispatchDepth;
  // Callbacks may have removed the last collider or body, so this waits until the events are
  // finished with and the depth is lowered.
  ReleaseWorldIfEmpty();
}

}  // namespace ovalon
