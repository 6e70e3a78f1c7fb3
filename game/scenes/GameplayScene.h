#pragma once
// The gameplay scene: the oval (paved and dirt surfaces, walls, infield, pit lane with its stalls, the
// customization booth, the start/finish line), the lights and the sky, the four camera rigs, the player's
// car and the racer template with their bodies, every manager with its tuning from assets/ (track.json,
// bodies.json, tuning.json), and the in-window menu (the "Race" button, the mode selector and the countdown
// label). Loading it starts the managers in two passes and shows the main menu.
#include <string_view>

namespace ovalon {

class GameObject;

class GameplayScene {
 public:
  static constexpr std::string_view kName = "Gameplay";

  // Registers the scene with the scene manager under kName (once; later calls do nothing).
  static void Register();
  // Registers and loads it (single mode).
  static void Load();
};

}  // namespace ovalon
