/*
 * Builds the power-up manager and the effects it drives: particle systems and shapes parented to
 * the player's car, plus a streak overlay on the game camera. The helpers paint textures, make
 * materials and create each effect switched off, so building the rig shows nothing by itself.
 * Build then hands the pieces to PowerupManager, and shares the turbo ones with the TurboParticles
 * component on the car, which is given the car body last.
 */
#include "game/scenes/PowerupRig.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "game/cars/CarPhysics.h"
#include "game/customization/CarBody.h"
#include "game/presentation/ActionCamera.h"
#include "game/presentation/PowerupClips.h"
#include "game/presentation/ShaderIDs.h"
#include "game/scenes/MeshBuilder.h"
#include "game/spawning/PickupLooks.h"
#include "game/spawning/PowerupManager.h"
#include "game/spawning/TurboParticles.h"
#include "game/spawning/TurboStretch.h"

namespace ovalon::PowerupRig {

namespace {

// Each spray is entered both in the fitter's wheel list and in the manager's turbo list.
constexpr int kWheelSprays = 4;

// A soft dot for the effects' particles.
std::shared_ptr<Texture2D> Dot() {
  // Painted on the first call and shared by every particle material after that, so changing its
  // pixels would change all of them.
  static const std::shared_ptr<Texture2D> dot = [] {
    constexpr int size = 32;
    auto t = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Pixel centres are mapped to -1..1: column 0 gives -0.969 and column 31 gives 0.969,
        // which keeps the dot symmetrical.
        const float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
        // Falls from 1 at the centre to 0 at distance 1. The corners lie about 1.37 away, so
        // without the clamp their negative value would turn positive when squared below.
        const float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
        t->SetPixel(x, y, Color{1, 1, 1, a * a});
      }
    t->Apply();
    return t;
  }();
  return dot;
}

// A band that is clear at both edges and strongest in the middle (u across it).
std::shared_ptr<Texture2D> SoftBand() {
  static const std::shared_ptr<Texture2D> band = [] {
    constexpr int size = 32;
    auto t = std::make_shared<Texture2D>(size, 2);
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / size;
      // Half a sine wave across the width, squared below for a softer edge: column 0 gets an alpha
      // of about 0.002 and column 16 about 0.998. Both rows are alike, so v has no effect on the
      // picture.
      const float a = std::sin(u * Mathf::PI);
      for (int y = 0; y < 2; ++y) t->SetPixel(x, y, Color{1, 1, 1, a * a});
    }
    t->SetFilterMode(FilterMode::Bilinear);
    t->Apply();
    return t;
  }();
  return band;
}

// What the metal car reflects: bright sky above a dark horizon band and the grey ground (v up the sphere).
std::shared_ptr<Texture2D> Reflection() {
  constexpr int width = 64, height = 32;
  auto t = std::make_shared<Texture2D>(width, height);
  for (int y = 0; y < height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / height;
    // With 32 rows, 0 to 13 are ground, 14 to 17 the dark horizon and 18 to 31 sky. Ground and sky
    // both brighten as v grows.
    Color c = v > 0.55f ? Color{0.75f + 0.25f * v, 0.85f + 0.15f * v, 1.0f, 1.0f}
              : v > 0.45f ? Color{0.15f, 0.16f, 0.2f, 1.0f}
                          : Color{0.35f + 0.3f * v, 0.35f + 0.3f * v, 0.36f + 0.3f * v, 1.0f};
    for (int x = 0; x < width; ++x) t->SetPixel(x, y, c);
  }
  t->SetFilterMode(FilterMode::Bilinear);
  t->Apply();
  return t;
}

// Each call makes a new material, so one effect's look can change without touching the others;
// only the dot texture is shared.
std::shared_ptr<Material> ParticleLook(const char* name) {
  auto m = std::make_shared<Material>(ShaderIDs::ParticleShader);
  m->SetName(name);
  m->SetMainTexture(Dot());
  return m;
}

// Tinted, see-through and seen from both sides.
std::shared_ptr<Material> GlassLook(const char* name, Color color, std::shared_ptr<Texture2D> texture) {
  auto m = std::make_shared<Material>(ShaderIDs::ParticleShader);
  m->SetName(name);
  m->SetColor(color);
  m->SetMainTexture(std::move(texture));
  return m;
}

// The settings in which the particle effects differ. Build fills it with brace lists in field
// order, so moving a field means changing every one of those lists.
struct Look {
  const char* name;
  Color color;
  MinMaxFloat lifetime, speed, size;
  float rate;
  float radius;
  bool world;
  int maxParticles;
};

// Creates a looping emitter under `parent` that stays stopped and empty until something plays it.
ParticleSystem* AddParticles(Scene& scene, Transform* parent, const Look& look) {
  GameObject* go = scene.CreateGameObject(look.name, parent);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->loop = true;
  ps->startLifetime = look.lifetime;
  // A negative speed sends particles inwards from the sphere. The magnet sparks use -6 to -4 with
  // lifetimes of 0.8 to 1.0, so they travel between 3.2 and 6 units from a sphere of radius 5.
  ps->startSpeed = look.speed;
  ps->startSize = look.size;
  ps->startColor = look.color;
  ps->rateOverTime = look.rate;
  // World particles stay where they were emitted and trail behind a moving car; local ones travel
  // with it.
  ps->simulationSpace = look.world ? ParticleSystemSimulationSpace::World : ParticleSystemSimulationSpace::Local;
  ps->shape.type = ParticleSystemShapeType::Sphere;
  ps->shape.radius = look.radius;
  ps->colorOverLifetime = true;
  ps->colorOverLifetimeStart = Color::white();
  // Only the alpha differs from the start colour, so particles fade out without shifting hue.
  ps->colorOverLifetimeEnd = Color{1, 1, 1, 0};
  // The cap should stay above rate times longest lifetime, or emission would stall. The frost
  // needs 30 * 1.2 = 36 of its 64, and a wheel spray 30 * 0.5 = 15 of its 24.
  ps->SetMaxParticles(look.maxParticles);
  ps->material = ParticleLook(look.name);
  ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
  return ps;
}

// Only the renderer is switched off, not the object, so showing the shape later takes just
// enabling the returned renderer.
MeshRenderer* AddShape(Scene& scene, Transform* parent, const char* name, std::shared_ptr<Mesh> mesh,
                       std::shared_ptr<Material> material) {
  GameObject* go = scene.CreateGameObject(name, parent);
  go->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
  auto* renderer = go->AddComponent<MeshRenderer>(std::move(material));
  renderer->SetEnabled(false);
  return renderer;
}

// A unit cone along z: the tip at z = +0.5, the open end (radius 0.5) at z = -0.5; u round it, v along it.
std::shared_ptr<Mesh> Cone(int segments) {
  // Every segment has its own three vertices, so each side is shaded flat, and the open end gets
  // no cap.
  MeshData data;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.0f * Mathf::PI * static_cast<float>(i + 1) / static_cast<float>(segments);
    const Vector3 p0{0.5f * std::cos(a0), 0.5f * std::sin(a0), -0.5f};
    const Vector3 p1{0.5f * std::cos(a1), 0.5f * std::sin(a1), -0.5f};
    const Vector3 tip{0, 0, 0.5f};
    // The radius shrinks by 0.5 over a length of 1, so the normal leans forward by 0.5 for each 1
    // outwards.
    const Vector3 outward = Vector3{std::cos((a0 + a1) * 0.5f), std::sin((a0 + a1) * 0.5f), 0.5f}.normalized();
    const int a = data.AddVertex(p0, outward, {static_cast<float>(i) / static_cast<float>(segments), 0.0f});
    const int b = data.AddVertex(p1, outward, {static_cast<float>(i + 1) / static_cast<float>(segments), 0.0f});
    // The tip is repeated per segment with u halfway between its two base corners: with 24
    // segments the first has 0, 1/24 and 0.5/24. One shared tip could hold only a single u.
    const int c = data.AddVertex(tip, outward, {(static_cast<float>(i) + 0.5f) / static_cast<float>(segments), 1.0f});
    data.AddTriangle(a, b, c, outward);
  }
  return data.ToMesh("Turbo Cone");
}

// The gameplay camera (the chase rig's), else the first main camera, else none.
Camera* GameCamera(Scene& scene) {
  // The first match of each kind wins. A chase rig without a camera leaves this null, so the
  // search goes on to later objects.
  Camera* chase = nullptr;
  Camera* main = nullptr;
  scene.ForEachObject(
      [&](GameObject& go) {
        if (!chase && go.GetComponent<ActionCamera>()) chase = go.GetComponentInChildren<Camera>(true);
        if (!main && go.CompareTag("MainCamera")) main = go.GetComponent<Camera>();
      },
      true);
  return chase ? chase : main;
}

TurboStretch* AddStretch(Scene& scene, Camera& camera) {
  auto* stretch = camera.gameObject()->AddComponent<TurboStretch>();
  stretch->SetEnabled(false);
  // The window's camera shows the streaks on a quad in front of it, on a layer it draws.
  if (!camera.targetTexture) {
    // Takes the lowest layer in the camera's culling mask: a mask with only bits 2 and 5 set gives
    // 2. The bound stops the search at 31 when no lower bit is set.
    int layer = 0;
    while (layer < 31 && !((camera.cullingMask >> layer) & 1)) ++layer;
    auto quad = std::make_shared<Mesh>("Turbo Overlay");
    const std::vector<Vector3> v{{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    const std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Two triangles sharing the diagonal from corner 0 to corner 2, both clockwise with x to the
    // right and y up.
    const std::vector<int> tris{0, 1, 2, 2, 3, 0};
    quad->SetVertices(v);
    quad->SetUVs(uv);
    quad->SetTriangles(tris);
    auto material = std::make_shared<Material>(ShaderIDs::ParticleShader);
    material->SetName("Turbo Overlay");
    material->SetRenderQueue(4000);
    MeshRenderer* overlay = AddShape(scene, camera.transform(), "Turbo Overlay", quad, material);
    overlay->gameObject()->layer = layer;
    stretch->SetOverlay(overlay);
  }
  return stretch;
}

}  // namespace

PowerupManager* Build(Scene& scene, GameObject& playerCar) {
  GameObject* go = scene.CreateGameObject("PowerupManager");
  auto* manager = go->AddComponent<PowerupManager>();
  // A plain pointer, so the car must outlive the manager's use of it.
  manager->playerCar = &playerCar;

  const PowerupClips& clips = PowerupClips::Get();
  manager->MetalReverse = clips.metalReverse;
  manager->multiplierReverse = clips.multiplierReverse;
  manager->iceReverse = clips.iceReverse;
  manager->freezeSound = clips.freeze;
  manager->unfreezeSound = clips.unfreeze;
  manager->MagnetLoop = clips.magnetLoop;
  manager->MagnetEnd = clips.magnetEnd;
  manager->turboMainSound = clips.turboMain;
  manager->turboEndSound = clips.turboEnd;
  manager->MetalReflection = Reflection();

  const auto& colours = PickupLooks::PowerupColors();
  // The enum value is the index, so the colour table has to follow the order of PowerupTypes.
  const Color ice = colours[static_cast<size_t>(PowerupTypes::Ice)];
  const Color magnet = colours[static_cast<size_t>(PowerupTypes::Magnet)];
  const Color turbo = colours[static_cast<size_t>(PowerupTypes::Turbo)];
  Transform* car = playerCar.transform();

  // Ice: frost drifting off the car.
  manager->playerIceParticles =
      AddParticles(scene, car, {"Ice Frost", ice, {0.6f, 1.2f}, {0.3f, 0.8f}, {0.15f, 0.35f}, 30, 1.6f, true, 64});
  // Magnet: sparks drawn in towards the car, and a ring round it on the road.
  manager->magnetParticles = AddParticles(
      scene, car, {"Magnet Sparks", magnet, {0.8f, 1.0f}, {-6.0f, -4.0f}, {0.2f, 0.4f}, 24, 5.0f, false, 48});
  {
    // Equal radii make the ellipses circles, 3 and 4 units from the car's origin, and the small
    // height lifts the ring off the road. u runs 0 to 1 across it, which lets SoftBand fade both
    // rims.
    MeshData ring = MeshBuilder::Band({3.0f, 3.0f}, {4.0f, 4.0f}, 48, 0.05f, 0.0f, 1.0f, 100.0f);
    Color wave = magnet;
    wave.a = 0.45f;
    manager->magnetWave = AddShape(scene, car, "Magnet Wave", ring.ToMesh("Magnet Wave"),
                                   GlassLook("Magnet Wave", wave, SoftBand()));
  }

  // Turbo: the tail-light glow, a spray at each wheel, and the boost cone round the car.
  auto* fitter = playerCar.AddComponent<TurboParticles>();
  ParticleSystem* glow =
      AddParticles(scene, car, {"Turbo Glow", turbo, {0.25f, 0.4f}, {1.5f, 3.0f}, {0.3f, 0.5f}, 60, 0.3f, false, 48});
  // The fitter and the manager work on the same glow system and the same material, so a change
  // made through one shows in the other.
  fitter->particleSystemRenderer = glow;
  fitter->material = glow->material;
  manager->turboParticles.push_back(glow);
  for (int i = 0; i < kWheelSprays; ++i) {
    ParticleSystem* spray = AddParticles(
        scene, car, {"Turbo Spray", turbo, {0.3f, 0.5f}, {0.5f, 1.5f}, {0.2f, 0.4f}, 30, 0.15f, true, 24});
    // The glow is already first in the manager's list, so wheel entry i matches turbo entry i + 1.
    fitter->wheelParticles.push_back(spray->transform());
    manager->turboParticles.push_back(spray);
  }
  {
    Color cone = turbo;
    cone.a = 0.15f;
    manager->turboCone = AddShape(scene, car, "Turbo Cone", Cone(24), GlassLook("Turbo Cone", cone, SoftBand()));
    fitter->boostWave = manager->turboCone->transform();
  }
  // The body named by the car's physics is preferred; the search through the children covers a car
  // without physics or with no body set there.
  CarBody* body = nullptr;
  if (CarPhysics* physics = playerCar.GetComponent<CarPhysics>()) body = physics->m_carBody;
  if (!body) body = playerCar.GetComponentInChildren<CarBody>(true);
  // Comes after the glow, sprays and cone are assigned, so the fitter already holds them when it
  // receives the body.
  if (body) fitter->OnBodyChange(*body);

  // The stretch on the game camera's picture (none without a camera, as on a bare test oval).
  if (Camera* camera = GameCamera(scene)) manager->turboStretchEffect = AddStretch(scene, *camera);
  return manager;
}

}  // namespace ovalon::PowerupRig
