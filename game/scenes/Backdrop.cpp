#include "game/scenes/Backdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/presentation/ShaderIDs.h"
#include "game/presentation/StadiumShaders.h"

namespace ovalon::Backdrop {

namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;
// The dome's lowest elevation (below the horizon, for views from high up) and its radius, inside every
// camera's far plane wherever the camera is.
constexpr float kDomeBottom = -0.35f;
constexpr float kDomeRadius = 1250.0f;

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

// The dome's v for an elevation (radians) and back.
float DomeV(float elevation) { return (elevation - kDomeBottom) / (Mathf::PI / 2 - kDomeBottom); }

// A hemisphere and a bit, seen from inside: rings of elevation, v up them.
MeshData Dome() {
  MeshData m;
  const int around = 48, up = 14;
  for (int j = 0; j <= up; ++j) {
    // Rings closer together near the horizon, where the colour changes fastest.
    const float t = static_cast<float>(j) / up;
    const float e = kDomeBottom + (Mathf::PI / 2 - kDomeBottom) * t * t;
    for (int i = 0; i <= around; ++i) {
      const float a = kTwoPi * static_cast<float>(i) / around;
      const Vector3 p{std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)};
      m.AddVertex(p * kDomeRadius, p * -1.0f, {static_cast<float>(i) / around, DomeV(e)});
    }
  }
  for (int j = 0; j < up; ++j)
    for (int i = 0; i < around; ++i) {
      const int a = j * (around + 1) + i, b = a + 1, c = a + around + 1, d = c + 1;
      const Vector3 inward = m.vertices[static_cast<size_t>(a)] * -1.0f;
      m.AddTriangle(a, b, d, inward);
      m.AddTriangle(a, d, c, inward);
    }
  return m;
}

// A ring of hills facing the centre: the top's height wanders round the ring (whole periods, so it closes).
MeshData Ridge(OvalRing ring, float base, const float (&waves)[5][3], float minHeight) {
  MeshData m;
  const int around = 192;
  for (int i = 0; i <= around; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / around;
    float h = base;
    for (const auto& w : waves) h += w[1] * std::sin(w[0] * a + w[2]);
    h = std::max(minHeight, h);
    const Vector3 in = ring.Outward(a) * -1.0f;
    const float u = static_cast<float>(i) / around * 12.0f;
    m.AddVertex(ring.Point(a, -2.0f), in, {u, 0});
    m.AddVertex(ring.Point(a, h), in, {u, 1});
  }
  for (int i = 0; i < around; ++i) {
    const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    const Vector3 in = m.normals[static_cast<size_t>(a)];
    m.AddTriangle(a, c, d, in);
    m.AddTriangle(a, d, b, in);
  }
  return m;
}

void Place(Scene& scene, const char* name, Transform* parent, const MeshData& mesh, std::shared_ptr<Material> material) {
  GameObject* go = scene.CreateGameObject(name, parent);
  go->AddComponent<MeshFilter>(mesh.ToMesh(name));
  go->AddComponent<MeshRenderer>(std::move(material))->shadowCastingMode = ShadowCastingMode::Off;
}

// Lit as the open ground is by the time of day, but never by the stadium's floodlights.
std::shared_ptr<Material> Scenery(const char* name, std::shared_ptr<Texture2D> texture, Color color) {
  StadiumShaders::Register();
  auto m = std::make_shared<Material>(StadiumShaders::Scenery);
  m->SetName(name);
  m->SetColor(color);
  if (texture) m->SetMainTexture(std::move(texture));
  return m;
}

}  // namespace

std::shared_ptr<Texture2D> Hills(Color hills, Color haze, float hazeAtFoot) {
  const int h = 32;
  auto t = std::make_shared<Texture2D>(2, h);
  t->SetName("Hills");
  t->SetWrapMode(TextureWrapMode::Clamp);
  for (int y = 0; y < h; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / h;
    // Mist lies at the foot; the crests stand out a little darker.
    const Color col = Mix(hills, haze, hazeAtFoot * (1.0f - v) * (1.0f - v));
    for (int x = 0; x < 2; ++x) t->SetPixel(x, y, col);
  }
  t->Apply();
  return t;
}

Materials Build(Scene& scene, const TrackTuning::Colors& c, OvalRing groundEdge) {
  Materials out;
  GameObject* root = scene.CreateGameObject("Backdrop");
  Transform* p = root->transform();
  StadiumShaders::Register();
  out.sky = std::make_shared<Material>(StadiumShaders::Sky);
  out.sky->SetName("Sky");
  out.sky->SetColor(ShaderIDs::TopColor, c.skyTop);
  out.sky->SetColor(ShaderIDs::HorizonColor, c.sky);
  Place(scene, "SkyDome", p, Dome(), out.sky);

  // Hills just inside the ground's edge (their feet hidden in it), mountains far out.
  static const float hillWaves[5][3] = {{3, 6, 0.4f}, {5, 4, 2.1f}, {9, 3, 0.9f}, {17, 1.6f, 4.0f}, {31, 0.8f, 1.3f}};
  static const float mountainWaves[5][3] = {{2, 22, 1.1f}, {4, 16, 0.2f}, {7, 12, 2.6f}, {13, 6, 1.7f}, {23, 3, 0.5f}};
  out.hills = Scenery("Hills", Hills(c.hills, c.sky, 0.35f), Color::white());
  Place(scene, "Hills", p, Ridge(groundEdge.Grown(-12.0f), 13.0f, hillWaves, 3.0f), out.hills);
  const OvalRing far = groundEdge.Grown(420.0f);
  out.mountains = Scenery("Mountains", Hills(c.mountains, c.sky, 0.6f), Color::white());
  Place(scene, "Mountains", p, Ridge(far, 70.0f, mountainWaves, 18.0f), out.mountains);
  out.fields = Scenery("Fields", nullptr, c.fields);
  Place(scene, "Fields", p, MeshBuilder::Band(groundEdge.Grown(-14.0f), far.Grown(5.0f), 96, -0.4f, 0, 1, 50), out.fields);
  return out;
}

}  // namespace ovalon::Backdrop
