#pragma once
// What lies round the stadium, so that no edge of the world shows: a sky dome fading from the horizon's
// colour to the zenith's (the time of day sets both), a ring of low hills on the ground's edge, hazy
// mountains far beyond and the fields between them. Their colours are the asset's, already hazed by
// distance, darkened as the day's light fades ("Ovalon/Scenery").
#include <memory>

#include "game/scenes/MeshBuilder.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon {

class Material;
class Scene;
class Texture2D;

namespace Backdrop {

struct Materials {
  std::shared_ptr<Material> sky, hills, mountains, fields;
};

// `groundEdge` is where the ground round the stadium ends.
Materials Build(Scene& scene, const TrackTuning::Colors& colors, OvalRing groundEdge);

// The hills' picture, by the colours of a look (v up a hill).
std::shared_ptr<Texture2D> Hills(Color hills, Color haze, float hazeAtFoot);

}  // namespace Backdrop

}  // namespace ovalon
