#pragma once
// The oval's geometry. The track is an ellipse centred on the world origin in the x-z plane, y up. A place on
// it is an angle theta in [0, 2pi), growing counter-clockwise seen from above (from +x towards +z, the
// driving direction of the left-turning modes), and a lane: a width fraction w in [0, 1] from the inner
// edge (0) to the outer edge (1). The point at theta on the ellipse (xRadius, zRadius) is
// (xRadius cos theta, 0, zRadius sin theta).
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"
#include "game/core/SceneScope.h"
#include "game/core/Singleton.h"

namespace ovalon {

class Transform;
struct RaycastHit;

// The radii of one lane's ellipse.
struct Ellipse {
  float xRadius = 0.0f;
  float zRadius = 0.0f;
};

class TrackManager : public Singleton<TrackManager> {
 public:
  // 6 degrees.
  static constexpr float thetaEpsilon = Mathf::PI / 30.0f;

  // Inner and outer edges of the racing surface, metres (scene tuning).
  float minXRadius = 0.0f, maxXRadius = 0.0f;
  float minZRadius = 0.0f, maxZRadius = 0.0f;
  // The track face of the outer wall (and its catch fence), outside the outer edge; 0: no wall.
  float outerWallXRadius = 0.0f, outerWallZRadius = 0.0f;
  // The pit lane's ellipse, inside the inner edge.
  float pitLaneXRadius = 0.0f, pitLaneZRadius = 0.0f;
  float startLineAngle = 1.5707964f;
  // Its direct children are the pit stalls.
  Transform* pitLaneParent = nullptr;
  // Where the car stands in the livery editor.
  Transform* customizationBooth = nullptr;
  std::vector<Transform*> pitStalls;
  // The middle lane (w = 0.5).
  float avgXRadius = 0.0f, avgZRadius = 0.0f;
  // The player's position when lastPlayerTheta was last worked out.
  Vector3 lastPlayerPosition{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  float lastPlayerTheta = 0.0f;

  // The player's car as the track sees it: its transform (null while there is none) and the layers its
  // ground probes see. The player's controller registers the car when it initialises it; the car's scene
  // takes it back when it goes. Set them with SetPlayerCar only.
  static inline Transform* playerTransform = nullptr;
  static inline int playerGroundLayers = ~0;
  static void SetPlayerCar(Transform* car, int groundLayers);
  // The player's car exists and is active.
  static bool playerActive();

  // The middle lane's radii; collects the pit stalls.
  void Initialize() override;

  Ellipse GetEllipse(float width) const;
  void GetEllipse(float width, float& xRadius, float& zRadius) const;
  Ellipse GetEllipse(Vector3 point) const;
  void GetEllipse(Vector3 point, float& xRadius, float& zRadius) const;
  // The width fraction of a point, clamped to [0, 1].
  float GetWidth(Vector3 point) const;
  // The same for a point whose angle GetTheta(point) is already known.
  float GetWidth(Vector3 point, float theta) const;

  // The angle of a point on the middle lane's ellipse / on a given ellipse; the height is ignored.
  float GetTheta(Vector3 position) const;
  static float GetTheta(Vector3 position, float xRadius, float zRadius);
  static Vector3 Evaluate(float theta, float xRadius, float zRadius);
  static Vector3 GetLocation(float theta, float xRadius, float zRadius) { return Evaluate(theta, xRadius, zRadius); }

  // A lane of random width in [0, 1] / [minWidth, maxWidth] (the out-parameter form takes the widths; a
  // form with only two out-parameters would read like the width range).
  Ellipse GetRandomEllipse() const;
  Ellipse GetRandomEllipse(float minWidth, float maxWidth) const;
  void GetRandomEllipse(float minWidth, float maxWidth, float& xRadius, float& zRadius) const;
  float LerpXRadius(float t) const { return Mathf::Lerp(minXRadius, maxXRadius, t); }
  float LerpZRadius(float t) const { return Mathf::Lerp(minZRadius, maxZRadius, t); }

  // The point `thetaAhead` further round from a position, on the ellipse scaled to pass through the
  // position (so it keeps the position's lane and height).
  Vector3 GetLookPointAhead(Vector3 position, float thetaAhead) const;
  // The point itself when it stands at least `clearance` inside the outer wall's track face, else the point
  // pulled in towards the oval's centre until it does (height kept). Without a wall: the point.
  Vector3 KeepInsideOuterWall(Vector3 point, float clearance) const;
  static Vector3 GetLookPointAhead(Vector3 position, float thetaAhead, float xRadius, float zRadius);
  Vector3 GetDirectionAhead(Vector3 position, float thetaAhead, bool normalize) const;
  // The point at (the position's angle on the ellipse + thetaAhead) on that ellipse, at height 0.
  static Vector3 GetEllipsePointAhead(Vector3 position, float thetaAhead, float xRadius, float zRadius);

  // Probes the ground straight down from 10 m above the track point, 11 m at most, against the player car's
  // ground layers (every layer without a player car).
  static bool GetHit(float theta, float xRadius, float zRadius, RaycastHit& hit);

  Transform* GetRandomPitStall() const;
  // The player's angle on the middle lane, worked out once per position.
  float GetPlayerTheta();
  // The player's plain polar angle.
  float GetPlayerCircularTheta() const;

 private:
  static void ForgetPlayerCar(void*) { SetPlayerCar(nullptr, 0); }
  static inline SceneScope s_playerScope{&ForgetPlayerCar};
};

}  // namespace ovalon
