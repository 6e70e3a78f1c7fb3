/*
 * Gathers simulation islands into batches so that several small ones share one call to Bullet's
 * contact solver. Begin sets the solver and settings for a step, processIsland takes the islands
 * one by one, and a last Flush is needed to solve whatever stayed below the batch size. Islands
 * where nothing touches skip the solver and only have their forces applied.
 */
#include "engine/physics/internal/IslandSolver.h"

#include <btBulletDynamicsCommon.h>

namespace ovalon::physics {

namespace {

// Room for a full field of cars piled up together, and then some.
constexpr int kBodies = 256;
constexpr int kContacts = 2048;
constexpr size_t kManifolds = 1024;

}  // namespace

// Reserves the solver's pools up front; these are starting capacities, not limits.
ContactSolver::ContactSolver() {
  m_tmpSolverBodyPool.reserve(kBodies);
  m_tmpSolverContactConstraintPool.reserve(kContacts);
  m_tmpSolverContactFrictionConstraintPool.reserve(kContacts);  // one friction row a contact
  m_orderTmpConstraintPool.reserve(kContacts);
  m_orderFrictionConstraintPool.reserve(kContacts);
}

IslandBatches::IslandBatches() {
  m_bodies.reserve(static_cast<size_t>(kBodies));
  m_manifolds.reserve(kManifolds);
}

// Keeps pointers, not copies: the arguments must outlive the step's last Flush.
void IslandBatches::Begin(btConstraintSolver& solver, btContactSolverInfo& info, btDispatcher& dispatcher,
                          btIDebugDraw* drawer) {
  m_solver = &solver;
  m_info = &info;
  m_dispatcher = &dispatcher;
  m_drawer = drawer;
  m_bodies.clear();
  m_manifolds.clear();
}

// Does for a body without contacts what Bullet's solver otherwise does with external forces. At dt
// 0.01 s, a force of -9810 N on 1000 kg changes the velocity by -0.0981 m/s.
void IslandBatches::ApplyForces(btRigidBody& body, const btContactSolverInfo& info) {
  const btScalar dt = info.m_timeStep;
  if (body.isStaticOrKinematicObject() || body.getInvMass() == 0) return;
  const btMatrix3x3& invI = body.getInvInertiaTensorWorld();
  btVector3 torqueImpulse = body.getTotalTorque() * invI * dt;
  if (body.getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT)
    torqueImpulse -= body.computeGyroscopicForceExplicit(info.m_maxGyroscopicForce) * invI * dt;
  // The implicit variants already return a change in angular velocity, so they are not scaled by
  // inverse inertia as the explicit torque is.
  if (body.getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
    torqueImpulse += body.computeGyroscopicImpulseImplicit_World(dt);
  if (body.getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
    torqueImpulse += body.computeGyroscopicImpulseImplicit_Body(dt);
  body.setLinearVelocity(body.getLinearVelocity() + body.getTotalForce() * body.getInvMass() * dt);
  body.setAngularVelocity(body.getAngularVelocity() + torqueImpulse);
}

void IslandBatches::processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, int islandId) {
  if (islandId < 0) {  // islands not split: everything at once
    m_solver->solveGroup(bodies, numBodies, manifolds, numManifolds, nullptr, 0, *m_info, m_drawer, m_dispatcher);
    return;
  }
  bool touching = false;
  // A manifold may exist without points, as for a car held up by GroundSupport alone; that solve
  // starts from the velocities ApplyForces leaves.
  for (int i = 0; i < numManifolds && !touching; ++i) touching = manifolds[i]->getNumContacts() > 0;
  if (!touching) {
    for (int i = 0; i < numBodies; ++i)
      if (btRigidBody* body = btRigidBody::upcast(bodies[i])) ApplyForces(*body, *m_info);
    return;
  }
  // Every body goes in, even one without a touching manifold, since the solver applies its forces
  // too.
  m_bodies.insert(m_bodies.end(), bodies, bodies + numBodies);
  for (int i = 0; i < numManifolds; ++i)
    if (manifolds[i]->getNumContacts() > 0) m_manifolds.push_back(manifolds[i]);
  // With a batch size of 128, islands of 50, 60 and 30 touching manifolds are solved together at
  // 140; an island is never split.
  if (static_cast<int>(m_manifolds.size()) >= m_info->m_minimumSolverBatchSize) Flush();
}

void IslandBatches::Flush() {
  if (!m_bodies.empty())
    m_solver->solveGroup(m_bodies.data(), static_cast<int>(m_bodies.size()), m_manifolds.data(),
                         static_cast<int>(m_manifolds.size()), nullptr, 0, *m_info, m_drawer, m_dispatcher);
  m_bodies.clear();
  m_manifolds.clear();
}

}  // namespace ovalon::physics
