// A steady run of UI frames allocates nothing: fades, hovering, a drag in a scroll view, layout groups and a
// fitter at work, texts and fills that change every frame, draw lists rebuilt, pointer queries; nor does
// showing a widget that was built hidden, the first time it shows.
#include "UITestSupport.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

class UIAllocationTest : public UITest {};

TEST_F(UIAllocationTest, SteadyFramesAllocateNothing) {
  Canvas* canvas = MakeCanvas();
  canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1280, 720};
  MakeEventSystem();

  Button* button = MakeButton(canvas, "race", 20, 20, 200, 60);
  int clicks = 0;
  button->onClick.AddListener([&clicks] { ++clicks; });
  Text* label = Child(button, "label", 0, 0, 200, 60)->AddComponent<Text>();
  label->alignment = TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  Image* timer = MakeImage(canvas, "timer", 300, 20, 80, 80);
  timer->type = Image::Type::Filled;
  timer->fillMethod = Image::FillMethod::Radial360;

  GameObject* view = Child(canvas, "view", 500, 100, 300, 400);
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  ScrollRect* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = CreateUIObject("content", view);
  RectTransform* contentRect = content->GetComponent<RectTransform>();
  contentRect->SetAnchors({0, 1}, {1, 1});
  contentRect->SetPivot({0.5f, 1});
  scroll->content = contentRect;
  auto* column = content->AddComponent<VerticalLayoutGroup>();
  column->childForceExpandHeight = false;
  column->spacing = 5;
  content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<Text*> rows;
  for (int i = 0; i < 12; ++i) {
    GameObject* row = CreateUIObject("row", content);
    row->AddComponent<Image>();
    row->AddComponent<LayoutElement>()->preferredHeightValue = 50;
    Text* t = Child(row, "text", 0, 0, 300, 50)->AddComponent<Text>();
    t->text = "<b>Row</b> <color=#FFCC00>" + std::to_string(i) + "</color>";
    rows.push_back(t);
  }
  const std::string scores[] = {"Score 1,234", "Score 1,240", "Score 9,876"};

  int frame = 0;
  bool overUI = false;
  auto frames = [&](int n) {
    for (int f = 0; f < n; ++f, ++frame) {
      label->text = scores[frame % 3];
      timer->fillAmount = static_cast<float>(frame % 50) / 50.0f;
      // The mouse goes over the button and away; a finger drags the list up and down, then lifts.
      input.MouseMove(frame % 40 < 20 ? Vector2{50, 40} : Vector2{260, 300});
      int phase = frame % 60;
      // Screen pixels: the canvas is scaled by 800 / 1280.
      Vector2 finger{400, 100 + static_cast<float>(phase < 30 ? phase : 60 - phase) * 4};
      if (phase == 0) input.TouchDown(1, finger);
      else if (phase == 59) input.TouchUp(1, finger);
      else input.TouchMove(1, finger);
      Frame();
      overUI = EventSystem::IsPointerOverUI(1) || overUI;
    }
  };
  frames(240);  // warm up: glyphs, pools and lists reach their working size
  uint64_t drawsBefore = canvas->drawVersion();
  AllocationCounter::Scope scope;
  frames(240);
  EXPECT_EQ(scope.count(), 0);
  // It was not standing still: draw lists were rebuilt, the list scrolled, the button faded.
  EXPECT_GT(canvas->drawVersion(), drawsBefore + 100);
  EXPECT_TRUE(overUI);
  EXPECT_GT(contentRect->rect().height, 600);
  EXPECT_NE(scroll->normalizedPosition().y, 1.0f);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UIAllocationTest, WidgetsBuiltHiddenShowForTheFirstTimeWithoutAllocating) {
  // The headless run: nobody watches, so no meshes are built.
  struct Unwatched {
    Unwatched() { Engine::SetWatched(false); }
    ~Unwatched() { Engine::SetWatched(true); }
  } unwatched;
  Canvas* canvas = MakeCanvas();
  MakeEventSystem();
  // Earlier screens came and went: the engine's activation lists have seen subtrees of a few objects.
  GameObject* screen = Child(canvas, "screen", 0, 0, 800, 600);
  Child(Child(screen, "panel", 0, 0, 400, 300), "title", 0, 0, 200, 50);
  screen->SetActive(false);
  screen->SetActive(true);
  // The HUD is built last, while its root is inactive, so none of its components has been enabled yet.
  GameObject* hud = Child(canvas, "hud", 0, 0, 800, 600);
  hud->SetActive(false);
  std::vector<GameObject*> widgets;
  GameObject* icon = Child(hud, "icon", 10, 10, 40, 40);
  icon->AddComponent<Image>()->preserveAspect = true;
  widgets.push_back(icon);
  GameObject* bar = Child(hud, "bar", 60, 10, 100, 10);
  bar->AddComponent<Image>();
  GameObject* fill = CreateUIObject("fill", bar);
  fill->GetComponent<RectTransform>()->Stretch();
  fill->AddComponent<Image>()->type = Image::Type::Filled;
  widgets.push_back(bar);
  GameObject* bonus = Child(hud, "bonus", 200, 10, 300, 40);
  bonus->AddComponent<Text>()->text = "Takedown +500";
  bonus->AddComponent<CanvasGroup>();
  widgets.push_back(bonus);
  widgets.push_back(MakeButton(hud, "pause", 700, 500, 80, 80)->gameObject());
  for (GameObject* w : widgets) w->SetActive(false);
  hud->SetActive(true);
  input.TouchDown(1, {400, 300});  // a finger held on the track, as in a race
  Frame(60);

  std::vector<RaycastResult> hits;
  hits.reserve(8);
  AllocationCounter::Scope scope;
  for (GameObject* w : widgets) {
    w->SetActive(true);
    Frame();
  }
  EventSystem::RaycastAll({720, 520}, hits);
  EXPECT_EQ(scope.count(), 0);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject->name, "pause");
}

}  // namespace
}  // namespace ovalon::test
