#pragma once
// The game's own looks for the pickups and the road patches, built in code until modelled ones land: each
// template makes one ready pickup (collider, body, look and component) for the spawner's pools. Powerup
// boxes are cubes in their powerup's colour with a sparkle round them, plus one mystery kind; coins are gold
// discs standing across the road; crates are wooden cubes; the flying crate grows towards the camera and
// spins away. The oil and crack patches are soft-edged textures laid flat on the road.
#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"

namespace ovalon {

class Material;

namespace PickupLooks {

// One colour per powerup type, Repair to Turbo.
const std::array<Color, 8>& PowerupColors();

// A box of each powerup kind and one mystery kind; `pickup` plays on collecting any of them.
Template PowerupBox(AudioClipPtr pickup);
Template Coin(AudioClipPtr pickup);
Template Crate(AudioClipPtr pickup);
// The crate that flies off the screen: a mesh filter and an animator with the "Active" flight.
Template FlyingCrate();

// The crack and the oil patch, in the order of the decal types.
std::vector<std::shared_ptr<Material>> DecalMaterials();

}  // namespace PickupLooks

}  // namespace ovalon
