#pragma once
// The pit boxes along the pit lane would hide the car whenever the chase camera looks across them: while
// the player's car turns its side towards them (the dot of this object's forward and the car's right above
// `threshold`) they only cast their shadows.
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

class GameObject;
class MeshRenderer;

class PitBoxDespawn : public Behaviour {
 public:
  // The parent of the pit boxes (scene data).
  GameObject* pitBoxes = nullptr;
  float threshold = 0.8f;
  // Every renderer under pitBoxes, inactive ones too, collected when the component wakes.
  std::vector<MeshRenderer*> meshRenderers;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void SetShadowOnly(bool shadowOnly);
};

}  // namespace ovalon
