#pragma once
// A camera: looks along its transform's +z (x right, y up). Off-screen cameras (with a target texture)
// render with the CPU rasterizer; the camera without a target is the window's, drawn by the platform
// layer with OpenGL. Enabled cameras render every frame in depth order; disabled ones only when Render()
// is called.
//
// Screen coordinates are pixels from the bottom-left corner of the target (or the screen); viewport
// coordinates are the same over [0, 1]. A screen or viewport point's z is the distance along the view
// direction.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Matrix4x4.h"

namespace ovalon {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height, world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  int cullingMask = ~0;           // layers drawn
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;  // Skybox clears like SolidColor off-screen
  Color backgroundColor{0.192f, 0.302f, 0.475f, 0.0f};
  RenderTexture* targetTexture = nullptr;  // not owned
  float depth = 0.0f;                      // cameras render in ascending depth

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the point.
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  // Draws what the camera sees now: into the target texture with the CPU rasterizer; without a target,
  // through the window's screen renderer when there is one (nothing headless).
  void Render();

  // The first enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // Enabled cameras on active objects, in ascending depth.
  static const std::vector<Camera*>& allCameras();

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  void OnDestroyInternal() override;
};

}  // namespace ovalon
