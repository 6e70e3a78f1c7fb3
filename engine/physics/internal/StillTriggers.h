#pragma once
// A trigger that stands still against a static mesh (a coin's ball resting on the road, or lying well inside
// the wall that rings the whole track, whose bounds take in every coin) is collided again every step only to
// give back the very contacts it already holds. The pair's algorithm is wrapped here: once a step collides
// the pair where it stood the step before and leaves its contacts exactly as they were, the next steps with
// the pair in the same place are left out, until either object moves or the contacts are touched. The
// contacts (and so the trigger's enter and exit) stay what colliding them would give; only the points'
// count of steps lived goes unchanged, which nothing reads for a pair that no solver sees.
// Engine-internal: only engine/physics sources include it.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

namespace ovalon::physics {

// The algorithm `inner` (made by the dispatcher for the pair, which `ci` names) wrapped so that a still
// trigger pair is not collided again; any other pair is collided by `inner` every step as before. The
// wrapper owns `inner`.
btCollisionAlgorithm* KeepStillTriggers(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner);

}  // namespace ovalon::physics
