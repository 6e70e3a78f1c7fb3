#include "game/spawning/PickupLooks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "game/spawning/Coin.h"
#include "game/spawning/Crate.h"
#include "game/presentation/LookShaders.h"
#include "game/spawning/Powerup.h"
#include "game/spawning/PowerupIcons.h"
#include "game/spawning/SpecialCollect.h"

namespace ovalon::PickupLooks {

namespace {

// Faces lit from above: the top full, the sides darker, the bottom darkest.
float Shade(Vector3 normal) { return 0.72f + 0.28f * normal.y - 0.08f * std::fabs(normal.x); }

// A cube of side `size` centred on the origin, each face in its own colour (shaded by its facing), wound
// clockwise as seen from outside.
std::shared_ptr<Mesh> ColouredCube(const std::string& name, float size, const std::array<Color, 6>& faces) {
  static const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<Vector3> vertices, vertexNormals;
  std::vector<Vector2> uvs;
  std::vector<Color> colours;
  std::vector<int> triangles;
  const float h = size * 0.5f;
  for (int f = 0; f < 6; ++f) {
    const Vector3 n = normals[f];
    // Two axes across the face, so that (u x v) points along n.
    const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    const Vector3 v = Vector3::Cross(n, u);
    const int base = static_cast<int>(vertices.size());
    const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Vector2& c : corners) {
      vertices.push_back((n + u * c.x + v * c.y) * h);
      vertexNormals.push_back(n);
      uvs.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
      const float s = Shade(n);
      const Color fc = faces[static_cast<size_t>(f)];
      colours.push_back({fc.r * s, fc.g * s, fc.b * s, 1.0f});
    }
    // Clockwise seen from outside (along -n).
    for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(base + i);
  }
  auto mesh = std::make_shared<Mesh>(name);
  mesh->SetVertices(vertices);
  mesh->SetNormals(vertexNormals);
  mesh->SetUVs(uvs);
  mesh->SetColors(colours);
  mesh->SetTriangles(triangles);
  return mesh;
}

// A powerup box of side `size`: every face shows cell `icon` of the icon atlas upright (the top face with its
// top towards +z), shaded by its facing through the vertex colours.
std::shared_ptr<Mesh> IconCube(const std::string& name, float size, int icon) {
  std::array<Color, 6> white;
  white.fill(Color::white());
  auto mesh = ColouredCube(name, size, white);
  std::vector<Vector2> uvs;
  const std::vector<Vector3>& vertices = mesh->vertices();
  const std::vector<Vector3>& normals = mesh->normals();
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vector3 p = vertices[i] * (2.0f / size), n = normals[i];
    // Across the face as seen from outside, and up it.
    Vector2 face;
    if (std::fabs(n.y) > 0.5f) face = {p.x, n.y * p.z};
    else face = {n.x * p.z - n.z * p.x, p.y};
    uvs.push_back(PowerupIcons::CellUV(icon, {(face.x + 1) * 0.5f, (face.y + 1) * 0.5f}));
  }
  mesh->SetUVs(uvs);
  return mesh;
}

std::shared_ptr<Mesh> PlainCube(const std::string& name, float size) {
  std::array<Color, 6> white;
  white.fill(Color::white());
  return ColouredCube(name, size, white);
}

// A disc of radius r and thickness t facing along z, its rim made of `segments` quads.
std::shared_ptr<Mesh> Disc(float r, float t, int segments) {
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uvs;
  std::vector<int> triangles;
  const float h = t * 0.5f;
  for (float side : {1.0f, -1.0f}) {
    const int centre = static_cast<int>(vertices.size());
    vertices.push_back({0, 0, side * h});
    normals.push_back({0, 0, side});
    uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
      vertices.push_back({r * std::cos(a), r * std::sin(a), side * h});
      normals.push_back({0, 0, side});
      // The face picture, read the right way round from both sides.
      uvs.push_back({0.5f + 0.5f * side * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) {
      const int a = centre + 1 + i, b = centre + 1 + (i + 1) % segments;
      if (side > 0) triangles.insert(triangles.end(), {centre, a, b});
      else triangles.insert(triangles.end(), {centre, b, a});
    }
  }
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
    const int base = static_cast<int>(vertices.size());
    for (float a : {a0, a1})
      for (float z : {h, -h}) {
        vertices.push_back({r * std::cos(a), r * std::sin(a), z});
        normals.push_back({std::cos(a), std::sin(a), 0});
        uvs.push_back({0.5f, 0.98f});  // the milled edge: the face's outer ring
      }
    triangles.insert(triangles.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
  }
  auto mesh = std::make_shared<Mesh>("Coin");
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
  return mesh;
}

std::shared_ptr<Material> Lit(const char* name, Color colour) {
  auto m = std::make_shared<Material>("Standard");
  m->SetName(name);
  m->SetColor(colour);
  return m;
}

// A small hash for the patch textures (the game's random generator is left alone).
float Noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

std::shared_ptr<Material> Patch(const char* name, const std::shared_ptr<Texture2D>& texture) {
  auto m = std::make_shared<Material>("Unlit/Transparent");
  m->SetName(name);
  m->SetMainTexture(texture);
  return m;
}

std::shared_ptr<Texture2D> OilTexture() {
  constexpr int n = 64;
  auto t = std::make_shared<Texture2D>(n, n);
  t->SetWrapMode(TextureWrapMode::Clamp);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      const float angle = std::atan2(dy, dx);
      // A blob with a wavy rim and a sheen towards one side.
      const float rim = 0.78f + 0.1f * std::sin(angle * 5.0f) + 0.05f * std::sin(angle * 11.0f + 1.3f);
      const float d = std::sqrt(dx * dx + dy * dy) / rim;
      const float alpha = Mathf::Clamp01((1.0f - d) * 6.0f) * 0.9f;
      const float sheen = std::max(0.0f, 1.0f - std::hypot(dx + 0.3f, dy - 0.3f) * 2.2f) * 0.25f;
      const float v = 0.04f + sheen + 0.02f * Noise(x, y, 3);
      t->SetPixel(x, y, {v, v, v * 1.2f, alpha});
    }
  t->Apply();
  return t;
}

// The coin's face, to multiply its gold by: a raised rim, a groove inside it and a star in the middle.
std::shared_ptr<Texture2D> CoinFace() {
  constexpr int n = 64;
  auto t = std::make_shared<Texture2D>(n, n);
  t->SetName("Coin face");
  t->SetWrapMode(TextureWrapMode::Clamp);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      // A five-pointed star: its radius swings between the points and the notches.
      const float a = std::atan2(dy, dx) + Mathf::PI / 2;
      const float k = std::fabs(std::fmod(a * 5.0f / (2.0f * Mathf::PI) + 10.0f, 1.0f) - 0.5f) * 2.0f;
      const float star = 0.22f + 0.26f * (1.0f - k);
      float v = 0.86f;
      if (d > 0.84f) v = 1.0f;                                   // the rim
      else if (d > 0.76f) v = 0.68f;                             // the groove
      else if (d < star) v = d < star - 0.05f ? 1.0f : 0.72f;    // the star, with an edge
      t->SetPixel(x, y, {v, v, v, 1});
    }
  t->Apply();
  return t;
}

std::shared_ptr<Texture2D> CrackTexture() {
  constexpr int n = 64;
  auto t = std::make_shared<Texture2D>(n, n);
  t->SetWrapMode(TextureWrapMode::Clamp);
  t->Fill(Color32{0, 0, 0, 0});
  // Cracks running out from the impact in a few wandering lines.
  for (int branch = 0; branch < 7; ++branch) {
    float angle = 2.0f * Mathf::PI * (static_cast<float>(branch) + Noise(branch, 1, 9)) / 7.0f;
    float x = n / 2.0f, y = n / 2.0f;
    for (int step = 0; step < 28; ++step) {
      angle += (Noise(branch, step, 5) - 0.5f) * 0.9f;
      x += std::cos(angle);
      y += std::sin(angle);
      const int px = static_cast<int>(x), py = static_cast<int>(y);
      if (px < 1 || py < 1 || px >= n - 1 || py >= n - 1) break;
      const float a = 0.85f * (1.0f - static_cast<float>(step) / 28.0f);
      t->SetPixel(px, py, {0.08f, 0.08f, 0.08f, a});
      if (step < 10) t->SetPixel(px + 1, py, {0.1f, 0.1f, 0.1f, a * 0.7f});
    }
  }
  t->Apply();
  return t;
}

}  // namespace

const std::array<Color, 8>& PowerupColors() {
  static const std::array<Color, 8> colours{
      Color{0.25f, 0.85f, 0.35f, 1},  // repair: green
      Color{0.7f, 0.72f, 0.78f, 1},   // metal: steel
      Color{0.95f, 0.35f, 0.1f, 1},   // bomb: fire
      Color{0.65f, 0.3f, 0.9f, 1},    // shrink: violet
      Color{1.0f, 0.82f, 0.1f, 1},    // multiplier: gold
      Color{0.45f, 0.85f, 1.0f, 1},   // ice: pale blue
      Color{0.9f, 0.15f, 0.3f, 1},    // magnet: red
      Color{0.2f, 0.45f, 1.0f, 1},    // turbo: blue
  };
  return colours;
}

Template PowerupBox(AudioClipPtr pickup) {
  // The meshes are shared by every box.
  static_assert(PowerupIcons::kIcons == 8 + 1, "eight powerups and the mystery box: the spawner draws among them");
  // One mesh per kind (the last the mystery box), each showing its own cell of one shared icon atlas.
  std::vector<std::shared_ptr<Mesh>> meshes;
  for (int i = 0; i < PowerupIcons::kIcons; ++i) {
    const bool mystery = i == PowerupIcons::kIcons - 1;
    meshes.push_back(IconCube(mystery ? std::string("Mystery powerup") : "Powerup " + std::to_string(i), 1.4f, i));
  }
  LookShaders::Register();
  auto material = std::make_shared<Material>(LookShaders::Painted);
  material->SetName("Powerup box");
  // Painted only when someone watches the frames: a headless run keeps the atlas blank.
  constexpr int kAtlas = PowerupIcons::kColumns * PowerupIcons::kCell;
  material->SetMainTexture(Engine::watched() ? PowerupIcons::Atlas(PowerupColors())
                                             : std::make_shared<Texture2D>(kAtlas, kAtlas));
  return [meshes, material, pickup](GameObject& box) {
    box.name = "Powerup";
    auto* trigger = box.AddComponent<SphereCollider>();
    trigger->SetRadius(1.6f);
    trigger->SetTrigger(true);
    auto* filter = box.AddComponent<MeshFilter>(meshes.front());
    box.AddComponent<MeshRenderer>(material)->shadowCastingMode = ShadowCastingMode::On;
    // A sparkle round the box in its powerup's colour.
    GameObject* sparkle = box.scene()->CreateGameObject("Sparkle", box.transform());
    auto* ps = sparkle->AddComponent<ParticleSystem>();
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->startLifetime = {0.4f, 0.8f};
    ps->startSpeed = {0.5f, 1.5f};
    ps->startSize = {0.15f, 0.3f};
    ps->rateOverTime = 12.0f;
    ps->shape.type = ParticleSystemShapeType::Sphere;
    ps->shape.radius = 1.0f;
    ps->colorOverLifetimeStart = Color::white();
    ps->colorOverLifetimeEnd = Color{1, 1, 1, 0};
    auto* powerup = box.AddComponent<Powerup>();
    powerup->PowerupMeshes = meshes;
    powerup->PowerupColors.assign(PowerupColors().begin(), PowerupColors().end());
    // One sound per powerup: the last mesh is the mystery kind.
    powerup->PowerupSounds.assign(PowerupColors().size(), pickup);
    powerup->m_meshFilter = filter;
    powerup->particleSystems.push_back(ps);
  };
}

Template Coin(AudioClipPtr pickup) {
  auto mesh = Disc(0.65f, 0.16f, 20);
  // Polished gold: warm and deep on the side away from the light, bright and glinting on the lit side.
  LookShaders::Register();
  auto material = std::make_shared<Material>(LookShaders::Gold);
  material->SetName("Coin");
  material->SetColor(LookShaders::LitColor, Color{0.95f, 0.7f, 0.16f, 1});
  material->SetColor(LookShaders::ShadeColor, Color{0.8f, 0.54f, 0.1f, 1});
  material->SetColor(LookShaders::HighlightColor, Color{0.4f, 0.26f, 0.03f, 1});
  if (Engine::watched()) material->SetMainTexture(CoinFace());
  return [mesh, material, pickup](GameObject& coin) {
    coin.name = "Coin";
    auto* body = coin.AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* trigger = coin.AddComponent<SphereCollider>();
    trigger->SetRadius(1.0f);
    trigger->SetTrigger(true);
    coin.AddComponent<MeshFilter>(mesh);
    coin.AddComponent<MeshRenderer>(material);
    auto* component = coin.AddComponent<ovalon::Coin>();
    component->sound = pickup;
    component->m_rigidbody = body;
  };
}

Template Crate(AudioClipPtr pickup) {
  auto mesh = PlainCube("Crate", 1.6f);
  auto material = Lit("Crate", Color{0.62f, 0.42f, 0.22f, 1});
  return [mesh, material, pickup](GameObject& crate) {
    crate.name = "Crate";
    crate.AddComponent<Rigidbody>()->SetMass(60.0f);
    crate.AddComponent<BoxCollider>()->SetSize({1.6f, 1.6f, 1.6f});
    auto* filter = crate.AddComponent<MeshFilter>(mesh);
    crate.AddComponent<MeshRenderer>(material);
    auto* component = crate.AddComponent<ovalon::Crate>();
    component->meshFilter = filter;
    component->sound = pickup;
    component->rookieMesh = component->contenderMesh = component->proMesh = component->championMesh =
        component->legendMesh = mesh;
  };
}

Template FlyingCrate() {
  auto material = Lit("Flying crate", Color{0.62f, 0.42f, 0.22f, 1});
  return [material](GameObject& crate) {
    crate.name = "Flying crate";
    crate.AddComponent<MeshFilter>();
    crate.AddComponent<MeshRenderer>(material)->shadowCastingMode = ShadowCastingMode::Off;
    auto* animator = crate.AddComponent<Animator>();
    Transform* t = crate.transform();
    animator->AddState("Idle");
    // It swells towards the camera for a third of the flight, then shrinks away to nothing.
    animator->AddState("Fly", SpecialCollect::CRATE_ANIMATION_LENGTH, [t](float x) {
      const float s = x < 0.33f ? Mathf::Lerp(1.0f, 1.4f, x / 0.33f) : Mathf::Lerp(1.4f, 0.0f, (x - 0.33f) / 0.67f);
      t->SetLocalScale({s, s, s});
    });
    animator->AddTransition("*", "Fly", {{AnimatorConditionMode::Trigger, SpecialCollect::ANIMATOR_BOOL}});
    animator->AddTransition("Fly", "Idle", {}, 1.0f);
  };
}

std::vector<std::shared_ptr<Material>> DecalMaterials() {
  // Indexed by the decal types: cracks, then oil.
  return {Patch("Cracks", CrackTexture()), Patch("Oil", OilTexture())};
}

}  // namespace ovalon::PickupLooks
