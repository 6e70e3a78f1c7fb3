#pragma once
// A kinematic wanderer (no car physics): it moves its transform round random ellipses of the oval, turning
// towards a point a little ahead at a limited rate, and picks a new ellipse and direction every 5 to 20 s.
#include "engine/core/Behaviour.h"

namespace ovalon {

class RandomEllipseMovement : public Behaviour {
 public:
  static constexpr float kThetaAhead = 0.10471976f;  // pi / 30
  static constexpr float kMinRouteTime = 5.0f, kMaxRouteTime = 20.0f;

  float maxXRadius = 10.0f;
  float maxZRadius = 10.0f;
  // Metres per second.
  float speed = 5.0f;
  // Degrees per second.
  float rotationSpeed = 90.0f;

  // The current route.
  float routeXRadius = 0.0f, routeZRadius = 0.0f;
  bool forwards = true;
  float routeChangeTime = 0.0f;

  void PickRoute();

  void Start() override;
  void Update() override;
};

}  // namespace ovalon
