#pragma once
// The soft shadows the stadium's floodlights cast under a car: a few fan-shaped strips on the ground, one
// per shadow, that sweep from one side of the car to the other and fade as the car runs round the oval, as
// if a row of masts passed overhead. They are not the engine's lighting: each car has one of these objects
// (made by the effects pool when the body is set up), with a small mesh of two quads per shadow whose
// vertex colours run from the grey shadow colour at the car to white (no change) at the far end, drawn
// with a material that darkens what lies below.
//
// Rebuilt every frame after all other per-frame work (only while someone watches the frames): hidden when
// the body is inactive, more than 75 m from the main camera or more than 3 m above the ground; fading out
// between 67 m and 75 m and between 1 m and 2 m above the ground.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"
#include "engine/physics/Physics.h"

namespace ovalon {

class Mesh;
class MeshRenderer;
class Transform;

class FloodlightShadows : public Behaviour {
 public:
  static constexpr Color SHADOW_COLOR{0.4f, 0.4f, 0.4f, 1.0f};
  static constexpr float HIDE_DISTANCE = 75.0f;
  static constexpr float SQR_HIDE_DISTANCE = HIDE_DISTANCE * HIDE_DISTANCE;
  // The shadow lies this far above the ground it was put on, so it never fights the road for depth.
  static constexpr float kLift = 0.03f;

  // ---- Settings ----
  int shadowCount = 4;
  float shadowLength = 6.0f;  // metres
  float lengthMultiplier = 0.75f;
  float maxAngle = 50.0f;  // degrees either side of straight across the track
  int trackSegments = 6;   // sweeps per lap
  int groundLayers = Physics::DefaultRaycastLayers;
  bool accurateRaycasting = false;  // the player's car: the far end follows the ground too

  // The footprint in the car's plane, from the body's bounds (measured from y = 0).
  Vector3 bottomLeft, bottomRight, topRight, topLeft;

  // Remembers the body; the first call also makes the mesh and the footprint.
  void Initialize(Transform* body, const Bounds& bodyBounds);

  void Start() override;
  void OnDestroy() override;

  // One frame's update (see above).
  void Rebuild();
  // Every live instance's update, now.
  static void ForceUpdateAll();
  static const std::vector<FloodlightShadows*>& all();

  float angleInterval() const;
  const std::shared_ptr<Mesh>& mesh() const { return m_mesh; }
  // Whether the mesh is drawn.
  bool shown() const;

 private:
  void Hide();
  void Join();

  ObjectRef<Transform> m_body;
  std::shared_ptr<Mesh> m_mesh;
  MeshRenderer* m_renderer = nullptr;
  std::vector<Vector3> m_vertices;
  std::vector<Color> m_colors;
  bool m_joined = false;
};

}  // namespace ovalon
