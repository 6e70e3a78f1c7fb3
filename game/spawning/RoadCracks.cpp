/*
 * Judges each contact of a new collision separately, so one hit can ask for several cracks.
 */
#include "game/spawning/RoadCracks.h"

#include <cmath>

#include "engine/physics/Collision.h"
#include "game/spawning/GroundDecals.h"

namespace ovalon {

void RoadCracks::OnCollisionEnter(const Collision& collision) {
  GroundDecals* decals = GroundDecals::instance;
  if (!decals) return;
  // The absolute value ignores which way the normal points: -4 cracks, exactly 3 does not.
  for (const ContactPoint& contact : collision.contacts())
    if (std::fabs(Vector3::Dot(collision.relativeVelocity, contact.normal)) > minImpactSpeed)
      decals->SpawnDecal(contact.point, DecalTypes::Cracks);
}

}  // namespace ovalon
