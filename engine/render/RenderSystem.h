#pragma once
// Rendering in the frame. Keeps the enabled cameras, mesh renderers, particle systems and animators;
// after every Update it advances the animators, after LateUpdate (when followers have moved) it simulates
// the particle systems, and at render time it draws every enabled camera in depth order: cameras with a
// target texture through the CPU rasterizer, the camera without one through the screen renderer the
// window installs (nothing headless); after each camera, the image effects on its object.
//
// For the window's OpenGL side: CollectVisible lists what a camera sees in drawing order, and meshes,
// textures and materials carry version counters and their properties.
#include <functional>
#include <vector>

#include "engine/core/EngineSystem.h"

namespace ovalon {

class Animator;
class Camera;
class ImageEffect;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class RenderTexture;

// One draw: a submesh of a renderer's mesh with one of its materials.
struct DrawItem {
  MeshRenderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  int submesh = 0;
  const Material* material = nullptr;
  int queue = 0;
  float distance = 0.0f;  // view-space depth of the renderer's bounds centre
  int order = 0;          // registration order of the renderer (ties keep it)
};

class RenderSystem final : public EngineSystem {
 public:
  // Before the other systems' render step (the window draws after the off-screen cameras).
  static constexpr int kOrder = 100;

  static RenderSystem& instance();

  // What `camera` draws, in order: render queue ascending; queues up to 2500 (opaque) front to back,
  // later queues (transparent) back to front; then registration order. Layers outside the culling mask,
  // renderers without a mesh or material, and bounds wholly outside the view are left out. With
  // `paintersOrder` the opaque queues go back to front too (a target without a depth buffer).
  void CollectVisible(const Camera& camera, std::vector<DrawItem>& out, bool paintersOrder = false) const;
  // Draws `camera` now (Camera::Render).
  void RenderCamera(Camera& camera);
  // The window's drawing of a camera without a target texture.
  void SetScreenRenderer(std::function<void(Camera&)> renderer) { m_screenRenderer = std::move(renderer); }

  // Enabled cameras in ascending depth (equal depths in enabling order).
  const std::vector<Camera*>& cameras();
  const std::vector<MeshRenderer*>& renderers() const { return m_renderers; }
  const std::vector<ParticleSystem*>& particleSystems() const { return m_particles; }
  const std::vector<ImageEffect*>& imageEffects() const { return m_effects; }

  void OnUpdate(float dt) override;
  void OnLateUpdate() override;
  void OnRender() override;
  void OnReset() override;

 private:
  friend class Camera;
  friend class MeshRenderer;
  friend class ParticleSystem;
  friend class Animator;
  friend class ImageEffect;
  RenderSystem();
  void EnsureRegistered();
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(Animator* a);
  void Remove(Animator* a);
  void Add(ImageEffect* e);
  void Remove(ImageEffect* e);
  // The enabled image effects on the camera's object, after it has drawn.
  void RunImageEffects(Camera& camera, RenderTexture* picture);

  bool m_registered = false;
  bool m_camerasDirty = false;
  int m_nextOrder = 0;
  std::vector<Camera*> m_cameras;
  std::vector<Camera*> m_renderList;  // m_cameras, copied before a render pass (cameras may toggle)
  std::vector<MeshRenderer*> m_renderers;
  std::vector<ParticleSystem*> m_particles;
  std::vector<Animator*> m_animators;
  std::vector<ImageEffect*> m_effects;
  std::vector<DrawItem> m_items;
  std::function<void(Camera&)> m_screenRenderer;
};

}  // namespace ovalon
