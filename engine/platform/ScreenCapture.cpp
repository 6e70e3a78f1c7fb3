/*
 * Draws the whole screen into one CPU image. Each camera without a target is lent that image,
 * rendered, and followed by its particle systems; the UI canvases go on top after the last camera.
 * The finished pixels are then copied out as opaque.
 */
#include "engine/platform/ScreenCapture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/ParticleQuads.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIRenderer.h"

namespace ovalon {

namespace {

// Particles of one camera, farthest system first, drawn with their material's texture and colour through
// the vertex-colour program (their colour is in the vertices).
void DrawParticles(Camera& camera, RenderTexture& target) {
  struct Entry {
    ParticleSystem* system;
    float distance;
  };
  std::vector<Entry> systems;
  const Matrix4x4 view = camera.worldToCameraMatrix();
  for (ParticleSystem* ps : RenderSystem::instance().particleSystems()) {
    GameObject* go = ps->gameObject();
    // The mask has one bit per layer: an object on layer 5 is drawn only if bit 5 is set.
    if (!ps->material || ps->particleCount() == 0 || !go || !((camera.cullingMask >> go->layer) & 1)) continue;
    systems.push_back({ps, view.MultiplyPoint3x4(ps->transform()->position()).z});
  }
  if (systems.empty()) return;
  // Whole systems are ordered by the depth of their transforms, so particles of two overlapping
  // systems do not interleave. Equal depths keep their listed order.
  std::stable_sort(systems.begin(), systems.end(), [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
  Rasterizer& r = Rasterizer::Shared();
  r.Begin(target, view, camera.projectionMatrix(), camera.transform()->position());
  // Shared by all systems to reuse their storage; Build replaces the mesh contents each time.
  ParticleQuads quads;
  Mesh mesh("particles");
  for (const Entry& e : systems) {
    if (quads.Build(*e.system, camera, mesh) == 0) continue;
    Material m("Sprites/Default");
    m.SetColor(e.system->material->color());
    m.SetMainTexture(e.system->material->mainTexture());
    // The quads are already in world space, hence the identity matrix.
    r.DrawMesh(mesh, 0, Matrix4x4::identity(), m);
  }
  r.End();
}

}  // namespace

void ScreenCapture::Render(PixelImage& out) {
  const int w = Screen::width(), h = Screen::height();
  RenderTexture target(w, h, 24);
  target.Clear(true, true, Color32{0, 0, 0, 255});
  RenderSystem& rs = RenderSystem::instance();
  // A copy of the list, so the loop does not depend on the render system's own list staying
  // unchanged.
  std::vector<Camera*> cameras = rs.cameras();
  for (Camera* camera : cameras) {
    if (camera->targetTexture) continue;
    camera->targetTexture = &target;
    rs.RenderCamera(*camera);
    DrawParticles(*camera, target);
    // `target` is local to this call, so the camera must not keep its address; a camera left with
    // a target would also be skipped by the next capture.
    camera->targetTexture = nullptr;
  }
  UIRenderer::RasterizeCanvases(target);
  out.width = w;
  out.height = h;
  out.pixels.assign(target.data(), target.data() + static_cast<size_t>(w) * static_cast<size_t>(h));
  // Whatever alpha the drawing left behind is overwritten, so the picture is opaque even if
  // written with alpha.
  for (Color32& p : out.pixels) p.a = 255;
}

}  // namespace ovalon
