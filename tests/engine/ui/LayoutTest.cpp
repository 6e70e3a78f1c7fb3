// Layout groups place their children; a content size fitter sizes its object while it is enabled.
#include "UITestSupport.h"

namespace ovalon::test {
namespace {

class LayoutTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
  }
  // Children of `parent` with the given preferred sizes (a LayoutElement says so).
  std::vector<RectTransform*> Items(GameObject* parent, const std::vector<Vector2>& preferred) {
    std::vector<RectTransform*> out;
    for (size_t i = 0; i < preferred.size(); ++i) {
      GameObject* go = CreateUIObject("item " + std::to_string(i), parent);
      go->AddComponent<Image>();
      LayoutElement* e = go->AddComponent<LayoutElement>();
      e->preferredWidthValue = preferred[i].x;
      e->preferredHeightValue = preferred[i].y;
      out.push_back(go->GetComponent<RectTransform>());
    }
    return out;
  }
  // Bottom-left corner and size on screen.
  static Rect OnScreen(RectTransform* r) { return r->worldRect(); }
  Canvas* canvas = nullptr;
};

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST_F(LayoutTest, VerticalGroupStacksChildrenFromTheTop) {
  GameObject* panel = Child(canvas, "panel", 100, 100, 300, 400);  // top at y = 500
  auto* group = panel->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 20, 5, 0};  // left, right, top, bottom
  group->spacing = 4;
  group->childForceExpandHeight = false;
  auto items = Items(panel, {{50, 30}, {80, 60}, {20, 10}});
  Frame();
  // Widths fill the padded width (forced expansion), heights are the preferred ones.
  ExpectRect(OnScreen(items[0]), {110, 500 - 5 - 30, 270, 30}, "first");
  ExpectRect(OnScreen(items[1]), {110, 500 - 5 - 30 - 4 - 60, 270, 60}, "second");
  ExpectRect(OnScreen(items[2]), {110, 500 - 5 - 30 - 4 - 60 - 4 - 10, 270, 10}, "third");
  EXPECT_FLOAT_EQ(group->preferredHeight(), 5 + 30 + 4 + 60 + 4 + 10);

  // Not controlling widths, centred: children keep their own width, centred across.
  group->childControlWidth = false;
  group->childAlignment = TextAnchor::UpperCenter;
  items[0]->SetSizeDelta({50, items[0]->sizeDelta().y});
  Frame();
  Rect first = OnScreen(items[0]);
  EXPECT_FLOAT_EQ(first.width, 50);
  EXPECT_FLOAT_EQ(first.x, 110 + (270 - 50) / 2.0f);
}

TEST_F(LayoutTest, HorizontalGroupSharesExtraRoomByFlexibility) {
  GameObject* bar = Child(canvas, "bar", 0, 0, 400, 50);
  auto* group = bar->AddComponent<HorizontalLayoutGroup>();
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = true;
  auto items = Items(bar, {{100, 20}, {100, 20}});
  items[1]->GetComponent<LayoutElement>()->flexibleWidthValue = 1;  // takes all the spare room
  Frame();
  ExpectRect(OnScreen(items[0]), {0, 0, 100, 50}, "fixed");
  ExpectRect(OnScreen(items[1]), {100, 0, 300, 50}, "flexible");

  // Less room than preferred: everyone shrinks towards the minimum.
  items[0]->GetComponent<LayoutElement>()->minWidthValue = 50;
  items[1]->GetComponent<LayoutElement>()->minWidthValue = 50;
  bar->GetComponent<RectTransform>()->SetSizeDelta({150, 50});
  Frame();
  EXPECT_FLOAT_EQ(OnScreen(items[0]).width, 75);
  EXPECT_FLOAT_EQ(OnScreen(items[1]).x, 75);
  // An ignored child is left as it is, and the other one gets its preferred width back.
  items[1]->GetComponent<LayoutElement>()->ignoreLayout = true;
  items[1]->SetSizeDelta({10, 10});
  Frame();
  EXPECT_FLOAT_EQ(OnScreen(items[1]).width, 10);
  EXPECT_FLOAT_EQ(OnScreen(items[0]).width, 100);
  EXPECT_FLOAT_EQ(group->preferredWidth(), 100);
}

TEST_F(LayoutTest, GridFillsRowsOfCells) {
  GameObject* grid = Child(canvas, "grid", 0, 0, 330, 400);  // top at y = 400
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 5};
  g->padding = {5, 5, 10, 0};
  auto items = Items(grid, std::vector<Vector2>(7, Vector2{1, 1}));
  Frame();
  // Flexible: (330 - 10 + 10) / 110 = 3 columns.
  int columns = 0, rows = 0;
  g->CellCounts(columns, rows);
  EXPECT_EQ(columns, 3);
  for (int i = 0; i < 7; ++i) {
    float x = 5 + 110.0f * static_cast<float>(i % 3), top = 400 - 10 - 55.0f * static_cast<float>(i / 3);
    ExpectRect(OnScreen(items[static_cast<size_t>(i)]), {x, top - 50, 100, 50}, "cell " + std::to_string(i));
  }
  // Two fixed columns from the lower-right corner, filled column by column.
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 2;
  g->startCorner = GridLayoutGroup::Corner::LowerRight;
  g->startAxis = GridLayoutGroup::Axis::Vertical;
  g->childAlignment = TextAnchor::LowerRight;
  Frame();
  EXPECT_FLOAT_EQ(g->preferredWidth(), 5 + 5 + 100 + 10 + 100);
  // 7 children in 2 columns: 4 rows; the first cell is the bottom-right one.
  Rect first = OnScreen(items[0]), second = OnScreen(items[1]), fifth = OnScreen(items[4]);
  EXPECT_FLOAT_EQ(first.xMax(), 330 - 5);
  EXPECT_FLOAT_EQ(first.y, 0);
  EXPECT_FLOAT_EQ(second.x, first.x);
  EXPECT_FLOAT_EQ(second.y, first.y + 55);
  EXPECT_FLOAT_EQ(fifth.x, first.x - 110);
}

TEST_F(LayoutTest, ContentSizeFitterSizesWhileEnabledAndFreezesWhenOff) {
  GameObject* content = CreateUIObject("content", canvas);
  RectTransform* rect = content->GetComponent<RectTransform>();
  rect->SetAnchors({0, 1}, {1, 1});
  rect->SetPivot({0.5f, 1});
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->childForceExpandHeight = false;
  auto* fitter = content->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Items(content, {{0, 40}, {0, 40}});
  Frame();
  EXPECT_FLOAT_EQ(rect->rect().height, 90);

  fitter->SetEnabled(false);
  group->SetEnabled(false);
  Items(content, {{0, 40}});
  Frame(3);
  EXPECT_FLOAT_EQ(rect->rect().height, 90);  // frozen

  group->SetEnabled(true);
  fitter->SetEnabled(true);
  Frame();
  EXPECT_FLOAT_EQ(rect->rect().height, 140);

  // A text child asks for its own height, wrapped at the width the group gives it.
  GameObject* label = CreateUIObject("label", content);
  Text* t = label->AddComponent<Text>();
  t->text = "A long description of the crate that needs several lines at this width";
  t->fontSize = 20;
  rect->SetSizeDelta({-600, rect->sizeDelta().y});  // 200 wide
  Frame();
  EXPECT_GT(label->GetComponent<RectTransform>()->rect().height, 3 * 20);
  EXPECT_FLOAT_EQ(rect->rect().height, 140 + 10 + label->GetComponent<RectTransform>()->rect().height);
}

}  // namespace
}  // namespace ovalon::test
