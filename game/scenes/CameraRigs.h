#pragma once
// The four camera rigs of the gameplay scene, exactly one active at a time (the game flow switches them):
// the chase camera on the player's car, the garage's orbit camera round it, the menu's high overview that
// circles the oval slowly, and the camera facing the customization booth. Each rig's camera is tagged
// "MainCamera", carries the rig's CameraManager and the scene's ears.
#include "engine/core/Behaviour.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon {

class ActionCamera;
class GameObject;
class PivotCam;
class Scene;
class Transform;

// Turns its object about the vertical axis at a steady rate of real (unscaled) time: the menu's overview.
class MenuOrbit : public Behaviour {
 public:
  float degreesPerSecond = 3.0f;
  void Update() override;
};

struct CameraRigObjects {
  GameObject* gameplay = nullptr;
  GameObject* carChooser = nullptr;
  GameObject* menu = nullptr;
  GameObject* customization = nullptr;
  ActionCamera* actionCamera = nullptr;
  PivotCam* pivotCam = nullptr;
};

namespace CameraRigs {

CameraRigObjects Build(Scene& scene, const GameTuning& tuning, const TrackTuning& track, Transform* playerCar,
                       Transform* booth);

}  // namespace CameraRigs

}  // namespace ovalon
