/*
 * Start puts the object at a random point of the oval and draws a route; Update redraws the route
 * when its time is up, turns the heading by a limited yaw and moves along it.
 */
#include "game/cars/RandomEllipseMovement.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/TrackManager.h"

namespace ovalon {

void RandomEllipseMovement::PickRoute() {
  // One draw scales both radii, so the route keeps the shape of the largest ellipse: 0.5 with 10
  // and 6 gives 5 and 3.
  const float r = Random::value();
  routeXRadius = r * maxXRadius;
  routeZRadius = r * maxZRadius;
  forwards = Random::value() < 0.5f;
  routeChangeTime = Time::time() + Random::Range(kMinRouteTime, kMaxRouteTime);
}

void RandomEllipseMovement::Start() {
  const float theta = Random::Range(0.0f, 2.0f * Mathf::PI);
  const float xr = Random::value() * maxXRadius;
  const float zr = Random::value() * maxZRadius;
  Vector3 p = TrackManager::Evaluate(theta, xr, zr);
  p.y = transform()->position().y;
  transform()->SetPosition(p);
  PickRoute();
}

void RandomEllipseMovement::Update() {
  if (Time::time() >= routeChangeTime) PickRoute();
  Transform* t = transform();
  const Vector3 position = t->position();
  if (routeXRadius > 0 && routeZRadius > 0) {
    const Vector3 aim = TrackManager::GetEllipsePointAhead(position, forwards ? kThetaAhead : -kThetaAhead,
                                                           routeXRadius, routeZRadius);
    Vector3 to = aim - position;
    to.y = 0;
    // Within a millimetre of the aim the direction means nothing, so the heading is kept.
    if (to.sqrMagnitude() > 1e-6f) {
      const Vector3 forward = t->forward();
      const float current = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
      const float wanted = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
      // At 90 degrees per second a 0.02 s frame turns at most 1.8 degrees.
      const float yaw = Mathf::MoveTowardsAngle(current, wanted, rotationSpeed * Time::deltaTime());
      t->SetRotation(Quaternion::Euler(0, yaw, 0));
    }
  }
  t->SetPosition(position + t->forward() * (speed * Time::deltaTime()));
}

}  // namespace ovalon
