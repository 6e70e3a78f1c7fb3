// Panels entering and leaving: the eased motion on the unscaled clock (also at time scale 0 and through a
// hitch), the canvas deaf while a panel moves and hearing again whatever becomes of the panel, and the
// callbacks.
#include <string>
#include <vector>

#include "../../engine/ui/UITestSupport.h"
#include "engine/core/Engine.h"
#include "game/menus/UITransition.h"
#include "game/menus/UITransitionGroup.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

float Ease(float t) { return t * t * (3 - 2 * t); }

class TransitionTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
    MakeEventSystem();
    // A button beside the panel, to hear whether the canvas takes touches.
    Button* button = MakeButton(canvas, "Outside", 20, 20, 100, 50);
    button->onClick.AddListener([this] { ++clicks; });
    panel = CreateUIObject("Panel", canvas);
    panel->GetComponent<RectTransform>()->SetAnchoredPosition({40, 10});
    slide = panel->AddComponent<UITransition>();
    slide->TransitionIn = TransitionType::Slide;
    slide->DirectionIn = SlideDirection::Bottom;
    slide->TransitionOut = TransitionType::Slide;
    slide->DirectionOut = SlideDirection::Right;

    badge = MakeImage(panel, "Badge", 300, 300, 50, 50);
    fade = badge->gameObject()->AddComponent<UITransition>();
    fade->TransitionIn = fade->TransitionOut = TransitionType::GraphicFade;
    fade->StartColorIn = {1, 0, 0, 0};
    fade->EndColorIn = {1, 0, 0, 1};
    fade->StartColorOut = {1, 0, 0, 1};
    fade->EndColorOut = {0, 0, 1, 0};

    GameObject* list = Child(panel, "List", 0, 0, 10, 10);
    group = list->AddComponent<CanvasGroup>();
    groupFade = list->AddComponent<UITransition>();
    groupFade->TransitionIn = groupFade->TransitionOut = TransitionType::CanvasGroupFade;
    groupFade->CustomTimeOutEnabled = true;
    groupFade->CustomTimeOut = 0.5f;

    transitions = panel->AddComponent<UITransitionGroup>();
    transitions->InOnEnable = false;
    transitions->Transitions = {slide, fade, groupFade};
    Frame();
  }

  bool CanvasHears() {
    const int before = clicks;
    Tap({50, 40});
    return clicks > before;
  }
  Vector2 PanelPosition() const { return panel->GetComponent<RectTransform>()->anchoredPosition(); }

  Canvas* canvas = nullptr;
  GameObject* panel = nullptr;
  UITransition* slide = nullptr;
  UITransition* fade = nullptr;
  UITransition* groupFade = nullptr;
  Image* badge = nullptr;
  CanvasGroup* group = nullptr;
  UITransitionGroup* transitions = nullptr;
  int clicks = 0;
};

TEST_F(TransitionTest, PanelsMoveOnTheUnscaledClockAlsoWhenTheGameIsPaused) {
  Time::SetTimeScale(0);
  int done = 0;
  transitions->TransitionIn([&done] { ++done; });
  // The first frame shows at once: the panel 1.5 screens below its place, the badge clear and switched off.
  EXPECT_FLOAT_EQ(PanelPosition().x, 40);
  EXPECT_FLOAT_EQ(PanelPosition().y, 10 - 1.5f * 600);
  EXPECT_FALSE(badge->enabled());
  EXPECT_FLOAT_EQ(group->alpha, 0);

  Frame(10);  // 10/60 s of 0.32 s
  const float s = Ease(10.0f / 60.0f / 0.32f);
  EXPECT_NEAR(PanelPosition().y, 10 - 1.5f * 600 * (1 - s), 1e-3);
  EXPECT_NEAR(badge->color.a, s, 1e-5);
  EXPECT_TRUE(badge->enabled());
  EXPECT_NEAR(group->alpha, s, 1e-5);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(transitions->isTransitioning());

  Frame(10);  // past 0.32 s: the last frame is exact and the callback comes in that frame
  EXPECT_EQ(PanelPosition(), (Vector2{40, 10}));
  EXPECT_EQ(badge->color, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(slide->state(), TransitionState::None);

  // Out: the slide leaves to the right, the badge fades to nothing and stops catching touches, the list
  // takes its own half second.
  transitions->TransitionOut([&done] { ++done; });
  Frame(20);
  EXPECT_EQ(PanelPosition(), (Vector2{40 + 1.5f * 800, 10}));
  EXPECT_FALSE(badge->enabled());
  EXPECT_EQ(badge->color.a, 0);
  EXPECT_TRUE(groupFade->isRunning());
  EXPECT_EQ(done, 1);
  Frame(12);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_EQ(done, 2);
}

TEST_F(TransitionTest, PanelsComingAndGoingAllocateNothing) {
  int done = 0;
  auto cycle = [&] {
    transitions->TransitionIn([&done] { ++done; });
    Frame(10);
    transitions->TransitionOut([&done] { ++done; });  // turned back half way
    Frame(35);
  };
  cycle();
  cycle();  // the group's two callback lists have grown
  AllocationCounter::Scope scope;
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(scope.count(), 0);
  EXPECT_EQ(done, 10);
}

TEST_F(TransitionTest, AHitchAdvancesByOneThirtiethOfASecondAtMost) {
  slide->SetState(TransitionState::In);
  Engine::RunFrames(1, 0.5);
  EXPECT_NEAR(slide->TransitionProgress(), (1.0f / 30.0f) / 0.32f, 1e-6);
  EXPECT_TRUE(slide->isRunning());
}

TEST_F(TransitionTest, TheCanvasIsDeafWhileAPanelMovesAndHearsWhenItIsDone) {
  transitions->TransitionIn();
  EXPECT_FALSE(CanvasHears());
  Frame(20);
  EXPECT_FALSE(transitions->isTransitioning());
  EXPECT_TRUE(CanvasHears());
}

// Whatever happens to the panel half way, the canvas hears again; only a transition that finishes calls back.
TEST_F(TransitionTest, TheCanvasHearsAgainWhateverBecomesOfThePanel) {
  struct Case {
    std::string what;
    bool callsBack;
  };
  const std::vector<Case> cases = {
      {"panel switched off", false}, {"panel destroyed", false}, {"members switched off", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    int done = 0;
    transitions->TransitionOut([&done] { ++done; });
    Frame(5);
    if (c.what == "panel switched off") panel->SetActive(false);
    if (c.what == "panel destroyed") Destroy(panel);
    if (c.what == "members switched off") {
      badge->gameObject()->SetActive(false);
      group->gameObject()->SetActive(false);
      slide->SetEnabled(false);
    }
    Frame();
    EXPECT_TRUE(CanvasHears());
    EXPECT_EQ(done, c.callsBack ? 1 : 0);
  }
}

TEST_F(TransitionTest, RestartsAndNeighboursKeepTheCanvasDeafUntilTheLastPanelIsDone) {
  // A second panel on the same canvas, with a longer transition.
  GameObject* other = CreateUIObject("Other", canvas);
  UITransition* otherSlide = other->AddComponent<UITransition>();
  otherSlide->CustomTimeInEnabled = true;
  otherSlide->CustomTimeIn = 1.0f;
  UITransitionGroup* otherGroup = other->AddComponent<UITransitionGroup>();
  otherGroup->InOnEnable = false;
  otherGroup->Transitions = {otherSlide};

  std::vector<std::string> calls;
  transitions->TransitionOut([&calls] { calls.push_back("out"); });
  otherGroup->TransitionIn();
  Frame(10);
  // Turned back half way: both callbacks come, in order, when the members arrive.
  transitions->TransitionIn([&calls] { calls.push_back("in"); });
  EXPECT_EQ(slide->TransitionProgress(), 0);
  Frame(20);
  EXPECT_EQ(calls, (std::vector<std::string>{"out", "in"}));
  EXPECT_EQ(PanelPosition(), (Vector2{40, 10}));
  // The other panel still moves: the first one done does not open the canvas.
  EXPECT_TRUE(otherGroup->isTransitioning());
  EXPECT_FALSE(CanvasHears());
  Frame(40);
  EXPECT_TRUE(CanvasHears());
}

TEST_F(TransitionTest, AGroupWithNothingToMoveCallsBackAtOnce) {
  GameObject* empty = CreateUIObject("Empty", canvas);
  UITransitionGroup* none = empty->AddComponent<UITransitionGroup>();
  int done = 0;
  none->TransitionOut([&done] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(canvas->GetComponent<GraphicRaycaster>()->isInputHeld());
  // A panel that is hidden has nothing to show either.
  panel->SetActive(false);
  transitions->TransitionIn([&done] { ++done; });
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(CanvasHears());
}

TEST_F(TransitionTest, APanelShownTransitionsIn) {
  transitions->InOnEnable = true;
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_EQ(slide->state(), TransitionState::In);
  EXPECT_FLOAT_EQ(PanelPosition().y, 10 - 1.5f * 600);
  Frame(20);
  EXPECT_EQ(PanelPosition(), (Vector2{40, 10}));
}

}  // namespace
}  // namespace ovalon::test
