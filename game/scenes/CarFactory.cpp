/*
 * Assembles cars in two stages: shared parts are made once per template, then game objects are
 * made from them at each instantiation. BodyTemplate has PartsOf build the meshes, collision data
 * and engine clip, and returns a function that holds them, so bodies from one template share them.
 * BuildPlayerCar and RacerTemplate add the driving components to the car and then instantiate a
 * body beneath it. The car's layer must be set before that step, since the body copies it from its
 * parent and the parts copy it from the body.
 */
#include "game/scenes/CarFactory.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/CarSounds.h"
#include "game/cars/CrashEffects.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/customization/CarBody.h"
#include "game/menus/ScrollingTicker.h"
#include "game/presentation/GameClips.h"
#include "game/scenes/MeshBuilder.h"
#include "game/scenes/SceneArt.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/WreckFire.h"

namespace ovalon {

// The first entry with the name wins. The reference points into the bodies vector, so it must not
// be kept across a change to that vector.
const Template& CarBodyTemplates::Get(const std::string& name) const {
  static const Template none;
  for (const Entry& e : bodies)
    if (e.name == name) return e.build;
  return none;
}

namespace {

// The parts every body of a style shares: meshes, the glass, the tyres and the engine note.
struct BodyParts {
  std::shared_ptr<Mesh> hull, cabin, roof, wheel;
  // In the order of the style's extras; BodyTemplate pairs the two lists by index.
  std::vector<std::shared_ptr<Mesh>> extras;
  // Hull and cabin only; the roof and extras are left out.
  std::vector<Vector3> collisionVertices;
  std::vector<int> collisionTriangles;
  std::shared_ptr<AudioClip> engine;
};

std::shared_ptr<Texture2D> WheelTexture() {
  static std::shared_ptr<Texture2D> texture = [] {
    const int n = 64;
    auto t = std::make_shared<Texture2D>(n, n);
    t->SetName("Wheel");
    t->SetWrapMode(TextureWrapMode::Clamp);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Offsets from the texture's centre, taken at the middle of the pixel, so the edges lie
        // 0.5 away.
        float dx = (static_cast<float>(x) + 0.5f) / n - 0.5f, dy = (static_cast<float>(y) + 0.5f) / n - 0.5f;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = std::atan2(dy, dx);
        Color32 c{24, 24, 26, 255};  // rubber
        // cos(5a) peaks every 72 degrees and stays above 0.55 for about 11 degrees on either side,
        // which makes five spokes; the r < 0.08 test fills in the hub where they meet.
        if (r < 0.3f) {
          // The rim: five spokes on a light disc, so the wheel is seen turning.
          bool spoke = std::cos(5.0f * a) > 0.55f || r < 0.08f;
          c = spoke ? Color32{200, 202, 208, 255} : Color32{80, 82, 88, 255};
        }
        t->SetPixel32(x, y, c);
      }
    t->Apply();
    return t;
  }();
  return texture;
}

const std::shared_ptr<Material>& GlassMaterial() {
  static std::shared_ptr<Material> m = SceneArt::Lit("Glass", {0.12f, 0.15f, 0.2f, 1});
  return m;
}

const std::shared_ptr<Material>& TyreMaterial() {
  static std::shared_ptr<Material> m = SceneArt::Lit("Tyre", Color::white(), WheelTexture());
  return m;
}

// A body style's engine note: the lower it fires, the rougher it sounds (a big, slow engine burbles; a small,
// quick one hums).
std::shared_ptr<AudioClip> EngineClip(float baseHz) {
  // Falls as the pitch rises: 97.5 Hz gives 0.5, while 70 Hz would give 1 and is held at 0.9, and
  // 125 Hz or more stays at 0.15.
  const float growl = std::clamp((125.0f - baseHz) / 55.0f, 0.15f, 0.9f);
  return GameClips::EngineNote(baseHz, growl);
}

// The loops by a car's wheels.
void AddCarSounds(GameObject& car) {
  auto* sounds = car.AddComponent<CarSounds>();
  const GameClips& clips = GameClips::Get();
  sounds->SkidMarkSound = clips.skid;
  sounds->DirtSound = clips.dirt;
  sounds->OilSound = clips.oil;
}

std::shared_ptr<const BodyParts> PartsOf(const BodyStyle& style) {
  auto parts = std::make_shared<BodyParts>();
  MeshData hull = MeshBuilder::Extrude(style.hull);
  MeshData cabin = MeshBuilder::Extrude(style.cabin);
  parts->hull = hull.ToMesh(style.name + " hull");
  parts->cabin = cabin.ToMesh(style.name + " cabin");
  parts->roof = MeshBuilder::Box(style.roof.center, style.roof.size).ToMesh(style.name + " roof");
  for (const BodyStyle::Part& e : style.extras)
    parts->extras.push_back(MeshBuilder::Box(e.center, e.size).ToMesh(style.name + " trim"));
  // The axle lies along x, so tread normals have a small x. The corner (0.02, 0.02) is about 0.68
  // from the texture's centre, well outside the 0.3 rim, and so is plain rubber.
  MeshData wheel = MeshBuilder::Wheel(20);
  // The tread takes the rubber at the texture's corner; the sides show the rim.
  for (size_t i = 0; i < wheel.uv.size(); ++i)
    if (std::fabs(wheel.normals[i].x) < 0.5f) wheel.uv[i] = {0.02f, 0.02f};
  parts->wheel = wheel.ToMesh("Wheel");
  // A copy, so that appending the cabin leaves the hull's own data alone.
  MeshData collision = hull;
  collision.Append(cabin);
  parts->collisionVertices = collision.vertices;
  parts->collisionTriangles = collision.triangles;
  parts->engine = EngineClip(style.engineHz);
  return parts;
}

// A null material means the part is waiting for paint: it starts out with the glass material and,
// with ownMaterial false, goes untagged. The layer is copied once, here, so the parent's must
// already be right.
GameObject* Part(GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                 bool ownMaterial) {
  GameObject* go = parent.scene()->CreateGameObject(name, parent.transform());
  go->layer = parent.layer;
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(material ? std::move(material) : GlassMaterial());
  // Parts with a look of their own keep it when the body is painted.
  if (ownMaterial) go->tag = "IgnoreMaterial";
  return go;
}

}  // namespace

namespace CarFactory {

// The meshes are built now, not when a car appears. The returned function keeps its own copies of
// the style and paint and shares ownership of the parts, so it may outlive the arguments.
Template BodyTemplate(const BodyStyle& style, Color paint) {
  std::shared_ptr<const BodyParts> parts = PartsOf(style);
  return [style, paint, parts](GameObject& go) {
    go.name = "Body " + style.name;
    Transform* parent = go.transform()->parent();
    // Must come before the first Part call, as each part takes its layer from the body.
    if (parent) go.layer = parent->gameObject()->layer;

    auto* box = go.AddComponent<BoxCollider>();
    box->SetCenter(style.boxCenter());
    box->SetSize(style.boxSize());
    box->SetFriction(0);  // the grip is the car physics' own

    GameObject* hull = Part(go, "Hull", parts->hull, nullptr, false);
    auto* collision = hull->AddComponent<MeshCollider>();
    collision->SetMesh(parts->collisionVertices, parts->collisionTriangles);
    collision->SetConvex(true);
    collision->SetEnabled(false);  // measured for the centre of mass and the decals; the box collides
    Part(go, "Cabin", parts->cabin, GlassMaterial(), true);
    Part(go, "Roof", parts->roof, nullptr, false);
    for (size_t i = 0; i < style.extras.size(); ++i) {
      const BodyStyle::Part& e = style.extras[i];
      // Paint is tested before glow, so an extra with both set gets no material of its own and is
      // painted with the body.
      std::shared_ptr<Material> look = e.paint  ? nullptr
                                       : e.glow ? SceneArt::Glow("Lamp", e.color)
                                                : SceneArt::Lit("Trim", e.color);
      Part(go, e.glow ? "Lamp" : "Trim", parts->extras[i], std::move(look), !e.paint);
    }

    auto* body = go.AddComponent<CarBody>();
    // The three arrays run in parallel: entry 0 is front left, with the front axle's z and a
    // negative x. The wheels enter body->wheels in this same order.
    const char* names[] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
    const float z[] = {style.frontAxle, style.frontAxle, style.rearAxle, style.rearAxle};
    const float x[] = {-style.halfTrack, style.halfTrack, -style.halfTrack, style.halfTrack};
    for (int i = 0; i < 4; ++i) {
      GameObject* wheel = Part(go, names[i], parts->wheel, TyreMaterial(), true);
      // The wheel's diameter is its y scale (the wheel animation reads it).
      wheel->transform()->SetLocalPosition({x[i], style.wheelRadius, z[i]});
      wheel->transform()->SetLocalScale({style.wheelWidth, 2 * style.wheelRadius, 2 * style.wheelRadius});
      body->wheels.push_back(wheel->transform());
    }
    body->SmokePosition = style.smokePosition;
    body->pitOffset = style.pitOffset;
    body->EngineSound.clip = parts->engine;
    body->EngineSound.maxVolume = style.engineMaxVolume;
    body->EngineSound.maxPitch = style.engineMaxPitch;
    body->plainColor = paint;
    // Left until last, when the parts exist with their tags and the paint colour is set.
    body->ApplyPlainMaterial();
  };
}

// A missing component is skipped silently, so call this after the Rigidbody and CarPhysics have
// been added. The mass is passed separately because it belongs to the body style, not to the car
// tuning.
void ApplyCarTuning(GameObject& car, const GameTuning::Car& tuning, float mass) {
  if (auto* rb = car.GetComponent<Rigidbody>()) {
    rb->SetMass(mass);
    rb->SetAngularDrag(tuning.angularDrag);
  }
  if (auto* physics = car.GetComponent<CarPhysics>()) {
    physics->groundLayers = SceneLayers::groundMask();
    physics->WreckIfSpeedLow = tuning.wreckIfSpeedLow;
    physics->WreckIfAirborne = tuning.wreckIfAirborne;
    physics->angularAcceleration = tuning.angularAcceleration;
  }
}

GameObject* BuildPlayerCar(Scene& scene, const BodyStyle& body, const GameTuning& tuning) {
  GameObject* car = scene.CreateGameObject("PlayerCar");
  car->tag = "Player";
  // Set before the body is instantiated below, which copies it down to the parts.
  car->layer = SceneLayers::Player;
  car->AddComponent<Rigidbody>();
  car->AddComponent<CarPhysics>();
  ApplyCarTuning(*car, tuning.playerCar, body.mass);

  car->AddComponent<PlayerController>();

  auto* health = car->AddComponent<PlayerHealth>();
  // A mask with one bit set, not the layer's index.
  health->wallLayers = 1 << SceneLayers::Wall;
  health->wallScrapePerSecond = tuning.playerWallScrape;
  car->AddComponent<CrashEffects>();
  AddCarSounds(*car);
  car->AddComponent<RacerController>()->SetEnabled(false);
  car->AddComponent<WreckFire>();
  Instantiate(BodyTemplate(body, tuning.playerColor), car->transform());
  // The standings band paints the player's tile in the car's colour.
  ScrollingTicker::SetPaintColor(tuning.playerColor);
  return car;
}

Template RacerTemplate(const BodyStyle& body, Color paint, const GameTuning::Car& tuning) {
  // Built once, outside the returned function, so racers made from this template share one set of
  // meshes and one engine clip.
  Template bodyTemplate = BodyTemplate(body, paint);
  // Tuning and mass are held by value, so later changes to the caller's tuning don't reach racers
  // made from this template.
  return [bodyTemplate, tuning, mass = body.mass](GameObject& go) {
    go.name = "Racer";
    go.layer = SceneLayers::Racer;
    go.AddComponent<Rigidbody>();
    go.AddComponent<CarPhysics>();
    ApplyCarTuning(go, tuning, mass);
    go.AddComponent<RacerController>();
    go.AddComponent<CrashEffects>();
    AddCarSounds(go);
    // Comes after the layer is set, so the body's colliders end up on the racer layer as well.
    Instantiate(bodyTemplate, go.transform());
  };
}

}  // namespace CarFactory

}  // namespace ovalon
