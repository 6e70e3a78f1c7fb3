#pragma once
// Builds the oval of the gameplay scene from its tuning: the paved scenery ("StandardTrack": asphalt with
// its lines, aprons, pit-lane lines, start/finish line) and the dirt scenery ("DirtTrack"), each with its
// road collider on an object named "RoadCollision"; the outer wall ("WallCollision") and the infield wall
// that keeps cars from cutting across; the infield; the pit stalls under the pit lane's parent; the
// customization booth; the grandstands, floodlights and the ground round the stadium; the light and the
// track's manager with its radii.
#include <memory>

#include "game/scenes/SceneTuning.h"

namespace ovalon {

class GameObject;
class Material;
class Scene;
class TrackManager;
class Transform;

struct TrackObjects {
  TrackManager* track = nullptr;
  GameObject* standardTrack = nullptr;
  GameObject* dirtTrack = nullptr;
  GameObject* wall = nullptr;
  GameObject* infieldWall = nullptr;
  Transform* pitLaneParent = nullptr;
  Transform* booth = nullptr;  // where the car stands in the booth
  GameObject* boothObject = nullptr;
  std::shared_ptr<Material> sky;  // the sky dome's, coloured by the time of day
};

namespace TrackBuilder {

TrackObjects Build(Scene& scene, const TrackTuning& tuning);
// The light and the ambient colour of the scene (global shader properties).
void ApplyLight(const TrackTuning& tuning);

}  // namespace TrackBuilder

}  // namespace ovalon
