/*
 * Converts between world positions and the oval's own coordinates, an angle and a lane width, and
 * answers ground, wall and player queries in them. A position first becomes an angle on the middle
 * lane, then a width across the track at that angle, and the width gives the radii of the lane's
 * ellipse. The middle lane's radii come from Initialize, so it must run before the queries that
 * take no radii. The player's car is shared static state, which the ground probe and player angles
 * read.
 */
#include "game/core/TrackManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/core/MathExtension.h"

namespace ovalon {

namespace {
constexpr float kTwoPi = 2.0f * Mathf::PI;
constexpr float kHalfPi = 0.5f * Mathf::PI;
constexpr float kProbeHeight = 10.0f;
constexpr float kProbeLength = 11.0f;
}  // namespace

// The edge radii must be set by now, as the averages are not refreshed later. Clearing the stalls
// first keeps a repeated call from listing them twice.
void TrackManager::Initialize() {
  avgXRadius = (minXRadius + maxXRadius) / 2.0f;
  avgZRadius = (minZRadius + maxZRadius) / 2.0f;
  pitStalls.clear();
  if (pitLaneParent)
    for (Transform* stall : pitLaneParent->children()) pitStalls.push_back(stall);
}

Ellipse TrackManager::GetEllipse(float width) const { return {LerpXRadius(width), LerpZRadius(width)}; }

void TrackManager::GetEllipse(float width, float& xRadius, float& zRadius) const {
  Ellipse e = GetEllipse(width);
  xRadius = e.xRadius;
  zRadius = e.zRadius;
}

Ellipse TrackManager::GetEllipse(Vector3 point) const { return GetEllipse(GetWidth(point)); }

void TrackManager::GetEllipse(Vector3 point, float& xRadius, float& zRadius) const {
  GetEllipse(GetWidth(point), xRadius, zRadius);
}

float TrackManager::GetWidth(Vector3 point) const { return GetWidth(point, GetTheta(point)); }

// Projects the point onto the line from the inner to the outer edge at this angle. With x radii 90
// and 110, a point at x = 105, z = 0 gives 15 * 20 / 400 = 0.75.
float TrackManager::GetWidth(Vector3 point, float theta) const {
  float c = std::cos(theta), s = std::sin(theta);
  Vector3 inner{c * minXRadius, 0.0f, s * minZRadius};
  Vector3 outer{c * maxXRadius, 0.0f, s * maxZRadius};
  Vector3 d = outer - inner;
  float lengthSquared = Vector3::Dot(d, d);
  // Edges that coincide leave no width to measure, and the division below would be by zero.
  if (lengthSquared <= 0.0f) return 0.0f;
  Vector3 flat{point.x, 0.0f, point.z};
  return Mathf::Clamp01(Vector3::Dot(flat - inner, d) / lengthSquared);
}

float TrackManager::GetTheta(Vector3 position) const { return GetTheta(position, avgXRadius, avgZRadius); }

// Both radii must be non-zero, since each is a divisor in one of the branches. The centre has no
// angle and counts as 0.
float TrackManager::GetTheta(Vector3 position, float xRadius, float zRadius) {
  float x = position.x, z = position.z;
  if (x == 0.0f && z == 0.0f) return 0.0f;
  // One arctangent whose argument stays within [-1, 1].
  float a;
  // Dividing by the larger coordinate avoids a division by zero on either axis. Here the
  // arctangent is of the cotangent, so the result is turned by a quarter and mirrored according to
  // the side of z. For x = 0 and z < 0, a is pi/2, becomes -pi/2, and ends as 3pi/2 after the
  // wrap.
  if (std::fabs(x) < std::fabs(z)) {
    a = std::atan((x / z) * (zRadius / xRadius)) + kHalfPi;
    a = z < 0.0f ? -a : Mathf::PI - a;
  } else {
    a = std::atan((z / x) * (xRadius / zRadius));
    // The arctangent cannot tell opposite points apart, so the half with negative x is turned by
    // pi.
    if (x < 0.0f) a += Mathf::PI;
  }
  return MathExtension::mod(a, kTwoPi);
}

Vector3 TrackManager::Evaluate(float theta, float xRadius, float zRadius) {
  return {xRadius * std::cos(theta), 0.0f, zRadius * std::sin(theta)};
}

Ellipse TrackManager::GetRandomEllipse() const { return GetEllipse(Random::Range(0.0f, 1.0f)); }

Ellipse TrackManager::GetRandomEllipse(float minWidth, float maxWidth) const {
  return GetEllipse(Random::Range(minWidth, maxWidth));
}

void TrackManager::GetRandomEllipse(float minWidth, float maxWidth, float& xRadius, float& zRadius) const {
  Ellipse e = GetRandomEllipse(minWidth, maxWidth);
  xRadius = e.xRadius;
  zRadius = e.zRadius;
}

Vector3 TrackManager::GetLookPointAhead(Vector3 position, float thetaAhead) const {
  return GetLookPointAhead(position, thetaAhead, avgXRadius, avgZRadius);
}

// The angle grows on the given ellipse while k carries the lane over. With radii 100 and 50, a
// position at x = 110, z = 0 has k = 1.1, and a quarter turn ahead lands at x = 0, z = 55.
Vector3 TrackManager::GetLookPointAhead(Vector3 position, float thetaAhead, float xRadius, float zRadius) {
  float theta = GetTheta(position, xRadius, zRadius);
  float ex = std::cos(theta) * xRadius, ez = std::sin(theta) * zRadius;
  float onEllipse = std::sqrt(ex * ex + ez * ez);
  // The ellipse scaled to pass through the position.
  float k = onEllipse > 0.0f ? std::sqrt(position.x * position.x + position.z * position.z) / onEllipse : 0.0f;
  float ahead = theta + thetaAhead;
  return {std::cos(ahead) * k * xRadius, position.y, std::sin(ahead) * k * zRadius};
}

Vector3 TrackManager::KeepInsideOuterWall(Vector3 point, float clearance) const {
  const float xr = outerWallXRadius - clearance, zr = outerWallZRadius - clearance;
  if (outerWallXRadius <= 0.0f || outerWallZRadius <= 0.0f || xr <= 0.0f || zr <= 0.0f) return point;
  // Dividing by the reduced radii turns the ellipse into a unit circle, so s is above 1 just for
  // points beyond it. With a wall radius of 100 and a clearance of 2, x = 196 gives s = 2 and is
  // pulled in to 98.
  const float x = point.x / xr, z = point.z / zr;
  const float s = std::sqrt(x * x + z * z);
  if (s <= 1.0f) return point;
  return {point.x / s, point.y, point.z / s};
}

Vector3 TrackManager::GetDirectionAhead(Vector3 position, float thetaAhead, bool normalize) const {
  Vector3 d = GetLookPointAhead(position, thetaAhead) - position;
  return normalize ? d.normalized() : d;
}

// Unlike GetLookPointAhead, this drops the position's own lane: the result lies exactly on the
// given ellipse.
Vector3 TrackManager::GetEllipsePointAhead(Vector3 position, float thetaAhead, float xRadius, float zRadius) {
  return Evaluate(GetTheta(position, xRadius, zRadius) + thetaAhead, xRadius, zRadius);
}

bool TrackManager::GetHit(float theta, float xRadius, float zRadius, RaycastHit& hit) {
  const int mask = playerTransform ? playerGroundLayers : Physics::DefaultRaycastLayers;
  Vector3 origin{xRadius * std::cos(theta), kProbeHeight, zRadius * std::sin(theta)};
  return Physics::Raycast(origin, Vector3::down(), hit, kProbeLength, mask);
}

void TrackManager::SetPlayerCar(Transform* car, int groundLayers) {
  playerTransform = car;
  playerGroundLayers = car ? groundLayers : Physics::DefaultRaycastLayers;
  // Binding to the car's scene lets ForgetPlayerCar clear the pointer through this same method, so
  // the static does not outlive the car. A null car binds to no scene.
  s_playerScope.BindTo(car ? car->gameObject()->scene() : nullptr);
}

bool TrackManager::playerActive() { return playerTransform && playerTransform->gameObject()->activeSelf(); }

Transform* TrackManager::GetRandomPitStall() const {
  if (pitStalls.empty()) return nullptr;
  // The index relies on the integer Range leaving out its upper bound.
  return pitStalls[static_cast<size_t>(Random::Range(0, static_cast<int>(pitStalls.size())))];
}

float TrackManager::GetPlayerTheta() {
  Transform* player = TrackManager::playerTransform;
  if (!player) return lastPlayerTheta;
  Vector3 position = player->position();
  // The stored position starts at infinity, so the first real position is worked out. Without a
  // player the last known angle is returned instead.
  if (!(position == lastPlayerPosition)) {
    lastPlayerPosition = position;
    lastPlayerTheta = GetTheta(position);
  }
  return lastPlayerTheta;
}

float TrackManager::GetPlayerCircularTheta() const {
  Transform* player = TrackManager::playerTransform;
  if (!player) return 0.0f;
  // Equal radii cancel out of GetTheta, which leaves the angle of the position itself rather than
  // the one on the middle lane.
  return GetTheta(player->position(), 1.0f, 1.0f);
}

}  // namespace ovalon
