// The window's OpenGL renderer, drawing into an off-screen framebuffer of a real GL 3.3 core context
// (llvmpipe under Xvfb). Pictures are read back from the GL framebuffer.
#include "engine/platform/GLRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PlatformTestSupport.h"
#include "engine/platform/PrimitiveMesh.h"
#include "engine/render/Lighting.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace ovalon::test {
namespace {

constexpr int W = 160, H = 120;

class GLRendererTest : public PlatformSceneTest {
 protected:
  static void SetUpTestSuite() {
    if (GLTestsEnabled()) s_open = s_gl.Open(W, H);
  }
  static void TearDownTestSuite() {
    if (GLTestsEnabled()) s_gl.Close();
  }
  void SetUp() override {
    if (!GLTestsEnabled()) GTEST_SKIP() << "GL tests run in the Xvfb test (OVALON_GL_TESTS=1)";
    ASSERT_TRUE(s_open) << s_gl.error();
    PlatformSceneTest::SetUp();
    Shader::ClearGlobals();
    Screen::SetSize(W, H);
    ASSERT_TRUE(renderer.Initialize());
  }
  void TearDown() override {
    if (renderer.initialized()) renderer.Shutdown();
    PlatformSceneTest::TearDown();
    Shader::ClearGlobals();
  }

  PixelImage Draw(Camera& camera) {
    renderer.BeginFrame(W, H);
    renderer.DrawCamera(camera);
    PixelImage img;
    img.width = W;
    img.height = H;
    renderer.ReadPixels(W, H, img.pixels);
    renderer.EndFrame();
    return img;
  }
  // The same camera drawn by the CPU rasterizer.
  static PixelImage DrawCpu(Camera& camera) {
    RenderTexture target(W, H, 24);
    camera.targetTexture = &target;
    RenderSystem::instance().RenderCamera(camera);
    camera.targetTexture = nullptr;
    PixelImage img;
    img.width = W;
    img.height = H;
    img.pixels.assign(target.data(), target.data() + W * H);
    return img;
  }
  static bool Near(Color32 p, Color32 q, int tolerance = 6) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
  }

  GLRenderer renderer;
  static inline OffscreenGL s_gl;
  static inline bool s_open = false;
};

TEST_F(GLRendererTest, ViewXIsRightAndYIsUpOnScreen) {
  // A rig of a camera and three quads in front of it, turned as a whole: whatever way the camera faces, the
  // quad on its +x side shows on the right of the picture and the one on its +y side at the top.
  const Quaternion poses[] = {Quaternion::identity(), Quaternion::Euler(0, 90, 0), Quaternion::Euler(0, 200, 0),
                              Quaternion::Euler(-30, 45, 0)};
  for (const Quaternion& pose : poses) {
    SCOPED_TRACE(pose.eulerAngles().y);
    Engine::Reset();
    Camera* cam = MakeCamera({1, 2, 3}, pose);
    Transform* rig = Make("rig")->transform();
    rig->SetPositionAndRotation({1, 2, 3}, pose);
    struct Part {
      const char* name;
      float x0, y0, x1, y1;
      Color color;
    } parts[] = {{"right", 0.8f, -0.5f, 2.3f, 0.5f, Color::red()},
                 {"left", -2.3f, -0.5f, -0.8f, 0.5f, Color::blue()},
                 {"top", -0.5f, 0.8f, 0.5f, 1.8f, Color::green()}};
    for (const Part& p : parts) {
      GameObject* go = MakeRenderer(p.name, FacingQuad(p.x0, p.y0, p.x1, p.y1, 5.0f), MakeMaterial("Unlit/Color", p.color));
      go->transform()->SetParent(rig, false);
    }
    PixelImage img = Draw(*cam);
    Blob red = FindBlob(img, [](Color32 c) { return c.r > 200 && c.g < 50 && c.b < 50; });
    Blob blue = FindBlob(img, [](Color32 c) { return c.b > 200 && c.r < 50 && c.g < 50; });
    Blob green = FindBlob(img, [](Color32 c) { return c.g > 200 && c.r < 50 && c.b < 50; });
    ASSERT_GT(red.count, 100);
    ASSERT_GT(blue.count, 100);
    ASSERT_GT(green.count, 100);
    EXPECT_GT(red.cx, W * 0.6f);
    EXPECT_NEAR(red.cy, H * 0.5f, 2.0f);
    EXPECT_LT(blue.cx, W * 0.4f);
    EXPECT_NEAR(blue.cy, H * 0.5f, 2.0f);
    EXPECT_GT(green.cy, H * 0.6f);
    EXPECT_NEAR(green.cx, W * 0.5f, 2.0f);
    // Where the engine's own projection puts the red quad's centre is where GL drew it.
    Vector3 screen = cam->WorldToScreenPoint(rig->TransformPoint({1.55f, 0.0f, 5.0f}));
    EXPECT_NEAR(red.cx, screen.x, 1.5f);
  }
}

TEST_F(GLRendererTest, DrawsWhatTheCpuRasterizerDraws) {
  // Lit boxes and a sphere on a textured ground, an unlit textured sign and a half-transparent pane in front:
  // both renderers follow the same conventions (handedness, winding, depth, lighting, blending, sampling), so
  // the pictures agree but for edge pixels and per-pixel against per-vertex lighting on the sphere.
  Shader::SetGlobalVector("_LightDirection", {0.4f, -1.0f, 0.6f, 0.0f});
  Shader::SetGlobalColor("_LightColor", {1.0f, 0.9f, 0.8f, 1.0f});
  // The three-colour ambient light and a floodlight fading out across the picture.
  Lighting::SetAmbient({0.35f, 0.32f, 0.4f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}, {0.1f, 0.08f, 0.05f, 1.0f});
  Lighting::SetFloodlight({0.3f, 0.25f, 0.2f, 1.0f}, {2.0f, 3.0f, 2.5f, 0.0f});
  Camera* cam = MakeCamera({0, 2.5f, -5}, Quaternion::identity(), {0.4f, 0.6f, 0.9f, 1.0f});
  cam->transform()->LookAt(Vector3{0, 0.5f, 3});
  auto checker = std::make_shared<Texture2D>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) checker->SetPixel32(x, y, (x + y) % 2 ? Color32{255, 255, 255, 255} : Color32{90, 90, 90, 255});
  checker->SetFilterMode(FilterMode::Point);
  checker->SetWrapMode(TextureWrapMode::Clamp);
  checker->Apply();
  auto groundMat = MakeMaterial("Standard", {0.5f, 0.8f, 0.4f, 1});
  groundMat->SetMainTexture(checker);
  MakeRenderer("ground", PrimitiveMesh::Plane(12.0f), groundMat, {0, 0, 3});
  MakeRenderer("box", PrimitiveMesh::Box(), MakeMaterial("Standard", {0.9f, 0.2f, 0.1f, 1}), {1.5f, 0.5f, 2})
      ->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
  MakeRenderer("sphere", PrimitiveMesh::Sphere(), MakeMaterial("Standard", {0.2f, 0.4f, 0.9f, 1}), {-1.5f, 0.6f, 3});
  auto signMat = MakeMaterial("Unlit/Texture");
  signMat->SetMainTexture(checker);
  MakeRenderer("sign", FacingQuad(-0.6f, 0.0f, 0.6f, 0.8f), signMat, {0, 1.2f, 6});
  MakeRenderer("pane", FacingQuad(-1.0f, -0.4f, 1.0f, 0.4f), MakeMaterial("Sprites/Default", {1, 1, 0, 0.5f}), {0.3f, 0.8f, 0});

  PixelImage gl = Draw(*cam);
  PixelImage cpu = DrawCpu(*cam);
  int differing = 0;
  for (int i = 0; i < W * H; ++i)
    if (!Near(gl.pixels[i], cpu.pixels[i], 24)) ++differing;
  EXPECT_LT(differing, W * H * 3 / 100) << differing << " of " << W * H << " pixels differ";
  EXPECT_GT(DistinctColors(gl), 50);
}

TEST_F(GLRendererTest, UploadsFollowTheVersionCounters) {
  Camera* cam = MakeCamera({0, 0, 0});
  auto tex = std::make_shared<Texture2D>(2, 2);
  tex->Fill({255, 0, 0, 255});
  tex->Apply();
  auto mat = MakeMaterial("Unlit/Texture");
  mat->SetMainTexture(tex);
  auto mesh = FacingQuad(-1, -1, 1, 1, 5);
  MakeRenderer("quad", mesh, mat);
  // An off-screen camera renders into a texture that a second quad shows.
  RenderTexture target(8, 8, 16);
  Camera* offscreen = MakeCamera({0, 100, 0});
  offscreen->gameObject()->tag = "Untagged";
  offscreen->SetEnabled(false);
  offscreen->targetTexture = &target;
  offscreen->backgroundColor = Color::blue();
  auto shown = std::shared_ptr<RenderTexture>(&target, [](RenderTexture*) {});
  auto screenMat = MakeMaterial("Unlit/Texture");
  screenMat->SetMainTexture(shown);
  MakeRenderer("monitor", FacingQuad(2, -1, 3.5f, 1, 5), screenMat);
  offscreen->Render();

  const int cx = W / 2, cy = H / 2;
  Vector3 monitor = cam->WorldToScreenPoint({2.75f, 0, 5});
  const int mx = static_cast<int>(monitor.x), my = static_cast<int>(monitor.y);
  PixelImage img = Draw(*cam);
  EXPECT_TRUE(Near(img.At(cx, cy), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(img.At(mx, my), {0, 0, 255, 255}));
  auto before = renderer.resources().counters();

  Draw(*cam);  // nothing changed: nothing is uploaded
  EXPECT_EQ(renderer.resources().counters().meshUploads, before.meshUploads);
  EXPECT_EQ(renderer.resources().counters().textureUploads, before.textureUploads);

  tex->Fill({0, 255, 0, 255});  // not applied yet: the GPU copy stays
  img = Draw(*cam);
  EXPECT_TRUE(Near(img.At(cx, cy), {255, 0, 0, 255}));
  tex->Apply();
  img = Draw(*cam);
  EXPECT_TRUE(Near(img.At(cx, cy), {0, 255, 0, 255}));

  offscreen->backgroundColor = Color::white();
  offscreen->Render();  // a new render is a new version of the target
  img = Draw(*cam);
  EXPECT_TRUE(Near(img.At(mx, my), {255, 255, 255, 255}));
  EXPECT_EQ(renderer.resources().counters().textureUploads, before.textureUploads + 2);

  std::vector<Vector3> moved = mesh->vertices();
  for (Vector3& v : moved) v.x -= 3.0f;  // the quad moves left, out of the centre
  mesh->SetVertices(moved);
  img = Draw(*cam);
  EXPECT_EQ(renderer.resources().counters().meshUploads, before.meshUploads + 1);
  EXPECT_TRUE(Near(img.At(cx, cy), {0, 0, 0, 255}));
  Vector3 left = cam->WorldToScreenPoint({-3, 0, 5});
  EXPECT_TRUE(Near(img.At(static_cast<int>(left.x), static_cast<int>(left.y)), {0, 255, 0, 255}));
}

TEST_F(GLRendererTest, CopiesOfObjectsThatAreGoneAreFreed) {
  Camera* cam = MakeCamera({0, 0, 0});
  auto tex = std::make_shared<Texture2D>(4, 4);
  tex->Apply();
  auto mat = MakeMaterial("Unlit/Texture");
  mat->SetMainTexture(tex);
  GameObject* a = MakeRenderer("a", FacingQuad(-1, -1, 0, 1, 5), mat);
  MakeRenderer("b", FacingQuad(0, -1, 1, 1, 5), MakeMaterial("Unlit/Color"));
  Draw(*cam);
  EXPECT_EQ(renderer.resources().meshCount(), 2);
  EXPECT_EQ(renderer.resources().textureCount(), 1);
  DestroyImmediate(a);
  mat.reset();
  tex.reset();
  renderer.resources().Collect(renderer.frame());
  EXPECT_EQ(renderer.resources().meshCount(), 1);
  EXPECT_EQ(renderer.resources().textureCount(), 0);
  PixelImage img = Draw(*cam);  // the other quad still draws
  EXPECT_TRUE(Near(img.At(W / 2 + 10, H / 2), {255, 255, 255, 255}));
  EXPECT_TRUE(Near(img.At(W / 2 - 10, H / 2), {0, 0, 0, 255}));
}

TEST_F(GLRendererTest, TransparentQuadsBlendBackToFront) {
  Camera* cam = MakeCamera({0, 0, 0});
  MakeRenderer("wall", FacingQuad(-5, -5, 5, 5, 12), MakeMaterial("Unlit/Color", Color::blue()));
  // Registered nearest first: only sorting by distance gets the order right.
  MakeRenderer("near", FacingQuad(-1, -1, 1, 1, 4), MakeMaterial("Sprites/Default", {1, 0, 0, 0.5f}));
  MakeRenderer("far", FacingQuad(-1, -1, 1, 1, 6), MakeMaterial("Sprites/Default", {0, 1, 0, 0.5f}));
  PixelImage img = Draw(*cam);
  // red over (green over blue): (0.5, 0.25, 0.25); the wrong order would give (0.25, 0.5, 0.25).
  EXPECT_TRUE(Near(img.At(W / 2, H / 2), {128, 64, 64, 255})) << int(img.At(W / 2, H / 2).r) << " "
                                                              << int(img.At(W / 2, H / 2).g);
}

TEST_F(GLRendererTest, ParticlesAreCameraFacingQuadsInTheirColour) {
  // One still particle of size 1 at distance 5, seen from two cameras turned 90 degrees apart: the same
  // square each time, in the particle's colour.
  const Quaternion turns[] = {Quaternion::identity(), Quaternion::Euler(0, 90, 0)};
  int areas[2] = {};
  for (int i = 0; i < 2; ++i) {
    Engine::Reset();
    Camera* cam = MakeCamera({0, 0, 0}, turns[i]);
    GameObject* fx = Make("spark");
    fx->transform()->SetPosition(turns[i] * Vector3{0, 0, 5});
    ParticleSystem* ps = fx->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    ps->shape.enabled = false;
    ps->startSpeed = 0.0f;
    ps->startSize = 1.0f;
    ps->startColor = Color::green();
    ps->material = MakeMaterial("Sprites/Default");
    ps->Emit(1);
    PixelImage img = Draw(*cam);
    EXPECT_EQ(renderer.stats().particles, 1);
    EXPECT_TRUE(Near(img.At(W / 2, H / 2), {0, 255, 0, 255}));
    Blob b = FindBlob(img, [](Color32 c) { return c.g > 200; });
    EXPECT_NEAR(b.cx, W / 2.0f, 1.0f);
    areas[i] = b.count;
  }
  // Size 1 at distance 5 with a 60 degree view: 1 / (2 * 5 * tan 30) of the height.
  float side = H / (10.0f * std::tan(30.0f * 3.14159265f / 180.0f));
  EXPECT_NEAR(areas[0], side * side, side * 4);
  EXPECT_EQ(areas[0], areas[1]);
}

}  // namespace
}  // namespace ovalon::test
