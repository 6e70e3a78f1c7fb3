#pragma once
// The gameplay scene's powerup manager with its effects: the turbo's particles and screen stretch, the
// bomb's blast, the magnet's wave, the shrink cone and the powerup sounds. Every visual is optional, so the
// rig also works in a scene without a window.
namespace ovalon {

class GameObject;
class PowerupManager;
class Scene;

namespace PowerupRig {

// Makes the manager's object (a root of the scene) for the player's car and returns its manager.
PowerupManager* Build(Scene& scene, GameObject& playerCar);

}  // namespace PowerupRig
}  // namespace ovalon
