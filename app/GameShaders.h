#pragma once
// The GPU forms of the game's own car shaders, registered by the window before the gameplay scene draws:
// the plain car look ("Ovalon/Car", lit like "Standard") and the metal powerup's look ("Ovalon/MetalCar",
// the lit paint blended towards a chrome reflection by the material's "_Blend"), and the surface looks of
// game/presentation/LookShaders.h (the painted powerup boxes, the coins' gold).
namespace ovalon {

void RegisterGameShaders();

}  // namespace ovalon
