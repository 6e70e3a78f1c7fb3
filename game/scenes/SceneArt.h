#pragma once
// The scene's artwork, painted in code at start-up: the surfaces of the oval (asphalt with its edge lines,
// the apron with the pit-lane lines, dirt, grass), the wall with its stripe, the chequered start line, the
// crowd in the stands, the pit-stall markings and the booth's light panel. Every picture is a pure function
// of its arguments (its grain comes from a hash, never from the game's random generator).
#include <memory>

#include "engine/math/Color.h"

namespace ovalon {

class Material;
class Texture2D;

namespace SceneArt {

// The racing surface across its width (u from the inner edge, 0, to the outer edge, 1) and 16 m along
// (v): grain, tyre-worn groove, edge lines of `lineFraction` of the width.
std::shared_ptr<Texture2D> Asphalt(Color base, Color line, float lineFraction);
// The apron inside the inner edge with yellow lines at the u positions given (fractions of the width).
std::shared_ptr<Texture2D> Apron(Color base, Color line, float lineU0, float lineU1, float lineFraction);
std::shared_ptr<Texture2D> Dirt(Color base);
std::shared_ptr<Texture2D> Grass(Color base);
// u along the wall, v up it: white panels, a coloured stripe on top, scuffs at the bottom.
std::shared_ptr<Texture2D> Wall(Color base, Color stripe);
// `columns` x `rows` black and white squares.
std::shared_ptr<Texture2D> Checker(int columns, int rows);
// The catch fence: a see-through wire mesh (alpha) with a rail along its top.
std::shared_ptr<Texture2D> Fence();
// Spectators: dots of colour on the grey of the seats.
std::shared_ptr<Texture2D> Crowd(Color seats);
// A stall box: the floor with a white outline.
std::shared_ptr<Texture2D> StallMarking(Color floor, Color line);

// Oil thrown on the screen (a HUD overlay of `width` x `height` texels): a few glossy splats with ragged,
// spiky rims at the edges and corners, droplets flung round them and drips running down; the middle stays
// clear. Cheap enough to paint at start-up.
std::shared_ptr<Texture2D> OilSplat(int width, int height);

// A lit material ("Standard") with a colour and an optional texture.
std::shared_ptr<Material> Lit(const char* name, Color color, std::shared_ptr<Texture2D> texture = nullptr);
// An alpha-blended one, drawn from both sides ("Sprites/Default").
std::shared_ptr<Material> SeeThrough(const char* name, std::shared_ptr<Texture2D> texture);
// An unlit one ("Unlit/Color"): lamps, glowing panels.
std::shared_ptr<Material> Glow(const char* name, Color color);

}  // namespace SceneArt

}  // namespace ovalon
