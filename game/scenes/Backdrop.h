#pragma once
// What lies round the stadium, so that no edge of the world shows: a sky dome fading from the horizon's
// haze to the zenith's blue, a ring of low hills on the ground's edge, hazy mountains far beyond and the
// fields between them. All unlit: their colours are the asset's, already hazed by distance.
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

// The pictures, by the colours of a look (v up the sky or up a hill).
std::shared_ptr<Texture2D> Sky(const TrackTuning::Colors& colors);
std::shared_ptr<Texture2D> Hills(Color hills, Color haze, float hazeAtFoot);

}  // namespace Backdrop

}  // namespace ovalon
