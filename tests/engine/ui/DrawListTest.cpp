// Draw lists: screen-pixel triangles back to front, merged by texture and clip, rebuilt only when
// something drawn changed; and the CPU rasterisation of them.
#include "UITestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace ovalon::test {
namespace {

// Checks the canvas's drawing at three depths: the vertices and batches BuildDrawList returns, the
// drawVersion counter that tells when a list was rebuilt, and the pixels RasterizeCanvases leaves
// in a target. Positions are screen pixels with y growing upwards, so (0, 0) is the lower-left
// corner.
class DrawListTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
  }
  // Screen bounds of the vertices of one batch.
  static Rect Bounds(const std::vector<UIVertex>& v, const UIBatch& b) {
    // The bounds start inside out so the first vertex replaces all four; a batch without vertices
    // would come back with negative width and height.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = b.firstVertex; i < b.firstVertex + b.vertexCount; ++i) {
      const Vector2 p = v[static_cast<size_t>(i)].position;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  // A render target the size of the screen, cleared to opaque black.
  static std::unique_ptr<RenderTexture> Screen800x600() {
    auto t = std::make_unique<RenderTexture>(800, 600);
    t->Clear(true, false, Color32{0, 0, 0, 255});
    return t;
  }
  Canvas* canvas = nullptr;
};

TEST_F(DrawListTest, BatchesBackToFrontInScreenPixels) {
  auto tex = std::make_shared<Texture2D>(8, 8);
  tex->Fill({255, 255, 255, 255});
  Image* a = MakeImage(canvas, "a", 10, 20, 100, 50);
  Image* b = MakeImage(canvas, "b", 200, 20, 100, 50);  // same white texture: merges with a
  Image* c = MakeImage(canvas, "c", 10, 300, 64, 64);
  c->sprite = Sprite::Create(tex);
  Text* t = Child(canvas, "t", 400, 400, 200, 50)->AddComponent<Text>();
  t->text = "OK";
  a->color = Color(1, 0, 0, 1);
  canvas->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  std::vector<UIVertex> v;
  std::vector<UIBatch> batches;
  UIRenderer::BuildDrawList(*canvas, v, batches);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].texture, Texture2D::whiteTexture().get());
  // Each image is a quad of two unindexed triangles, six vertices, so twelve here means a and b
  // were merged.
  EXPECT_EQ(batches[0].vertexCount, 12);
  EXPECT_EQ(batches[1].texture, tex.get());
  EXPECT_EQ(batches[2].texture, Font::Default()->atlas().get());
  EXPECT_EQ(batches[2].vertexCount, 12);
  Rect first = Bounds(v, batches[0]);
  // The union of both images: from a's left edge at 10 to b's right edge at 200 + 100 = 300, hence
  // 290 wide.
  EXPECT_EQ(first, Rect(10, 20, 290, 50));
  EXPECT_EQ(Bounds(v, batches[1]), Rect(10, 300, 64, 64));
  // Colours: the graphic's colour times the group's alpha.
  EXPECT_EQ(v[0].color, (Color32{255, 0, 0, 128}));
  // Vertex 6 starts b's quad, after a's six. An alpha of 0.5 gives 127.5, which rounds up to 128.
  EXPECT_EQ(v[6].color, (Color32{255, 255, 255, 128}));
  (void)b;

  // Hidden by a group at alpha 0: nothing drawn.
  canvas->GetComponent<CanvasGroup>()->alpha = 0;
  // The same vectors go in again, so the empty result also shows that a build replaces the old
  // contents and does not append to them.
  UIRenderer::BuildDrawList(*canvas, v, batches);
  EXPECT_TRUE(batches.empty());
}

TEST_F(DrawListTest, RebuiltOnlyWhenSomethingDrawnChanged) {
  Image* img = MakeImage(canvas, "img", 10, 10, 50, 50);
  Text* t = Child(canvas, "t", 100, 100, 200, 50)->AddComponent<Text>();
  t->text = "Score 100";
  // Gives the first build time to settle; the idle frames that follow must not move the version.
  Frame(2);
  uint64_t v0 = canvas->drawVersion();
  Frame(5);
  EXPECT_EQ(canvas->drawVersion(), v0);

  // The changes run in order on the same objects and pile up. Hiding the image has to come after
  // the ones that alter it, because an inactive image draws nothing and they could no longer
  // change the picture.
  auto changes = std::vector<std::pair<const char*, std::function<void()>>>{
      {"colour", [&] { img->color = Color(0, 0, 1, 1); }},
      {"text", [&] { t->text = "Score 200"; }},
      {"position", [&] { img->rectTransform()->SetAnchoredPosition({20, 10}); }},
      {"scale", [&] { img->transform()->SetLocalScale({2, 2, 1}); }},
      {"fill", [&] { img->type = Image::Type::Filled; img->fillAmount = 0.5f; }},
      {"deactivated", [&] { img->gameObject()->SetActive(false); }},
      {"screen", [&] { Canvas::SetScreenSize(1024, 768); }},
  };
  for (auto& [what, change] : changes) {
    uint64_t before = canvas->drawVersion();
    change();
    Frame();
    // Exactly one step, even for fill, which sets two fields: changes made between frames share
    // one rebuild.
    EXPECT_EQ(canvas->drawVersion(), before + 1) << what;
    Frame(2);
    EXPECT_EQ(canvas->drawVersion(), before + 1) << what << " (steady again)";
  }
}

TEST_F(DrawListTest, FramesNobodyWatchesLeaveItAndTheFirstWatchedFrameCatchesUp) {
  struct Watched {
    // Turns watching back on however the test ends, including an early return from a failed
    // ASSERT.
    ~Watched() { Engine::SetWatched(true); }
  } restore;
  Image* img = MakeImage(canvas, "img", 10, 10, 50, 50);
  Text* t = Child(canvas, "t", 100, 100, 200, 50)->AddComponent<Text>();
  t->text = "Score 100";
  Frame(2);
  const uint64_t before = canvas->drawVersion();
  ASSERT_FALSE(canvas->vertices().empty());
  const Color32 white = canvas->vertices()[0].color;
  Engine::SetWatched(false);
  img->color = Color(0, 0, 1, 1);
  t->text = "Score 200";
  Frame(3);
  EXPECT_EQ(canvas->drawVersion(), before);
  Engine::SetWatched(true);
  Frame();
  // Two changes and three skipped frames still cost a single rebuild.
  EXPECT_EQ(canvas->drawVersion(), before + 1);
  ASSERT_FALSE(canvas->vertices().empty());
  const Color32 blue = Color(0, 0, 1, 1).ToColor32();
  EXPECT_NE(white, blue);
  EXPECT_EQ(canvas->vertices()[0].color, blue);  // the image, drawn first
}

TEST_F(DrawListTest, ScrollViewsClipTheirContent) {
  GameObject* view = Child(canvas, "view", 100, 100, 200, 100);
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  // At 400 wide the row overruns the 200 wide view, whose mask ends at x = 300; that cuts it off
  // before pixel 320.
  MakeImage(view, "row", 50, 50, 400, 20);
  MakeImage(canvas, "outside", 0, 0, 10, 10);
  Frame();
  const auto& batches = canvas->batches();
  // The viewport's own image lies inside its mask too, so it shares the row's batch.
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_TRUE(batches[0].clip);
  EXPECT_EQ(batches[0].clipRect, Rect(100, 100, 200, 100));
  EXPECT_EQ(batches[0].vertexCount, 12);
  // The outside image uses the same white texture, so only its lack of a clip keeps it from
  // joining the first batch.
  EXPECT_FALSE(batches[1].clip);

  auto target = Screen800x600();
  UIRenderer::RasterizeCanvases(*target);
  EXPECT_EQ(target->GetPixel32(260, 160), (Color32{255, 255, 255, 255}));  // the row, inside
  EXPECT_EQ(target->GetPixel32(320, 160), (Color32{0, 0, 0, 255}));        // the row, clipped away
}

TEST_F(DrawListTest, RasterisedImagesLandOnTheirPixels) {
  // A 2 x 1 sprite: red on the left, blue on the right, sampled by points.
  auto tex = std::make_shared<Texture2D>(2, 1);
  tex->SetPixel32(0, 0, {255, 0, 0, 255});
  tex->SetPixel32(1, 0, {0, 0, 255, 255});
  tex->SetFilterMode(FilterMode::Point);
  tex->SetWrapMode(TextureWrapMode::Clamp);
  Image* img = MakeImage(canvas, "flag", 100, 100, 40, 20);
  img->sprite = Sprite::Create(tex);
  Image* tinted = MakeImage(canvas, "tinted", 300, 100, 10, 10);
  tinted->color = Color(0, 1, 0, 0.5f);
  Image* bar = MakeImage(canvas, "bar", 100, 300, 100, 10);
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.25f;
  Image* dial = MakeImage(canvas, "dial", 400, 300, 100, 100);
  dial->type = Image::Type::Filled;
  dial->fillMethod = Image::FillMethod::Radial360;
  dial->fillOrigin = Image::Origin360Top;
  dial->fillAmount = 0.25f;  // clockwise from the top: the upper-right quarter
  Frame();
  auto target = Screen800x600();
  UIRenderer::RasterizeCanvases(*target);
  // Forty pixels share two texels, 20 each: red fills 100 to 119 and blue 120 to 139. Pixels 99
  // and 140 must stay black, as the right edge is exclusive.
  EXPECT_EQ(target->GetPixel32(100, 100), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel32(119, 119), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel32(120, 100), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(target->GetPixel32(139, 119), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(target->GetPixel32(140, 110), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel32(99, 110), (Color32{0, 0, 0, 255}));
  // Half green over black: 0.5 x 255 rounds to 128, and the opaque target keeps alpha 255.
  EXPECT_EQ(target->GetPixel32(305, 105), (Color32{0, 128, 0, 255}));
  // Filled: a quarter of the bar.
  EXPECT_EQ(target->GetPixel32(124, 305).r, 255);
  // A quarter of 100 pixels fills 100 to 124, so 125 is the first empty one.
  EXPECT_EQ(target->GetPixel32(125, 305).r, 0);
  // Radial: upper-right quarter only.
  EXPECT_EQ(target->GetPixel32(475, 375).r, 255);
  // The dial's centre is (450, 350); these two probe the upper-left and lower-right quarters.
  EXPECT_EQ(target->GetPixel32(425, 375).r, 0);
  EXPECT_EQ(target->GetPixel32(475, 325).r, 0);
  // Each pixel of a quad's diagonal is drawn once: half-transparent green stays one blend deep.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(target->GetPixel32(300 + i, 100 + i), (Color32{0, 128, 0, 255})) << i;
}

TEST_F(DrawListTest, SlicedImagesKeepTheirBorders) {
  // 4 x 4 texels: a one-texel red frame around a white centre.
  auto tex = std::make_shared<Texture2D>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      tex->SetPixel32(x, y, x == 0 || y == 0 || x == 3 || y == 3 ? Color32{255, 0, 0, 255} : Color32{255, 255, 255, 255});
  tex->SetFilterMode(FilterMode::Point);
  tex->SetWrapMode(TextureWrapMode::Clamp);
  Image* panel = MakeImage(canvas, "panel", 100, 100, 200, 100);
  panel->sprite = Sprite::Create(tex, {}, {1, 1, 1, 1}, 25);  // 25 texels a unit: the border is 4 units
  panel->type = Image::Type::Sliced;
  Frame();
  // Slicing cuts the image into a 3 x 3 grid, each cell a quad of six vertices.
  EXPECT_EQ(panel->mesh().size(), 9u * 6u);
  auto target = Screen800x600();
  UIRenderer::RasterizeCanvases(*target);
  // 0 and 3 are the outermost and innermost pixels of the 4 pixel border. Green tells the parts
  // apart: the frame has none, the white centre 255.
  for (int d : {0, 3}) {
    EXPECT_EQ(target->GetPixel32(100 + d, 150).g, 0) << d;   // left border, 4 pixels
    EXPECT_EQ(target->GetPixel32(299 - d, 150).g, 0) << d;   // right
    EXPECT_EQ(target->GetPixel32(200, 100 + d).g, 0) << d;   // bottom
    EXPECT_EQ(target->GetPixel32(200, 199 - d).g, 0) << d;   // top
  }
  EXPECT_EQ(target->GetPixel32(104, 150).g, 255);
  EXPECT_EQ(target->GetPixel32(200, 150).g, 255);
  // Without the centre cell, eight quads remain.
  panel->fillCenter = false;
  Frame();
  EXPECT_EQ(panel->mesh().size(), 8u * 6u);
}

TEST_F(DrawListTest, RasterisedTextShowsItsGlyphs) {
  Text* t = Child(canvas, "t", 100, 100, 300, 60)->AddComponent<Text>();
  t->text = "<color=#FF0000>WRECKED</color>";
  t->fontSize = 40;
  t->alignment = TextAnchor::MiddleCenter;
  Frame();
  auto target = Screen800x600();
  UIRenderer::RasterizeCanvases(*target);
  int red = 0, other = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      Color32 p = target->GetPixel32(x, y);
      // Solid glyph pixels are nearly pure red and must lie inside the 300 x 60 box at (100, 100).
      // Edge pixels blended with black are dimmer, fail r > 200 and count as other.
      if (p.r > 200 && p.g < 50) {
        ++red;
        EXPECT_TRUE(x >= 100 && x < 400 && y >= 100 && y < 160) << x << "," << y;
      } else if (p.r != 0 || p.g != 0 || p.b != 0) {
        ++other;
      }
    }
  EXPECT_GT(red, 500);
  EXPECT_GT(other, 0);  // antialiased edges
}

}  // namespace
}  // namespace ovalon::test
