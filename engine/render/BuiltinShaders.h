#pragma once
// The engine's own CPU shader programs:
//   "Unlit/Texture"      main texture, opaque
//   "Unlit/Color"        main colour, opaque
//   "Unlit/Transparent"  main texture, alpha blended, queue 3000, no depth write
//   "Sprites/Default"    vertex colour x main colour x main texture, alpha blended, both faces, queue 3000
//   "Standard"           main texture x main colour, lambert lit by one directional light, the three-colour
//                        ambient light and the stadium floodlight (the globals of Lighting.h), per vertex
//   "Hidden/BlitCopy"    copies "_MainTex" (Graphics::Blit without a material)
namespace ovalon {

// Called once, on the first shader look-up.
void RegisterBuiltinShaders();

}  // namespace ovalon
