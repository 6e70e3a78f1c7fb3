#pragma once
// The cars of the gameplay scene: body templates built from the body styles of assets/bodies.json (a
// painted hull with its collision mesh, the glass house and the roof, trim, four wheels, the physics box and
// the engine note), the player's car and the AI racer template.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon {

class Scene;

// The body templates by style name, kept on a scene object for whoever swaps bodies (the garage).
class CarBodyTemplates : public Component {
 public:
  struct Entry {
    std::string name;
    Template build;
  };
  std::vector<Entry> bodies;
  // The template of that style (an empty one when there is none).
  const Template& Get(const std::string& name) const;
};

namespace CarFactory {

// A body of the style, painted `paint`: built under the car it is instantiated into.
Template BodyTemplate(const BodyStyle& style, Color paint);
// The player's car ("PlayerCar", tag "Player"): rigid body, car physics, player controller, health, crash
// effects, car sounds, its countdown AI driver (disabled) and a body of the style.
GameObject* BuildPlayerCar(Scene& scene, const BodyStyle& body, const GameTuning& tuning);
// An AI racer ("Racer"): rigid body, car physics, AI driver, crash effects and car sounds, with a body of the
// style.
Template RacerTemplate(const BodyStyle& body, Color paint, const GameTuning::Car& car);
// The wreck rules and handling of a car's physics from its tuning.
void ApplyCarTuning(GameObject& car, const GameTuning::Car& tuning, float mass);

}  // namespace CarFactory

}  // namespace ovalon
