#pragma once
// Bullet's constraint solving, fed by islands: a group of bodies that touch nothing (every car driving on
// its own, held up by the ground support) skips the solver and just takes its forces for the step (gravity,
// the game's pushes and torques, as Bullet's solver would have added them); touching groups are batched
// into the solver as Bullet batches them. The solver's and the batches' arrays are sized up front, so that
// the first big pile-up of a run does not grow them mid-race. Engine-internal: only engine/physics sources
// include it.
#include "engine/physics/internal/Private.h"

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <vector>

namespace ovalon::physics {

// Bullet's sequential-impulse solver with its pools reserved.
class ContactSolver final : public btSequentialImpulseConstraintSolver {
 public:
  ContactSolver();
};

class IslandBatches final : public btSimulationIslandManager::IslandCallback {
 public:
  IslandBatches();
  // Before the islands of one step are processed.
  void Begin(btConstraintSolver& solver, btContactSolverInfo& info, btDispatcher& dispatcher, btIDebugDraw* drawer);
  void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                     int islandId) override;
  // Solves what is still batched (after the last island).
  void Flush();

  // What Bullet's solver adds to a body it solves with no contacts: its forces and torques over the step.
  static void ApplyForces(btRigidBody& body, const btContactSolverInfo& info);

 private:
  btConstraintSolver* m_solver = nullptr;
  btContactSolverInfo* m_info = nullptr;
  btDispatcher* m_dispatcher = nullptr;
  btIDebugDraw* m_drawer = nullptr;
  std::vector<btCollisionObject*> m_bodies;
  std::vector<btPersistentManifold*> m_manifolds;
};

}  // namespace ovalon::physics
