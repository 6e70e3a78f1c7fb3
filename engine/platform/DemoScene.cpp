/*
 * Registers a scene builder with the scene manager, to run when the scene is loaded: it zeroes the
 * click count, then fills in the 3D world and the interface. Motion comes from small behaviours
 * attached along the way. A click goes from the button's onClick listener to the ClickCounter on
 * the same object, which raises the count, rewrites the label and plays a sound. The count, label
 * and button sit in file-level variables, through which the static accessors report the demo's
 * state.
 */
#include "engine/platform/DemoScene.h"

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PrimitiveMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ovalon {

namespace {

// Outlasts the scene: only a new build sets it back to zero, so clicks() still gives the last
// count after an unload.
int g_clicks = 0;
// Held through ObjectRef because these variables outlast the scene's objects; get() may give null
// and is checked before the label is used.
ObjectRef<Text> g_label;
ObjectRef<Button> g_button;

// Turns its object about the given axis, in degrees per second of game time.
class Spinner : public Behaviour {
 public:
  explicit Spinner(Vector3 degreesPerSecond) : m_rate(degreesPerSecond) {}
  // Scaling by the frame's time keeps the speed the same at any frame rate: at 40 degrees per
  // second, a frame of 0.02 s turns the object 0.8 degrees.
  void Update() override { transform()->Rotate(m_rate * Time::deltaTime()); }

 private:
  Vector3 m_rate;
};

// Escape leaves the demo.
class QuitOnEscape : public Behaviour {
 public:
  void Update() override {
    if (Input::GetKeyDown(Key::Escape)) Platform::RequestQuit();
  }
};

std::shared_ptr<Texture2D> CheckerTexture() {
  auto t = std::make_shared<Texture2D>(64, 64);
  t->SetName("Ground checker");
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Cell indices are 0 or 1 and an odd sum is dark: pixel (40, 10) lies in cell (1, 0), so it
      // gets 222; pixel (40, 40) sums to 2 and stays 255.
      bool dark = ((x / 32) + (y / 32)) % 2 == 1;
      uint8_t v = dark ? 222 : 255;
      t->SetPixel32(x, y, {v, v, v, 255});
    }
  t->SetWrapMode(TextureWrapMode::Repeat);
  t->Apply();
  return t;
}

// A soft round dot for the sparks: white, alpha falling off from the centre.
std::shared_ptr<Texture2D> DotTexture() {
  const int n = 32;
  auto t = std::make_shared<Texture2D>(n, n);
  t->SetName("Spark");
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres are mapped into -1..1 so that the dot is symmetric: x = 0 gives -0.96875 and
      // x = 31 gives 0.96875.
      float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f,
            dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
      // Clamped before it is squared below: a corner lies about 1.37 from the centre, and the
      // resulting -0.37 would square to an alpha of about 34 instead of 0.
      float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      // Squaring steepens the falloff: halfway out, a = 0.5 gives 63 rather than 127.
      t->SetPixel32(x, y, {255, 255, 255, static_cast<uint8_t>(a * a * 255.0f)});
    }
  t->SetWrapMode(TextureWrapMode::Clamp);
  t->Apply();
  return t;
}

// Each call makes its own material, so colours stay apart even when objects share a mesh, as the
// boxes do. The object is returned so that the caller can add a Spinner to it.
GameObject* Solid(Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, Color color, Vector3 position,
                  Vector3 scale, std::shared_ptr<Texture2D> texture = nullptr) {
  GameObject* go = scene.CreateGameObject(name);
  go->transform()->SetPosition(position);
  go->transform()->SetLocalScale(scale);
  auto material = std::make_shared<Material>("Standard");
  material->SetName(name);
  material->SetColor(color);
  if (texture) material->SetMainTexture(std::move(texture));
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(std::move(material));
  return go;
}

void BuildWorld(Scene& scene) {
  // Light and ambient are global settings, not objects of this scene, so each build sets them
  // again.
  Shader::SetGlobalVector("_LightDirection", {0.45f, -1.0f, 0.7f, 0.0f});
  Shader::SetGlobalColor("_LightColor", {1.0f, 0.96f, 0.88f, 1.0f});
  Lighting::SetAmbient(Color{0.36f, 0.4f, 0.48f, 1.0f});

  GameObject* cam = scene.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition({0.0f, 3.2f, -5.5f});
  // Aimed after the position is set, since the direction depends on where the camera stands.
  cam->transform()->LookAt(Vector3{0.0f, 0.8f, 4.0f});
  Camera* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = {0.47f, 0.67f, 0.88f, 1.0f};
  camera->fieldOfView = 60.0f;
  camera->nearClipPlane = 0.3f;
  camera->farClipPlane = 500.0f;
  cam->AddComponent<QuitOnEscape>();

  auto ground = PrimitiveMesh::Plane(200.0f, 50.0f);
  Solid(scene, "Ground", ground, {0.34f, 0.56f, 0.3f, 1.0f}, {0, 0, 0}, {1, 1, 1}, CheckerTexture());

  // One mesh serves three boxes. Each centre sits at half its vertical scale (0.6 for 1.2, 0.5 for
  // 1), which rests a centred mesh of unit height on the ground at y = 0.
  auto box = PrimitiveMesh::Box();
  Solid(scene, "Red box", box, {0.88f, 0.12f, 0.1f, 1.0f}, {2.4f, 0.6f, 3.0f}, {1.2f, 1.2f, 1.2f})
      ->AddComponent<Spinner>(Vector3{0, 40, 0});
  Solid(scene, "Blue box", box, {0.12f, 0.3f, 0.88f, 1.0f}, {-2.4f, 0.6f, 3.0f}, {1.2f, 1.2f, 1.2f})
      ->AddComponent<Spinner>(Vector3{0, -40, 0});
  Solid(scene, "Yellow box", box, {0.95f, 0.8f, 0.15f, 1.0f}, {5.0f, 0.5f, 7.5f}, {1, 1, 1});
  Solid(scene, "Sphere", PrimitiveMesh::Sphere(32, 20), {1.0f, 0.55f, 0.15f, 1.0f}, {0.0f, 1.1f, 7.0f},
        {1.6f, 1.6f, 1.6f})
      ->AddComponent<Spinner>(Vector3{0, 25, 0});
  Solid(scene, "Cylinder", PrimitiveMesh::Cylinder(32), {0.6f, 0.3f, 0.8f, 1.0f}, {-5.0f, 0.9f, 7.5f},
        {1.0f, 1.8f, 1.0f})
      ->AddComponent<Spinner>(Vector3{30, 0, 20});

  GameObject* fountain = scene.CreateGameObject("Sparks");
  fountain->transform()->SetPosition({0.0f, 0.05f, 3.5f});
  fountain->transform()->SetRotation(Quaternion::Euler(-90.0f, 0.0f, 0.0f));  // the cone's +z points up
  ParticleSystem* ps = fountain->AddComponent<ParticleSystem>();
  // Leaves room to spare: 110 sparks a second living at most 1.5 s make about 165 at once, so the
  // cap does not thin the stream.
  ps->SetMaxParticles(400);
  ps->SetRandomSeed(7);
  ps->rateOverTime = 110.0f;
  ps->startLifetime = {0.9f, 1.5f};
  ps->startSpeed = {3.5f, 5.5f};
  ps->startSize = {0.2f, 0.4f};
  ps->startColor = {1.0f, 0.8f, 0.35f, 1.0f};
  ps->gravityModifier = 0.7f;
  ps->simulationSpace = ParticleSystemSimulationSpace::World;
  ps->shape.angle = 18.0f;
  ps->shape.radius = 0.15f;
  ps->colorOverLifetime = true;
  ps->colorOverLifetimeStart = {1.0f, 0.95f, 0.6f, 1.0f};
  // Alpha ends at 0, so a spark fades out instead of vanishing at full strength.
  ps->colorOverLifetimeEnd = {1.0f, 0.3f, 0.05f, 0.0f};
  auto sparks = std::make_shared<Material>("Sprites/Default");
  sparks->SetName("Sparks");
  sparks->SetMainTexture(DotTexture());
  ps->material = sparks;
}

// A short rising blip for each click.
class ClickCounter : public Behaviour {
 public:
  // Must have run before the first click: Clicked uses m_sound without testing it.
  void Awake() override {
    m_sound = gameObject()->AddComponent<AudioSource>();
    m_sound->playOnAwake = false;
    m_sound->volume = 0.6f;
    m_sound->clip = AudioSynth::Sweep(520.0f, 1040.0f, 0.12f, Waveform::Triangle, 0.5f);
  }
  void Clicked() {
    ++g_clicks;
    // The count has already risen when the label is gone; only the text update is skipped.
    if (Text* label = g_label.get()) label->text = "Clicks: " + std::to_string(g_clicks);
    m_sound->Play();
  }

 private:
  AudioSource* m_sound = nullptr;
};

void BuildUi(Scene& scene) {
  scene.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* root = scene.CreateGameObject("Canvas");
  root->AddComponent<RectTransform>();
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  root->AddComponent<GraphicRaycaster>();
  Transform* ui = root->transform();

  AddLabel(CreateUIObject("Title", ui, {0.5f, 1.0f}, {0, -70}, {600, 90}), "Ovalon", 72, Color::white(),
           FontStyle::Bold);
  AddLabel(CreateUIObject("Tagline", ui, {0.5f, 1.0f}, {0, -130}, {900, 36}),
           "One-touch oval racing: <b>hold</b> to turn in, let go to drift out. "
           "<color=#FFD54A>Space</color>, mouse or touch.",
           24, {0.95f, 0.97f, 1.0f, 1.0f});

  GameObject* buttonObject = CreateUIObject("Button", ui, {0.5f, 0.0f}, {0, 70}, {280, 72});
  Image* face = buttonObject->AddComponent<Image>();
  face->color = {0.96f, 0.58f, 0.12f, 1.0f};
  Button* button = buttonObject->AddComponent<Button>();
  button->targetGraphic = face;
  button->colors.highlightedColor = {1.0f, 0.9f, 0.8f, 1.0f};
  button->colors.pressedColor = {0.75f, 0.6f, 0.5f, 1.0f};
  ClickCounter* counter = buttonObject->AddComponent<ClickCounter>();
  // The captured pointer is bare, which relies on the counter living as long as the button: both
  // are components of the same object.
  button->onClick.AddListener([counter] { counter->Clicked(); });
  g_button = button;
  AddLabel(CreateUIObject("Caption", buttonObject->transform(), {0.5f, 0.5f}, {0, 0}, {280, 72}), "Click me", 30,
           {0.15f, 0.1f, 0.05f, 1.0f}, FontStyle::Bold);
  // The starting text matches the count the builder has just zeroed. Clicked writes the same
  // wording, so change the two together.
  g_label = AddLabel(CreateUIObject("Clicks", ui, {0.5f, 0.0f}, {0, 140}, {400, 40}), "Clicks: 0", 28, Color::white());
}

}  // namespace

Button* DemoScene::button() { return g_button.get(); }

void DemoScene::Register() {
  if (SceneManager::IsRegistered(kName)) return;
  // Only stored here. The builder runs at load, and again on a later load, which is why it resets
  // the count first.
  SceneManager::RegisterScene(std::string(kName), [](Scene& scene) {
    g_clicks = 0;
    BuildWorld(scene);
    BuildUi(scene);
  });
}

void DemoScene::Load() {
  // Lets Load work with no earlier call to Register.
  Register();
  SceneManager::LoadScene(kName);
}

int DemoScene::clicks() { return g_clicks; }
// The view points into the label's own string, so copy it to keep the text past the next click or
// the end of the scene. Empty when there is no label.
std::string_view DemoScene::labelText() {
  const Text* label = g_label.get();
  return label ? std::string_view(label->text) : std::string_view();
}

}  // namespace ovalon
