// Pointer dispatch from touches and the mouse: clicks reach the front button only and only an interactable
// one, a press released elsewhere is no click, a drag taken by a scroll view cancels the click under it,
// hovering highlights, and the colour tint fades on unscaled time.
#include "UITestSupport.h"

namespace ovalon::test {
namespace {

class PointerDispatchTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
    MakeEventSystem();
  }
  Canvas* canvas = nullptr;
};

// Records the events a widget gets, in order.
class Probe : public Behaviour,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler {
 public:
  std::vector<std::string> log;
  void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
  void OnPointerEnter(PointerEventData&) override { log.push_back("enter"); }
  void OnPointerExit(PointerEventData&) override { log.push_back("exit"); }
  void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
  void OnDrag(PointerEventData&) override { log.push_back("drag"); }
  void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};
using Log = std::vector<std::string>;

TEST_F(PointerDispatchTest, ClickReachesTheFrontInteractableButtonOnly) {
  Button* back = MakeButton(canvas, "back", 100, 100, 200, 100);
  Button* front = MakeButton(canvas, "front", 150, 120, 100, 50);
  int backClicks = 0, frontClicks = 0;
  back->onClick.AddListener([&] { ++backClicks; });
  front->onClick.AddListener([&] { ++frontClicks; });

  Tap({200, 140});  // where they overlap
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);
  Tap({120, 110});  // the back one alone
  EXPECT_EQ(backClicks, 1);

  // A non-interactable front button swallows the press but does nothing, and shows its disabled colour.
  front->interactable = false;
  Frame();
  Tap({200, 140});
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 1);
  EXPECT_EQ(front->currentSelectionState(), Selectable::SelectionState::Disabled);
  Frame(10);
  EXPECT_EQ(front->targetGraphic->tint(), front->colors.disabledColor);

  // So does one below a group that forbids interaction.
  front->interactable = true;
  CanvasGroup* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap({120, 110});
  EXPECT_EQ(backClicks, 1);
  group->interactable = true;
  Tap({120, 110});
  EXPECT_EQ(backClicks, 2);
}

TEST_F(PointerDispatchTest, PressReleasedElsewhereIsNoClick) {
  Button* a = MakeButton(canvas, "a", 100, 100, 100, 100);
  Button* b = MakeButton(canvas, "b", 300, 100, 100, 100);
  int clicks = 0;
  a->onClick.AddListener([&] { ++clicks; });
  b->onClick.AddListener([&] { ++clicks; });
  input.TouchDown(0, {150, 150});
  Frame();
  EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Pressed);
  input.TouchMove(0, {350, 150});
  Frame();
  input.TouchUp(0, {350, 150});
  Frame();
  EXPECT_EQ(clicks, 0);
  // A cancelled touch is no click either.
  input.TouchDown(1, {150, 150});
  Frame();
  input.TouchCancel(1);
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_NE(a->currentSelectionState(), Selectable::SelectionState::Pressed);
}

TEST_F(PointerDispatchTest, EventsInOrderAndDragsPastTheThreshold) {
  Probe* probe = MakeImage(canvas, "probe", 100, 100, 200, 200)->gameObject()->AddComponent<Probe>();
  input.TouchDown(0, {150, 150});
  Frame();
  input.TouchMove(0, {155, 150});  // under the 10-pixel threshold
  Frame();
  EXPECT_EQ(probe->log, (Log{"enter", "down"}));
  input.TouchMove(0, {170, 150});
  Frame();
  input.TouchMove(0, {180, 150});
  Frame();
  input.TouchUp(0, {180, 150});
  Frame();
  // The same object takes press and drag, so the click still counts.
  EXPECT_EQ(probe->log, (Log{"enter", "down", "begin", "drag", "drag", "up", "click", "end", "exit"}));
}

TEST_F(PointerDispatchTest, ScrollViewDragCancelsTheClickOfTheButtonUnderIt) {
  GameObject* view = Child(canvas, "view", 100, 100, 200, 200);
  view->AddComponent<Image>();
  view->AddComponent<RectMask2D>();
  ScrollRect* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = Child(view, "content", 0, -200, 200, 400);
  scroll->content = content->GetComponent<RectTransform>();
  scroll->horizontal = false;
  scroll->inertia = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;
  Button* item = MakeButton(content, "item", 0, 250, 200, 50);
  int clicks = 0;
  item->onClick.AddListener([&] { ++clicks; });

  Tap({200, 170});
  ASSERT_EQ(clicks, 1);
  input.TouchDown(0, {200, 170});
  Frame();
  for (int y = 180; y <= 240; y += 20) {
    input.TouchMove(0, {200, static_cast<float>(y)});
    Frame();
  }
  input.TouchUp(0, {200, 240});
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, -200 + 70);
  // Clamped: dragging far up stops with the content's bottom at the viewport's bottom.
  input.TouchDown(0, {200, 150});
  Frame();
  input.TouchMove(0, {200, 590});
  Frame();
  input.TouchUp(0, {200, 590});
  Frame();
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 0);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(PointerDispatchTest, HoverHighlightsAndTheTintFadesOnUnscaledTime) {
  Button* b = MakeButton(canvas, "b", 100, 100, 100, 100);
  b->colors.highlightedColor = Color(0, 1, 0, 1);
  b->colors.pressedColor = Color(1, 0, 0, 1);
  b->colors.fadeDuration = 0.5f;
  Time::SetTimeScale(0.0f);  // paused: the menus still fade
  Frame();
  Graphic* g = b->targetGraphic.get();
  EXPECT_EQ(g->tint(), Color::white());
  input.MouseMove({150, 150});
  Frame();
  EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Highlighted);
  Frame(14);  // about half of the fade
  EXPECT_NEAR(g->tint().r, 0.5f, 0.05f);
  EXPECT_NEAR(g->tint().g, 1.0f, 1e-4f);
  Frame(30);
  EXPECT_EQ(g->tint(), Color(0, 1, 0, 1));
  // The mouse button (a touch by default) presses; moving away ends the highlight after the release.
  input.MouseButton(0, true);
  Frame(40);
  EXPECT_EQ(g->tint(), Color(1, 0, 0, 1));
  input.MouseButton(0, false);
  input.MouseMove({400, 400});
  Frame(2);
  input.MouseMove({410, 400});
  Frame(40);
  EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Selected);
  // Pressing elsewhere clears the selection: back to normal.
  Tap({400, 400});
  Frame(40);
  EXPECT_EQ(b->currentSelectionState(), Selectable::SelectionState::Normal);
  EXPECT_EQ(g->tint(), b->colors.normalColor);
}

TEST_F(PointerDispatchTest, ClickListenersCanBeRemovedAndReplaced) {
  Button* b = MakeButton(canvas, "b", 100, 100, 100, 100);
  Log calls;
  int first = b->onClick.AddListener([&] { calls.push_back("first"); });
  b->onClick.AddListener([&] { calls.push_back("second"); });
  Tap({150, 150});
  EXPECT_EQ(calls, (Log{"first", "second"}));
  b->onClick.RemoveListener(first);
  Tap({150, 150});
  EXPECT_EQ(calls, (Log{"first", "second", "second"}));
  b->onClick.SetListener([&] { calls.push_back("only"); });
  Tap({150, 150});
  EXPECT_EQ(calls.back(), "only");
  EXPECT_EQ(b->onClick.listenerCount(), 1);
  // A listener that replaces the listeners while running: the new one waits for the next click.
  b->onClick.SetListener([&] {
    calls.push_back("swap");
    b->onClick.SetListener([&] { calls.push_back("after"); });
  });
  Tap({150, 150});
  Tap({150, 150});
  EXPECT_EQ(calls, (Log{"first", "second", "second", "only", "swap", "after"}));
}

}  // namespace
}  // namespace ovalon::test
