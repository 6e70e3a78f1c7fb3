// What lies under a screen point: front first, across canvases by sorting order, and nothing through a
// disabled raycaster, a group that blocks no raycasts, a non-target graphic or outside a mask.
#include <functional>

#include "UITestSupport.h"

namespace ovalon::test {
namespace {

class RaycastTest : public UITest {
 protected:
  std::vector<std::string> Hits(Vector2 p) {
    std::vector<RaycastResult> results;
    EventSystem::RaycastAll(p, results);
    std::vector<std::string> names;
    for (const RaycastResult& r : results) names.push_back(r.gameObject->name);
    return names;
  }
  using Names = std::vector<std::string>;
};

TEST_F(RaycastTest, FrontFirstWithinAndAcrossCanvases) {
  Canvas* back = MakeCanvas("back", 0);
  MakeImage(back, "panel", 100, 100, 300, 300);
  Image* inner = MakeImage(back, "inner", 150, 150, 100, 100);
  MakeImage(inner, "icon", 10, 10, 20, 20);  // a child draws after (in front of) its parent
  Canvas* front = MakeCanvas("front", 5);
  MakeImage(front, "popup", 140, 140, 40, 40);

  EXPECT_EQ(Hits({165, 165}), (Names{"popup", "icon", "inner", "panel"}));
  EXPECT_EQ(Hits({200, 200}), (Names{"inner", "panel"}));
  EXPECT_EQ(Hits({120, 380}), (Names{"panel"}));
  EXPECT_EQ(Hits({50, 50}), Names{});
  // Rectangle edges count as inside.
  EXPECT_EQ(Hits({400, 400}), (Names{"panel"}));

  // Sorting order decides between canvases, whatever the creation order.
  front->sortingOrder = -1;
  EXPECT_EQ(Hits({165, 165}), (Names{"icon", "inner", "panel", "popup"}));
}

TEST_F(RaycastTest, DisabledRaycasterGroupsTargetsAndMasksFindNothing) {
  Canvas* canvas = MakeCanvas();
  MakeImage(canvas, "background", 0, 0, 800, 600);
  GameObject* menu = Child(canvas, "menu", 100, 100, 200, 200);
  MakeImage(menu, "button", 0, 0, 100, 50);
  const Vector2 onButton{150, 120};
  ASSERT_EQ(Hits(onButton), (Names{"button", "background"}));

  // A group that blocks no raycasts lets them through to what is behind.
  CanvasGroup* group = menu->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(Hits(onButton), (Names{"background"}));
  // ... unless a group below ignores its parents.
  GameObject* button = menu->transform()->Find("button")->gameObject();
  CanvasGroup* own = button->AddComponent<CanvasGroup>();
  own->ignoreParentGroups = true;
  EXPECT_EQ(Hits(onButton), (Names{"button", "background"}));
  Destroy(own);
  Frame();
  EXPECT_EQ(Hits(onButton), (Names{"background"}));
  group->blocksRaycasts = true;

  // Not a raycast target; disabled graphic; inactive object.
  Image* bg = canvas->transform()->Find("background")->gameObject()->GetComponent<Image>();
  bg->raycastTarget = false;
  EXPECT_EQ(Hits(onButton), (Names{"button"}));
  button->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(Hits(onButton), Names{});
  button->GetComponent<Image>()->SetEnabled(true);
  menu->SetActive(false);
  EXPECT_EQ(Hits(onButton), Names{});
  menu->SetActive(true);

  // A disabled raycaster finds nothing on its canvas.
  canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false);
  EXPECT_EQ(Hits(onButton), Names{});
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

TEST_F(RaycastTest, MasksClipHitsToTheViewport) {
  Canvas* canvas = MakeCanvas();
  GameObject* viewport = Child(canvas, "viewport", 100, 100, 200, 100);
  viewport->AddComponent<RectMask2D>();
  MakeImage(viewport, "row", 0, 50, 400, 100);  // sticks out of the viewport to the right and the top
  EXPECT_EQ(Hits({150, 170}), (Names{"row"}));
  EXPECT_EQ(Hits({350, 170}), Names{});
  EXPECT_EQ(Hits({150, 230}), Names{});
}

TEST_F(RaycastTest, MasksGroupsAndGraphicsCountFromTheRaycastAfterTheyChange) {
  Canvas* canvas = MakeCanvas();
  MakeImage(canvas, "background", 0, 0, 800, 600);
  GameObject* viewport = Child(canvas, "viewport", 100, 100, 200, 100);
  MakeImage(viewport, "row", 0, 50, 400, 100);
  const Vector2 inside{150, 170}, outside{350, 170};  // both on the row, the second right of the viewport
  RectMask2D* mask = nullptr;
  CanvasGroup* group = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    Names atInside, atOutside;
  };
  const Step steps[] = {
      {"nothing on the viewport", [] {}, {"row", "background"}, {"row", "background"}},
      {"a mask added", [&] { mask = viewport->AddComponent<RectMask2D>(); }, {"row", "background"}, {"background"}},
      {"the mask disabled", [&] { mask->SetEnabled(false); }, {"row", "background"}, {"row", "background"}},
      {"the mask enabled", [&] { mask->SetEnabled(true); }, {"row", "background"}, {"background"}},
      {"a graphic added next to the mask", [&] { viewport->AddComponent<Image>(); },
       {"row", "viewport", "background"}, {"background"}},
      {"a group that lets raycasts through",
       [&] {
         group = viewport->AddComponent<CanvasGroup>();
         group->blocksRaycasts = false;
       },
       {"background"}, {"background"}},
      {"the group disabled", [&] { group->SetEnabled(false); }, {"row", "viewport", "background"}, {"background"}},
      {"the group enabled on an object switched off and on",
       [&] {
         group->SetEnabled(true);
         viewport->SetActive(false);
         viewport->SetActive(true);
       },
       {"background"}, {"background"}},
      {"the group and the mask destroyed",
       [&] {
         Destroy(group);
         Destroy(mask);
         Frame();
       },
       {"row", "viewport", "background"}, {"row", "background"}},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(Hits(inside), step.atInside) << step.what;
    EXPECT_EQ(Hits(outside), step.atOutside) << step.what;
  }
}

TEST_F(RaycastTest, PointerOverUIFollowsEachTouch) {
  Canvas* canvas = MakeCanvas();
  MakeButton(canvas, "pause", 700, 500, 100, 100);
  input.TouchDown(3, {750, 550});
  input.TouchDown(4, {100, 100});
  input.MouseMove({20, 20});
  Frame();
  EXPECT_TRUE(EventSystem::IsPointerOverUI(3));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(4));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(9));  // no such touch
  EXPECT_FALSE(EventSystem::IsPointerOverUI(Input::kMouseFingerId));
  input.TouchMove(4, {720, 520});
  input.MouseMove({750, 510});
  Frame();
  EXPECT_TRUE(EventSystem::IsPointerOverUI(4));
  EXPECT_TRUE(EventSystem::IsPointerOverUI(Input::kMouseFingerId));
}

}  // namespace
}  // namespace ovalon::test
