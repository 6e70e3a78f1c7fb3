#pragma once
// The physics and render layers of the gameplay scene. The road is "Ground" (what the cars' probes stand
// on); the walls, the infield and the stands are not.
namespace ovalon {

struct SceneLayers {
  static constexpr int Ground = 8;   // the racing surface and its aprons ("RoadCollision")
  static constexpr int Wall = 9;     // the outer wall and the infield wall
  static constexpr int Player = 10;  // the player's car
  static constexpr int Racer = 11;   // the AI cars
  static constexpr int Infield = 12; // the infield's grass and the booth's floor

  // Names the layers in the engine's layer table ("Ground", "Wall", "Player", "Racer", "Infield").
  static void Name();
  static constexpr int groundMask() { return 1 << Ground; }
};

}  // namespace ovalon
