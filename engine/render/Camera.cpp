/*
 * Converts points between world, viewport and screen space, and keeps the camera listed in the
 * render system while it is enabled. World points pass through the view matrix and the projection
 * to the viewport; the way back rebuilds a camera-space point from the size or field of view and
 * applies the transform. The screen variants add a scaling by the pixel size, and the rays are
 * built from the viewport conversion. Nothing is cached, so changed fields take effect on the next
 * call.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"

namespace ovalon {

Camera::Camera() = default;
// Takes the camera off the list here too, so that no pointer to a destroyed camera stays in it.
Camera::~Camera() { RenderSystem::instance().Remove(this); }

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }
// The casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would give 1.
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Position and rotation only: the transform's scale does not change what the camera sees.
  return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 c = projectionMatrix() * Vector4{v, 1.0f};
  float w = c.w != 0.0f ? c.w : 1.0f;
  // Clip x and y over w run from -1 to 1 and are mapped to 0 to 1, so a centred point lands on
  // 0.5. The z returned is the camera-space distance, not the projected depth, which is what the
  // inverse conversion expects.
  return {c.x / w * 0.5f + 0.5f, c.y / w * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f, z = vp.z;
  Vector3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, z};
  } else {
    // Half the view height at distance 1. With 60 degrees it is about 0.577, so the top edge at z
    // = 10 lies 5.77 above the axis. At z = 0 every viewport point falls on the camera's position.
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    local = {nx * z * t * aspect(), ny * z * t, z};
  }
  return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Ray Camera::ViewportPointToRay(Vector3 vp) const {
  Vector3 nearPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
  if (orthographic) return Ray(nearPoint, transform()->forward());
  // One unit deeper along the same line of sight. Perspective x and y grow in proportion to z, so
  // the difference of the two points gives the direction; the step's size does not matter.
  Vector3 farPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane + 1.0f});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::Render() { RenderSystem::instance().RenderCamera(*this); }

Camera* Camera::main() {
  // With several tagged cameras, the first in the list's order wins.
  for (Camera* c : RenderSystem::instance().cameras())
    if (c->gameObject() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return RenderSystem::instance().cameras(); }

void Camera::OnEnableInternal() { RenderSystem::instance().Add(this); }
void Camera::OnDisableInternal() { RenderSystem::instance().Remove(this); }
void Camera::OnDestroyInternal() { RenderSystem::instance().Remove(this); }

}  // namespace ovalon
