#pragma once
// The track-side pieces that react to cars: the pit lane's entrance and exit triggers (racers drive the
// same way round in every mode, so they meet the entrance first even in Mirrex), the pit-stop zone along
// the stalls, the pit boxes behind the
// stalls with the view rule that hides them, and the whoosh under the start gantry.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/scenes/SpawnerTuning.h"

namespace ovalon {

class GameObject;
class PitBoxDespawn;
class PitPoints;
class PitTrigger;
class Scene;
class TrackManager;
class Transform;
class WhooshEffect;

struct PitLaneObjects {
  PitTrigger* entrance = nullptr;  // before the stalls
  PitTrigger* exit = nullptr;
  PitPoints* stop = nullptr;
  GameObject* pitBoxes = nullptr;
  PitBoxDespawn* boxView = nullptr;
  WhooshEffect* whoosh = nullptr;
};

namespace PitLaneRig {

// Builds the pieces round the track's radii: the stalls (the pit boxes stand behind each; none without
// stalls), the stalls' centre angle and the start line's angle. `shakeTarget` is what the whoosh shakes
// (the gantry's banner; without one the whoosh switches itself off).
PitLaneObjects Build(Scene& scene, const SpawnerTuning& tuning, const TrackManager& track,
                     const std::vector<Transform*>& stalls, float stallsAngle, Transform* shakeTarget,
                     AudioClipPtr whoosh);

}  // namespace PitLaneRig

}  // namespace ovalon
