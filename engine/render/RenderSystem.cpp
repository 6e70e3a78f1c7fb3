/*
 * Keeps the lists of live render components and drives them: animators in OnUpdate, particles in
 * OnLateUpdate, cameras in OnRender. Components enter and leave through Add and Remove, and the
 * lists hold plain pointers, so a component must be removed before it is freed. For a camera with
 * a target texture, RenderCamera collects the visible meshes, sorts them and draws them with the
 * shared rasterizer; a camera without one goes to the screen renderer callback. Image effects on
 * the camera's object run after either.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderTexture.h"

namespace ovalon {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
// Erases in place rather than swapping, because effects run in list order and cameras of equal
// depth keep theirs.
template <class T>
void RemoveKeepingOrder(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// True when the box lies wholly outside one plane of the view volume.
bool OutsideView(const Bounds& b, const Matrix4x4& viewProj) {
  Vector3 mn = b.min(), mx = b.max();
  int outside[6] = {0, 0, 0, 0, 0, 0};
  // The bits of i pick the corner: i = 5 takes max x, min y and max z. The test is cautious: a box
  // outside the view but not wholly beyond a single plane is kept and drawn.
  for (int i = 0; i < 8; ++i) {
    Vector4 c = viewProj * Vector4{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z, 1.0f};
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return true;
  return false;
}

}  // namespace

RenderSystem& RenderSystem::instance() {
  // Never destroyed: components freed late in shutdown still find it.
  static RenderSystem* system = new RenderSystem();
  return *system;
}

RenderSystem::RenderSystem() {
  m_cameras.reserve(16);
  m_renderList.reserve(16);
  m_renderers.reserve(1024);
  m_particles.reserve(256);
  m_animators.reserve(64);
  m_effects.reserve(16);
  m_items.reserve(1024);
}

void RenderSystem::EnsureRegistered() {
  if (m_registered) return;
  m_registered = true;
  Engine::AddSystem(this, kOrder);
}

void RenderSystem::Add(Camera* c) {
  EnsureRegistered();
  AddOnce(m_cameras, c);
  m_camerasDirty = true;
}
void RenderSystem::Remove(Camera* c) { RemoveKeepingOrder(m_cameras, c); }

// m_systemIndex >= 0 marks a listed renderer. m_order records the joining order separately,
// because Remove shuffles the list.
void RenderSystem::Add(MeshRenderer* r) {
  EnsureRegistered();
  if (r->m_systemIndex >= 0) return;
  r->m_systemIndex = static_cast<int>(m_renderers.size());
  r->m_order = m_nextOrder++;
  m_renderers.push_back(r);
}

// Constant-time removal: the last renderer fills the gap, so removing B from A, B, C, D leaves A,
// D, C. The -1 is set last, because r may itself be the last renderer and has just been given
// index i.
void RenderSystem::Remove(MeshRenderer* r) {
  int i = r->m_systemIndex;
  if (i < 0 || i >= static_cast<int>(m_renderers.size()) || m_renderers[static_cast<size_t>(i)] != r) return;
  MeshRenderer* last = m_renderers.back();
  m_renderers[static_cast<size_t>(i)] = last;
  last->m_systemIndex = i;
  m_renderers.pop_back();
  r->m_systemIndex = -1;
}

void RenderSystem::Add(ParticleSystem* p) {
  EnsureRegistered();
  AddOnce(m_particles, p);
}
void RenderSystem::Remove(ParticleSystem* p) { RemoveKeepingOrder(m_particles, p); }
void RenderSystem::Add(Animator* a) {
  EnsureRegistered();
  AddOnce(m_animators, a);
}
void RenderSystem::Remove(Animator* a) { RemoveKeepingOrder(m_animators, a); }
void RenderSystem::Add(ImageEffect* e) {
  EnsureRegistered();
  AddOnce(m_effects, e);
}
void RenderSystem::Remove(ImageEffect* e) { RemoveKeepingOrder(m_effects, e); }

void RenderSystem::RunImageEffects(Camera& camera, RenderTexture* picture) {
  // By index: an effect may disable itself (and leave the list) while it runs.
  for (size_t i = 0; i < m_effects.size();) {
    ImageEffect* effect = m_effects[i];
    if (effect->gameObject() == camera.gameObject()) effect->OnRenderImage(camera, picture);
    // When A leaves the list A, B, C during its call, B has moved to index i, so i stays and B
    // still runs.
    if (i < m_effects.size() && m_effects[i] == effect) ++i;
  }
}

const std::vector<Camera*>& RenderSystem::cameras() {
  // Depths may change at any time: re-sort (stably, keeping the enabling order of equals) when needed.
  auto byDepth = [](const Camera* a, const Camera* b) { return a->depth < b->depth; };
  if (m_camerasDirty || !std::is_sorted(m_cameras.begin(), m_cameras.end(), byDepth)) {
    std::stable_sort(m_cameras.begin(), m_cameras.end(), byDepth);
    m_camerasDirty = false;
  }
  return m_cameras;
}

void RenderSystem::CollectVisible(const Camera& camera, std::vector<DrawItem>& out, bool paintersOrder) const {
  out.clear();
  Matrix4x4 view = camera.worldToCameraMatrix();
  Matrix4x4 viewProj = camera.projectionMatrix() * view;
  for (MeshRenderer* r : m_renderers) {
    GameObject* go = r->gameObject();
    if (!go || !((camera.cullingMask >> go->layer) & 1)) continue;
    MeshFilter* f = r->meshFilter();
    const Mesh* mesh = f ? f->mesh().get() : nullptr;
    if (!mesh || mesh->vertexCount() == 0 || r->materials().empty()) continue;
    Bounds b = r->bounds();
    if (OutsideView(b, viewProj)) continue;
    float distance = view.MultiplyPoint3x4(b.center).z;
    int subCount = mesh->subMeshCount();
    const auto& mats = r->materials();
    for (size_t i = 0; i < mats.size(); ++i) {
      if (!mats[i]) continue;
      DrawItem item;
      item.renderer = r;
      item.mesh = mesh;
      // Extra materials redraw the last submesh: three materials on two submeshes draw 0, 1, 1.
      item.submesh = std::min(static_cast<int>(i), subCount - 1);
      item.material = mats[i].get();
      item.queue = mats[i]->renderQueue();
      item.distance = distance;
      item.order = r->m_order;
      out.push_back(item);
    }
  }
  // Up to GeometryLast near items go first, so that depth testing can reject what they hide; later
  // queues go far to near for blending. Painter's order goes far to near within any queue, as
  // without a depth buffer later draws simply cover earlier ones.
  std::sort(out.begin(), out.end(), [paintersOrder](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance)
      return a.queue <= RenderQueue::GeometryLast && !paintersOrder ? a.distance < b.distance : a.distance > b.distance;
    if (a.order != b.order) return a.order < b.order;
    return a.submesh < b.submesh;
  });
}

void RenderSystem::RenderCamera(Camera& camera) {
  RenderTexture* target = camera.targetTexture;
  if (!target) {
    if (m_screenRenderer) m_screenRenderer(camera);
    RunImageEffects(camera, nullptr);
    return;
  }
  Rasterizer& r = Rasterizer::Shared();
  r.Begin(*target, camera.worldToCameraMatrix(), camera.projectionMatrix(), camera.transform()->position());
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: r.Clear(true, true, camera.backgroundColor); break;
    case CameraClearFlags::Depth: r.Clear(false, true, camera.backgroundColor); break;
    case CameraClearFlags::Nothing: break;
  }
  CollectVisible(camera, m_items, !target->hasDepthBuffer());
  for (const DrawItem& item : m_items)
    r.DrawMesh(*item.mesh, item.submesh, item.renderer->transform()->localToWorldMatrix(), *item.material);
  // Ends before the effects run, as they may need the shared rasterizer for blits of their own.
  r.End();
  RunImageEffects(camera, target);
}

void RenderSystem::OnUpdate(float dt) {
  (void)dt;
  for (size_t i = 0; i < m_animators.size(); ++i) m_animators[i]->Advance(Time::deltaTime());
}

void RenderSystem::OnLateUpdate() {
  if (!Engine::watched()) return;  // particles are only ever looked at
  for (size_t i = 0; i < m_particles.size(); ++i) m_particles[i]->Simulate(Time::deltaTime());
}

void RenderSystem::OnRender() {
  // Works on a copy, because rendering may add or remove cameras. The lookup skips one that has
  // left meanwhile without following its pointer, which may be dangling.
  m_renderList = cameras();
  for (Camera* c : m_renderList)
    if (std::find(m_cameras.begin(), m_cameras.end(), c) != m_cameras.end()) RenderCamera(*c);
}

void RenderSystem::OnReset() {
  // Marks the renderers as unlisted, so a later Remove does nothing and a later Add is accepted.
  // The pointers must still be valid here.
  for (MeshRenderer* r : m_renderers) r->m_systemIndex = -1;
  m_renderers.clear();
  m_cameras.clear();
  m_particles.clear();
  m_animators.clear();
  m_effects.clear();
}

}  // namespace ovalon
