#include "engine/physics/internal/GroundSupport.h"

#include <BulletDynamics/ConstraintSolver/btContactSolverInfo.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/internal/FlatGround.h"

namespace ovalon::physics {

namespace {

// A body rests on at most a few boxes' corners at once (more are left out).
constexpr size_t kMaxBodyContacts = 16;
// Corners come to rest this far into the ground, so that a box lying on it stays touching it from step to
// step rather than hovering at a distance of zero give or take the rounding.
constexpr btScalar kRestingDepth = 0.005f;
// Solver passes stop once a whole pass changes no corner's speed by more than this (m/s: 0.1 mm/s).
constexpr btScalar kSettledSpeed = btScalar(1e-4);
// Room for a full field's corners and bodies before the first step.
constexpr size_t kReservedContacts = 512;
constexpr size_t kReservedBodies = 256;

// Filled in for each contact before it is used (left uninitialised in the array).
struct Row {
  btVector3 r;         // from the centre of mass to the box's corner
  btVector3 friction;  // accumulated friction impulse, in the ground plane
  btScalar inverseK;   // 1 / effective mass along the normal
  btScalar target;     // wanted normal velocity after the step
  btScalar push;       // wanted separation speed from the position correction
  btScalar accumulated, pushAccumulated;
};

}  // namespace

bool GroundSupports(const btCollisionObject* boxObject, const btCollisionObject* groundObject) {
  const btRigidBody* body = btRigidBody::upcast(boxObject);
  return body && body->getInvMass() > 0 && !body->isStaticOrKinematicObject() && body->hasContactResponse() &&
         groundObject->hasContactResponse();
}

GroundSupport::GroundSupport() {
  m_contacts.reserve(kReservedContacts);
  m_bodies.reserve(kReservedBodies);
}

void GroundSupport::Clear() {
  std::erase_if(m_contacts, [](const GroundContact& c) { return c.body->isActive(); });
  for (GroundContact& c : m_contacts) c.fresh = false;
}

void GroundSupport::HandOverTouching(btDispatcher& dispatcher) {
  // Stamps count steps and stay unique for a long time: no body keeps a mark from an earlier step.
  m_stamp = m_stamp == INT32_MAX ? 1 : m_stamp + 1;
  bool any = false;
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
    // The ground itself (the corners of a body it does not hold up are in its manifold) is not something else.
    if (FlatGround::Of(a->getCollisionShape()) || FlatGround::Of(b->getCollisionShape())) continue;
    const_cast<btCollisionObject*>(a)->setUserIndex3(m_stamp);
    const_cast<btCollisionObject*>(b)->setUserIndex3(m_stamp);
    any = true;
  }
  if (!any || m_contacts.empty()) return;
  size_t kept = 0;
  for (const GroundContact& c : m_contacts) {
    if (!c.fresh || !c.manifold || c.body->getUserIndex3() != m_stamp) {
      m_contacts[kept++] = c;
      continue;
    }
    // As Bullet's own result would have added it: the point on each object, the normal on the second.
    btPersistentManifold& m = *c.manifold;
    const bool boxFirst = m.getBody0() == c.body;
    const btVector3 corner = c.point + c.normal * c.distance;
    const btVector3 onA = boxFirst ? corner : c.point, onB = boxFirst ? c.point : corner;
    btManifoldPoint point(m.getBody0()->getWorldTransform().invXform(onA),
                          m.getBody1()->getWorldTransform().invXform(onB), boxFirst ? c.normal : -c.normal,
                          c.distance);
    point.m_positionWorldOnA = onA;
    point.m_positionWorldOnB = onB;
    point.m_combinedFriction = c.friction;
    point.m_combinedRestitution = c.restitution;
    point.m_partId0 = point.m_partId1 = -1;
    point.m_index0 = boxFirst ? c.child : -1;
    point.m_index1 = boxFirst ? -1 : c.child;
    m.addManifoldPoint(point);
  }
  m_contacts.resize(kept);
}

void GroundSupport::Forget(const btCollisionObject* object) {
  std::erase_if(m_contacts, [object](const GroundContact& c) { return c.body == object || c.ground == object; });
}

void GroundSupport::Add(GroundContact contact) {
  contact.order = static_cast<uint32_t>(m_contacts.size());
  m_contacts.push_back(contact);
}

void GroundSupport::Solve(const btContactSolverInfo& info) {
  if (m_contacts.empty()) return;
  // One body's corners together. They arrive together unless a body lies on two flat meshes at once; then
  // they are sorted (by body, then arrival: the same in every run). Bodies do not affect each other here.
  m_bodies.clear();
  bool grouped = true;
  for (size_t i = 0; i < m_contacts.size() && grouped; ++i) {
    if (i > 0 && m_contacts[i].body == m_contacts[i - 1].body) continue;
    grouped = std::find(m_bodies.begin(), m_bodies.end(), m_contacts[i].body) == m_bodies.end();
    m_bodies.push_back(m_contacts[i].body);
  }
  if (!grouped)
    std::sort(m_contacts.begin(), m_contacts.end(), [](const GroundContact& a, const GroundContact& b) {
      const int ia = a.body->getWorldArrayIndex(), ib = b.body->getWorldArrayIndex();
      return ia != ib ? ia < ib : a.order < b.order;
    });
  for (size_t first = 0; first < m_contacts.size();) {
    size_t last = first + 1;
    while (last < m_contacts.size() && m_contacts[last].body == m_contacts[first].body) ++last;
    SolveBody(&m_contacts[first], last - first, info);
    first = last;
  }
}

void GroundSupport::SolveBody(GroundContact* contacts, size_t count, const btContactSolverInfo& info) {
  const btRigidBody& body = *contacts[0].body;
  if (!body.isActive()) return;  // asleep: not moved this step
  const btVector3 one(1, 1, 1);
  if (body.getLinearFactor() == one && body.getAngularFactor() == one) SolveBodyWith<true>(contacts, count, info);
  else SolveBodyWith<false>(contacts, count, info);
}

template <bool kFree>
void GroundSupport::SolveBodyWith(GroundContact* contacts, size_t count, const btContactSolverInfo& info) {
  btRigidBody& body = *contacts[0].body;
  count = std::min(count, kMaxBodyContacts);
  const btScalar dt = info.m_timeStep;
  const btScalar invMass = body.getInvMass();
  const btMatrix3x3& invI = body.getInvInertiaTensorWorld();
  const btVector3 linearFactor = body.getLinearFactor(), angularFactor = body.getAngularFactor();
  // A body free to move and turn every way (every car) has factors of one: the products are left out,
  // which changes no bit of the answer.
  const auto linear = [&](const btVector3& x) -> btVector3 {
    if constexpr (kFree) return x;
    else return x * linearFactor;
  };
  const auto angular = [&](const btVector3& x) -> btVector3 {
    if constexpr (kFree) return x;
    else return x * angularFactor;
  };
  const btVector3 centre = body.getCenterOfMassPosition();
  btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
  btVector3 pushV(0, 0, 0), turnV(0, 0, 0);

  Row rows[kMaxBodyContacts];
  for (size_t i = 0; i < count; ++i) {
    const GroundContact& c = contacts[i];
    Row& row = rows[i];
    row.r = c.point + c.normal * c.distance - centre;
    row.friction.setZero();
    row.push = row.accumulated = row.pushAccumulated = 0;
    const btVector3 rxn = row.r.cross(c.normal);
    const btScalar k = invMass * linear(c.normal).dot(c.normal) + rxn.dot(angular(invI * rxn));
    row.inverseK = k > SIMD_EPSILON ? btScalar(1) / k : 0;
    // As Bullet's own contacts, measured from the resting depth: a corner still above it may close the gap
    // this step, one that bounces hard enough keeps its restitution, one that sinks in further is lifted by
    // error reduction (shallow) or pushed out by position alone (deep, so that it gains no speed from it).
    const btScalar approach = (v + w.cross(row.r)).dot(c.normal);
    btScalar bounce = 0;
    if (c.restitution > 0 && -approach > info.m_restitutionVelocityThreshold) bounce = -approach * c.restitution;
    const btScalar depth = c.distance + kRestingDepth;
    if (depth > 0) {
      row.target = bounce - depth / dt;
    } else if (!info.m_splitImpulse || depth > info.m_splitImpulsePenetrationThreshold) {
      row.target = bounce - depth * info.m_erp / dt;
    } else {
      row.target = bounce;
      row.push = -depth * info.m_erp2 / dt;
    }
  }

  const auto apply = [&](const Row& row, const btVector3& impulse, btVector3& lin, btVector3& ang) {
    lin += linear(impulse) * invMass;
    ang += angular(invI * row.r.cross(impulse));
  };
  // Passes stop early once a whole pass changes no corner's speed by more than a tenth of a millimetre a
  // second (a car resting on its four corners settles in a few).
  const btScalar settled = btScalar(1e-4) / invMass;
  // Corners without friction (a car's on the road: its grip is the car physics' own) skip their friction
  // rows below as long as their normal impulse is a finite number and no friction row has run yet; when
  // that holds for every corner, the friction pass is not walked at all.
  bool frictionless = true;
  for (size_t i = 0; i < count; ++i) frictionless = frictionless && contacts[i].friction == 0;
  bool rubbed = false;  // a friction row has run
  for (int iteration = 0; iteration < info.m_numIterations; ++iteration) {
    btScalar largest = 0;
    bool finite = true;
    for (size_t i = 0; i < count; ++i) {
      const btVector3& n = contacts[i].normal;
      Row& row = rows[i];
      const btScalar vn = (v + w.cross(row.r)).dot(n);
      const btScalar total = std::max(row.accumulated + (row.target - vn) * row.inverseK, btScalar(0));
      const btScalar delta = total - row.accumulated;
      row.accumulated = total;
      finite = finite && std::isfinite(total);
      apply(row, n * delta, v, w);
      largest = std::max(largest, std::fabs(delta));
    }
    for (size_t i = 0; i < count && !(frictionless && finite && !rubbed); ++i) {
      const GroundContact& c = contacts[i];
      Row& row = rows[i];
      const btScalar limit = c.friction * row.accumulated;
      if (limit <= 0 && row.friction.isZero()) continue;
      rubbed = true;
      // Stop the corner sliding over the plane, within the friction cone.
      const btVector3 pv = v + w.cross(row.r);
      const btVector3 slide = pv - c.normal * pv.dot(c.normal);
      const btScalar slideSpeed = slide.length();
      if (slideSpeed < SIMD_EPSILON && row.friction.isZero()) continue;
      const btVector3 direction = slideSpeed > SIMD_EPSILON ? slide / slideSpeed : -row.friction.normalized();
      const btVector3 rxd = row.r.cross(direction);
      const btScalar k = invMass * linear(direction).dot(direction) + rxd.dot(angular(invI * rxd));
      if (k <= SIMD_EPSILON) continue;
      btVector3 total = row.friction - direction * (slideSpeed / k);
      const btScalar size = total.length();
      if (size > limit) total *= size > 0 ? limit / size : 0;
      const btVector3 delta = total - row.friction;
      row.friction = total;
      apply(row, delta, v, w);
      largest = std::max(largest, delta.length());
    }
    if (largest <= settled) break;
  }
  body.setLinearVelocity(v);
  body.setAngularVelocity(w);
  for (size_t i = 0; i < count; ++i) contacts[i].impulse = rows[i].accumulated;

  // Deep corners: pushed out by position, the speed the body carries into the next step untouched.
  bool pushing = false;
  for (size_t i = 0; i < count; ++i) pushing = pushing || rows[i].push > 0;
  if (!pushing) return;
  for (int iteration = 0; iteration < info.m_numIterations; ++iteration) {
    for (size_t i = 0; i < count; ++i) {
      Row& row = rows[i];
      if (row.push <= 0) continue;
      const btVector3& n = contacts[i].normal;
      const btScalar vn = (pushV + turnV.cross(row.r)).dot(n);
      const btScalar total = std::max(row.pushAccumulated + (row.push - vn) * row.inverseK, btScalar(0));
      const btScalar delta = total - row.pushAccumulated;
      row.pushAccumulated = total;
      apply(row, n * delta, pushV, turnV);
    }
  }
  btTransform moved;
  btTransformUtil::integrateTransform(body.getWorldTransform(), pushV, turnV * info.m_splitImpulseTurnErp, dt, moved);
  body.setWorldTransform(moved);
}

}  // namespace ovalon::physics
