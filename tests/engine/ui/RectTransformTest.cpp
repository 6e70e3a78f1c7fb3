// Rectangles laid out against their parents: anchors, pivots and offsets on two screen sizes, the canvas
// scaling with the screen, the edge and offset helpers, and the positions the UI update keeps.
#include <cmath>
#include <functional>

#include "UITestSupport.h"

namespace ovalon::test {
namespace {

// Builds a small hierarchy under a new canvas in each test, changes layout values and compares the
// outcome with numbers worked out by hand in screen pixels. ScreenRect reduces the four world
// corners to a box and ExpectRect compares it side by side. Sizes and corners answer as soon as a
// setter has run, so many checks need no frame between change and read. Transform positions,
// meshes and the effects of Destroy are checked only after Frame() has run the update. Where a
// test sets no screen size, its numbers assume 800 x 600.
class RectTransformTest : public UITest {};

// Uses only corners 0 (bottom-left) and 2 (top-right), so the result holds for unrotated
// rectangles. After a quarter turn one of the differences would be negative, which is why the
// rotated case below reads the corners directly.
Rect ScreenRect(const RectTransform& r) {
  Vector3 c[4];
  r.GetWorldCorners(c);
  return Rect(c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y);
}

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST_F(RectTransformTest, AnchoredLayoutFollowsTheScreenSize) {
  // The size is a delta added to the span between the anchors, so it is negative for stretched
  // rectangles. The last two fields are the expected boxes as x, y, width, height.
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Rect at800x600, at1280x720;
  };
  // First row at 800 x 600: the width is 800 - 40 = 760, the pivot sits at 400 - 10 = 390, so the
  // left edge is 390 - 380 = 10. Last row: the pivot is at (440, 280), and a quarter of the width
  // and three quarters of the height lie before it, giving (415, 205).
  const Case cases[] = {
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}, {10, 20, 760, 540}, {10, 20, 1240, 660}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {695, 545, 100, 50}, {1175, 665, 100, 50}},
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {300, 250, 200, 100}, {540, 310, 200, 100}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 80}, {10, 10, 780, 80}, {10, 10, 1260, 80}},
      {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {40, -20}, {100, 100}, {415, 205, 100, 100}, {655, 265, 100, 100}},
  };
  Canvas* canvas = MakeCanvas();
  std::vector<RectTransform*> rects;
  for (const Case& c : cases) {
    RectTransform* r = CreateUIObject(c.name, canvas)->GetComponent<RectTransform>();
    r->SetAnchors(c.anchorMin, c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetAnchoredPosition(c.position);
    r->SetSizeDelta(c.size);
    rects.push_back(r);
  }
  // A corner child of the stretched panel follows the panel's edges.
  RectTransform* badge = CreateUIObject("badge", rects[0])->GetComponent<RectTransform>();
  badge->SetAnchors({1, 0}, {1, 0});
  badge->SetPivot({1, 0});
  badge->SetSizeDelta({50, 50});

  for (int pass = 0; pass < 2; ++pass) {
    // No frame runs after the resize, so the second pass shows that corners follow the screen size
    // on demand.
    if (pass == 1) Canvas::SetScreenSize(1280, 720);
    for (size_t i = 0; i < rects.size(); ++i)
      ExpectRect(ScreenRect(*rects[i]), pass == 0 ? cases[i].at800x600 : cases[i].at1280x720, cases[i].name);
    // The panel's right edge is 10 + 760 = 770, so the 50-wide badge starts at 720; on the wide
    // screen it is 1250 - 50 = 1200.
    ExpectRect(ScreenRect(*badge), pass == 0 ? Rect{720, 20, 50, 50} : Rect{1200, 20, 50, 50}, "badge");
  }
  // The same after a frame of the UI update, and the corners go round from the bottom-left.
  Frame();
  ExpectRect(ScreenRect(*badge), {1200, 20, 50, 50}, "badge after a frame");
  Vector3 c[4];
  rects[1]->GetWorldCorners(c);
  // Corner 1 is the top-left and corner 3 the bottom-right, the two that ScreenRect does not look
  // at.
  EXPECT_FLOAT_EQ(c[1].x, 1175);
  EXPECT_FLOAT_EQ(c[1].y, 715);
  EXPECT_FLOAT_EQ(c[3].x, 1275);
  EXPECT_FLOAT_EQ(c[3].y, 665);
}

TEST_F(RectTransformTest, CanvasScalesWithTheScreenMatchingWidthOrHeight) {
  struct Case {
    float match;
    float scale;
  };
  // 1600 x 900 against 800 x 600: the width doubles, the height grows by half.
  const Case cases[] = {{0.0f, 2.0f}, {1.0f, 1.5f}, {0.5f, std::sqrt(3.0f)}};
  Canvas::SetScreenSize(1600, 900);
  Canvas* canvas = MakeCanvas();
  canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {800, 600};
  RectTransform* corner = CreateUIObject("corner", canvas)->GetComponent<RectTransform>();
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetPivot({1, 1});
  corner->SetAnchoredPosition({-5, -5});
  corner->SetSizeDelta({100, 50});
  for (const Case& c : cases) {
    canvas->matchWidthOrHeight = c.match;
    // The match blends the two ratios geometrically: halfway between 2 and 1.5 is sqrt(2 * 1.5),
    // not 1.75.
    EXPECT_NEAR(canvas->currentScaleFactor(), c.scale, 1e-4f) << c.match;
    float s = c.scale;
    // Offsets and sizes both scale. At scale 2 the right edge is 10 pixels in, so the left one is
    // at 1600 - 210 = 1390.
    ExpectRect(ScreenRect(*corner), {1600 - 105 * s, 900 - 55 * s, 100 * s, 50 * s}, "match " + std::to_string(c.match));
    // The canvas's own rectangle is in unscaled units: 1600 x 900 at scale 2 measures 800 x 450.
    Rect canvasRect = canvas->rectTransform()->rect();
    EXPECT_NEAR(canvasRect.width, 1600 / s, 1e-2f);
    EXPECT_NEAR(canvasRect.height, 900 / s, 1e-2f);
  }
}

TEST_F(RectTransformTest, OffsetsAndEdgeHelpersKeepTheOtherSides) {
  Canvas* canvas = MakeCanvas();
  RectTransform* r = CreateUIObject("panel", canvas)->GetComponent<RectTransform>();
  // Insets in the order left, bottom, right, top. The upper-right offset points inwards, hence its
  // negative values.
  r->Stretch(10, 20, 30, 40);
  EXPECT_EQ(r->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(r->offsetMax(), (Vector2{-30, -40}));
  r->SetOffsetMin({50, 60});
  ExpectRect(ScreenRect(*r), {50, 60, 800 - 80, 600 - 100}, "moved lower-left corner");
  r->SetOffsetMax({-5, -5});
  ExpectRect(ScreenRect(*r), {50, 60, 800 - 55, 600 - 65}, "moved upper-right corner");

  // The anchors still span the 800-pixel parent, so the helper must reach 300 as a total width,
  // not add 300 to the span.
  r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  EXPECT_FLOAT_EQ(r->rect().width, 300);

  RectTransform* row = CreateUIObject("row", canvas)->GetComponent<RectTransform>();
  // Each call settles one axis, and the second must leave the first intact: y = 600 - 10 - 30 =
  // 560, x = 800 - 20 - 100 = 680.
  row->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
  row->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 20, 100);
  ExpectRect(ScreenRect(*row), {680, 560, 100, 30}, "row from the top-right edges");
}

TEST_F(RectTransformTest, ScaledAndRotatedParentsMoveCornersAndHits) {
  Canvas* canvas = MakeCanvas();
  GameObject* panel = Child(canvas, "panel", 100, 100, 200, 100);
  panel->transform()->SetLocalScale({2, 2, 1});  // around the pivot, its bottom-left corner
  RectTransform* inner = Place(CreateUIObject("inner", panel), 10, 10, 20, 20);
  ExpectRect(ScreenRect(*inner), {120, 120, 40, 40}, "scaled");
  // Scaled, the inner square spans 120 to 160. Unscaled it would end at 130, so this hit fails if
  // the parent's scale is ignored.
  EXPECT_TRUE(inner->ContainsScreenPoint({155, 155}));
  EXPECT_FALSE(inner->ContainsScreenPoint({165, 125}));

  panel->transform()->SetLocalScale({1, 1, 1});
  panel->transform()->SetLocalEulerAngles({0, 0, 90});  // a quarter turn about the view axis
  Vector3 c[4];
  inner->GetWorldCorners(c);
  // Round trip: the turned top-right corner must map back to (20, 20), measured from the pivot at
  // the bottom-left.
  Vector2 local = inner->ScreenPointToLocal({c[2].x, c[2].y});
  EXPECT_NEAR(local.x, 20, 1e-3f);
  EXPECT_NEAR(local.y, 20, 1e-3f);
  EXPECT_TRUE(inner->ContainsScreenPoint({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2}));
}

TEST_F(RectTransformTest, TheUIUpdateMovesObjectsWhateverReshapedThem) {
  Canvas* canvas = MakeCanvas();
  RectTransform* panel =
      CreateUIObject("panel", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {200, 100})->GetComponent<RectTransform>();
  RectTransform* corner =
      CreateUIObject("corner", canvas->transform(), {0, 0}, {50, 50}, {40, 40})->GetComponent<RectTransform>();
  // A badge pinned by its top-right corner to the top-right corner of the panel.
  RectTransform* badge = CreateUIObject("badge", panel)->GetComponent<RectTransform>();
  RectTransform* cover = CreateUIObject("cover", canvas)->GetComponent<RectTransform>();
  cover->Stretch();
  EXPECT_EQ(cover->rect().size(), (Vector2{800, 600}));
  badge->SetAnchors({1, 1}, {1, 1});
  badge->SetPivot({1, 1});
  badge->SetSizeDelta({20, 20});
  struct Step {
    const char* what;
    std::function<void()> change;
    Vector2 badgeAt;  // screen pixels of the badge's pivot after the next frame
  };
  // Steps accumulate, so their order matters. At canvas scale 2 the centre stays at (500, 350) and
  // the badge lies 2 * (150 - 10) and 2 * (75 - 5) beyond it: (780, 490). Under the new parent,
  // whose top-right is (140, 140), the doubled offset gives (120, 130).
  const Step steps[] = {
      {"as built", [] {}, {500, 350}},
      {"the badge's own position", [&] { badge->SetAnchoredPosition({-10, -5}); }, {490, 345}},
      {"the panel resized", [&] { panel->SetSizeDelta({300, 150}); }, {540, 370}},
      {"the screen resized",
       [&] {
         Canvas::SetScreenSize(1000, 700);
         EXPECT_EQ(cover->rect().size(), (Vector2{1000, 700}));  // at once, before any update
       },
       {640, 420}},
      {"the canvas scale", [&] { canvas->scaleFactor = 2; }, {780, 490}},
      {"the transform moved by hand", [&] { badge->transform()->SetLocalPosition({0, 0, 7}); }, {780, 490}},
      {"a new parent", [&] { badge->transform()->SetParent(corner->transform(), false); }, {120, 130}},
      {"the new parent's pivot", [&] { corner->SetPivot({0, 0}); }, {160, 170}},
      {"the same frame twice", [] { Frame(); }, {160, 170}},
  };
  for (const Step& step : steps) {
    step.change();
    // The transform's position is what the update writes, so it is read only after a frame. This
    // also restores the x and y zeroed by the step that moves the transform by hand.
    Frame();
    const Vector3 p = badge->transform()->position();
    EXPECT_NEAR(p.x, step.badgeAt.x, 1e-3f) << step.what;
    EXPECT_NEAR(p.y, step.badgeAt.y, 1e-3f) << step.what;
  }
  EXPECT_EQ(badge->transform()->localPosition().z, 7.0f);  // the UI drives x and y only
}

TEST_F(RectTransformTest, LookUpsFollowRectanglesThroughDestructionAndReuse) {
  Canvas* canvas = MakeCanvas();
  GameObject* a = CreateUIObject("a", canvas);
  ASSERT_EQ(RectTransform::Of(a), a->GetComponent<RectTransform>());
  Destroy(a->GetComponent<RectTransform>());
  Frame();
  EXPECT_EQ(RectTransform::Of(a), nullptr);
  a->AddComponent<RectTransform>();
  EXPECT_EQ(RectTransform::Of(a), a->GetComponent<RectTransform>());
  // Without this, the comparison above would also pass if both sides were null.
  EXPECT_NE(RectTransform::Of(a), nullptr);
  // Objects made after others were freed take their places in the engine's tables.
  for (int round = 0; round < 3; ++round) {
    // The plain object is made right after the old one is gone and must not inherit its rectangle.
    // It is destroyed at the end of the round, while the new "a" lives on to be destroyed by the
    // next.
    Destroy(a);
    Frame();
    GameObject* plain = SceneManager::GetActiveScene()->CreateGameObject("plain", canvas->transform());
    EXPECT_EQ(RectTransform::Of(plain), nullptr) << round;
    a = CreateUIObject("a", canvas);
    EXPECT_EQ(RectTransform::Of(a), a->GetComponent<RectTransform>()) << round;
    Destroy(plain);
    Frame();
  }
}

TEST_F(RectTransformTest, RectanglesFollowNewParentsAndLateAddedPieces) {
  Canvas* canvas = MakeCanvas();
  GameObject* small = Child(canvas, "small", 0, 0, 100, 100);
  GameObject* large = Child(canvas, "large", 200, 0, 400, 300);
  RectTransform* fill = CreateUIObject("fill", small)->GetComponent<RectTransform>();
  fill->Stretch(10, 10, 10, 10);
  EXPECT_EQ(fill->rect().size(), (Vector2{80, 80}));
  // Passing false keeps the local layout values, so the 10-pixel insets now apply to the 400 x 300
  // panel.
  fill->transform()->SetParent(large->transform(), false);
  EXPECT_EQ(fill->rect().size(), (Vector2{380, 280}));
  ExpectRect(ScreenRect(*fill), {210, 10, 380, 280}, "under the large panel");
  large->GetComponent<RectTransform>()->SetSizeDelta({200, 100});
  EXPECT_EQ(fill->rect().size(), (Vector2{180, 80}));

  // A graphic added before its object's rectangle still draws once the rectangle comes.
  GameObject* late = SceneManager::GetActiveScene()->CreateGameObject("late", canvas->transform());
  Image* image = late->AddComponent<Image>();
  Place(late->AddComponent<RectTransform>()->gameObject(), 700, 500, 50, 50);
  Frame();
  // Six vertices are the two triangles of one quad. The assertion stops the test before the last
  // canvas vertex is read if nothing was drawn.
  ASSERT_EQ(image->mesh().size(), 6u);
  EXPECT_EQ(canvas->vertices().back().position, (Vector2{700, 500}));
}

}  // namespace
}  // namespace ovalon::test
