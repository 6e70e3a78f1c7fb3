// The UI canvases drawn by the window's GL renderer: the same pixels as the CPU rasterizer of the draw list
// (texture, vertex colours, straight-alpha blending), clipping by a mask, and vertex uploads only when the
// canvas changed.
#include "engine/platform/UiRenderer.h"

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/core/Random.h"
#include "engine/platform/DemoScene.h"
#include "engine/platform/GLRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

constexpr int W = 200, H = 120;

class UiDrawingTest : public PlatformSceneTest {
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
    Screen::SetSize(W, H);
    ASSERT_TRUE(renderer.Initialize());
  }
  void TearDown() override {
    if (renderer.initialized()) {
      ui.Shutdown();
      renderer.Shutdown();
    }
    PlatformSceneTest::TearDown();
  }
  GameObject* Node(const char* name, Transform* parent, Vector2 position, Vector2 size) {
    GameObject* go = CreateUIObject(name, parent);
    RectTransform* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return go;
  }
  Transform* MakeCanvas() {
    GameObject* root = Make("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    return root->transform();
  }
  PixelImage DrawGL() {
    Engine::RunFrames(1);  // the UI update builds the draw lists
    renderer.BeginFrame(W, H);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.Draw(renderer, W, H);
    PixelImage img{W, H, {}};
    renderer.ReadPixels(W, H, img.pixels);
    renderer.EndFrame();
    return img;
  }
  static PixelImage DrawCpu() {
    RenderTexture target(W, H);
    target.Clear(true, false, Color(0.2f, 0.3f, 0.4f, 1.0f).ToColor32());
    UIRenderer::RasterizeCanvases(target);
    return PixelImage{W, H, std::vector<Color32>(target.data(), target.data() + W * H)};
  }
  static int Differing(const PixelImage& a, const PixelImage& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
      Color32 p = a.pixels[i], q = b.pixels[i];
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance) ++n;
    }
    return n;
  }

  GLRenderer renderer;
  UiRenderer ui;
  static inline OffscreenGL s_gl;
  static inline bool s_open = false;
};

TEST_F(UiDrawingTest, CanvasesMatchTheCpuDrawingWithClipping) {
  Transform* canvas = MakeCanvas();
  // A textured picture, a half-transparent panel over it, text, and a mask that cuts a picture in half.
  auto gradient = std::make_shared<Texture2D>(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      gradient->SetPixel32(x, y, {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 200, 255});
  gradient->SetFilterMode(FilterMode::Point);
  gradient->SetWrapMode(TextureWrapMode::Clamp);
  gradient->Apply();
  Image* picture = Node("picture", canvas, {10, 10}, {64, 64})->AddComponent<Image>();
  picture->sprite = Sprite::Create(gradient);
  Node("panel", canvas, {40, 40}, {60, 40})->AddComponent<Image>()->color = {1, 0, 0, 0.5f};
  Text* label = Node("label", canvas, {100, 70}, {100, 40})->AddComponent<Text>();
  label->text = "Ovalon <color=#FFD040>UI</color>";
  label->fontSize = 20;
  GameObject* mask = Node("mask", canvas, {120, 10}, {40, 40});
  mask->AddComponent<RectMask2D>();
  Node("clipped", mask->transform(), {20, 0}, {40, 40})->AddComponent<Image>()->color = Color::green();

  PixelImage gl = DrawGL();
  PixelImage cpu = DrawCpu();
  EXPECT_LT(Differing(gl, cpu, 8), W * H / 100) << "GL and CPU drawings of the draw list differ";
  // The mask keeps the green square's part inside it ([140, 160) of the columns) and nothing outside.
  EXPECT_EQ(gl.At(150, 30), (Color32{0, 255, 0, 255}));
  EXPECT_NE(gl.At(170, 30).g, 255);
  EXPECT_EQ(gl.At(170, 30), gl.At(190, 110));  // background
  // The text shows: some pixels of its rectangle are light.
  Blob letters = FindBlobIn(gl, 100, 70, 200, 110, [](Color32 p) { return p.r > 200 && p.g > 150; });
  EXPECT_GT(letters.count, 30);
}

TEST_F(UiDrawingTest, VerticesUploadOnlyWhenTheCanvasChanges) {
  Transform* canvas = MakeCanvas();
  Image* box = Node("box", canvas, {10, 10}, {30, 30})->AddComponent<Image>();
  box->color = Color::blue();
  PixelImage first = DrawGL();
  EXPECT_EQ(first.At(20, 20), (Color32{0, 0, 255, 255}));
  const int64_t uploads = ui.uploads();
  DrawGL();
  EXPECT_EQ(ui.uploads(), uploads);
  box->color = Color::white();
  PixelImage changed = DrawGL();
  EXPECT_EQ(ui.uploads(), uploads + 1);
  EXPECT_EQ(changed.At(20, 20), (Color32{255, 255, 255, 255}));
}

TEST_F(UiDrawingTest, SteadyDemoFramesAllocateNothingOnOurSide) {
  // The window's frame without the window: the demo scene's frames, its camera through the GL renderer and
  // its canvases through the UI renderer. The driver's own allocations (Mesa is C, it uses malloc) are not
  // counted; ours would be.
  Random::InitState(2);
  DemoScene::Load();
  RenderSystem::instance().SetScreenRenderer([this](Camera& c) { renderer.DrawCamera(c); });
  auto frame = [&] {
    renderer.BeginFrame(W, H);
    Engine::Frame(1.0 / 60.0);
    ui.Draw(renderer, W, H);
    renderer.EndFrame();
  };
  for (int i = 0; i < 240; ++i) frame();
  ASSERT_GT(renderer.stats().particles, 50);
  AllocationCounter::Scope scope;
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(scope.count(), 0);
  RenderSystem::instance().SetScreenRenderer({});
}

}  // namespace
}  // namespace ovalon::test
