// The menus' selection grid: items parked and taken back in order across builds of any size, buttons after
// a divider in a new container, the selected button's colours, the usable flag, the layout working only for
// the frames after a change, and rebuilds and still frames that allocate nothing.
#include <string>
#include <vector>

#include "../../engine/ui/UITestSupport.h"
#include "game/menus/GridSelect.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

class GridSelectTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
    MakeEventSystem();
    GameObject* root = Child(canvas, "Grid", 0, 0, 400, 600);
    grid = root->AddComponent<GridSelect>();
    GameObject* content = Child(root, "Content", 0, 600, 400, 0);
    content->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* hidden = Child(root, "Hidden", 0, 0, 10, 10);
    hidden->SetActive(false);
    grid->Content = content->transform();
    grid->HiddenContent = hidden->transform();

    grid->DividerPrefab = [](GameObject& go) {
      go.name = "Divider";
      go.AddComponent<RectTransform>();
      go.AddComponent<LayoutElement>()->preferredHeightValue = 30;
      CreateUIObject("Label", &go)->AddComponent<Text>();
    };
    grid->ContainerPrefab = [](GameObject& go) {
      go.name = "Container";
      go.AddComponent<RectTransform>();
      auto* row = go.AddComponent<HorizontalLayoutGroup>();
      row->childForceExpandWidth = false;
      row->spacing = 10;
    };
    grid->ButtonPrefab = [](GameObject& go) {
      go.name = "Button";
      go.AddComponent<RectTransform>();
      Image* image = go.AddComponent<Image>();
      Button* button = go.AddComponent<Button>();
      button->targetGraphic = image;
      button->colors.normalColor = {0.2f, 0.3f, 0.4f, 1};
      button->colors.pressedColor = {0.1f, 0.1f, 0.1f, 1};
      auto* size = go.AddComponent<LayoutElement>();
      size->preferredWidthValue = 80;
      size->preferredHeightValue = 50;
      CreateUIObject("Label", &go)->AddComponent<Text>()->raycastTarget = false;
      GameObject* mask = CreateUIObject("Mask", &go);
      GameObject* disabled = CreateUIObject("Disabled", mask);
      disabled->AddComponent<Image>()->raycastTarget = false;
      disabled->SetActive(false);
    };
    captured = ColorBlock{};
    captured.normalColor = {0.2f, 0.3f, 0.4f, 1};
    captured.pressedColor = {0.1f, 0.1f, 0.1f, 1};
  }

  // Dividers with their numbers of buttons; each button records its (build, index) when pressed.
  void Build(const std::vector<int>& sections, int build = 0) {
    grid->ClearAll();
    int index = 0;
    for (size_t s = 0; s < sections.size(); ++s) {
      grid->CreateDivider(kSections[s]);
      for (int b = 0; b < sections[s]; ++b, ++index)
        grid->CreateButton(kLabels[index], [this, build, index] { pressed.push_back(build * 100 + index); });
    }
  }
  std::vector<GameObject*> ShownItems() const {
    std::vector<GameObject*> out;
    for (int i = 0; i < grid->Content->childCount(); ++i) out.push_back(grid->Content->GetChild(i)->gameObject());
    return out;
  }

  static constexpr const char* kSections[] = {"Legends", "Trucks", "Sports cars", "Classics"};
  static constexpr const char* kLabels[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
  Canvas* canvas = nullptr;
  GridSelect* grid = nullptr;
  ColorBlock captured;
  std::vector<int> pressed;
};

TEST_F(GridSelectTest, BuildsOfAnySizeTakeTheParkedItemsBackInOrder) {
  Build({3, 2});
  const std::vector<GameObject*> firstDividers = grid->Dividers;
  const std::vector<GameObject*> firstContainers = grid->Containers;
  const std::vector<Button*> firstButtons = grid->Buttons;
  // Content: divider, its container, divider, its container; consecutive buttons share a container.
  EXPECT_EQ(ShownItems(), (std::vector<GameObject*>{firstDividers[0], firstContainers[0], firstDividers[1],
                                                    firstContainers[1]}));
  EXPECT_EQ(firstContainers[0]->transform()->childCount(), 3);
  EXPECT_EQ(firstButtons[3]->transform()->parent(), firstContainers[1]->transform());

  // Smaller: the first items come back, the rest wait hidden.
  Build({2}, 1);
  EXPECT_EQ(grid->ButtonCount(), 2);
  EXPECT_EQ(grid->Buttons.size(), 5u);
  EXPECT_EQ(ShownItems(), (std::vector<GameObject*>{firstDividers[0], firstContainers[0]}));
  EXPECT_EQ(firstContainers[0]->transform()->childCount(), 2);
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(firstButtons[static_cast<size_t>(i)]->gameObject()->activeInHierarchy());
  EXPECT_FALSE(firstDividers[1]->activeInHierarchy());

  // Larger: everything made before comes back first, in its old order, and only the extra is new.
  Build({1, 4, 0, 3}, 2);
  ASSERT_EQ(grid->Buttons.size(), 8u);
  for (size_t i = 0; i < firstButtons.size(); ++i) EXPECT_EQ(grid->Buttons[i], firstButtons[i]);
  EXPECT_EQ(grid->Dividers[0], firstDividers[0]);
  EXPECT_EQ(grid->Dividers[1], firstDividers[1]);
  EXPECT_EQ(grid->dividerCount(), 4);
  // The empty section opens no container: its divider is followed by the next divider.
  EXPECT_EQ(grid->containerCount(), 3);
  const std::vector<GameObject*> shown = ShownItems();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[4], grid->Dividers[2]);
  EXPECT_EQ(shown[5], grid->Dividers[3]);
  EXPECT_EQ(grid->Containers[1]->transform()->childCount(), 4);
  EXPECT_EQ(grid->ButtonTexts[5]->text, "F");
  EXPECT_EQ(grid->DividerTexts[3]->text, "Classics");

  // A button does what its last build asked, also one that was hidden in between.
  grid->Buttons[4]->Press();
  grid->Buttons[0]->Press();
  EXPECT_EQ(pressed, (std::vector<int>{204, 200}));
  // A listener added by hand goes with the next clear; the grid's action stays.
  int byHand = 0;
  grid->Buttons[0]->onClick.AddListener([&byHand] { ++byHand; });
  Build({1}, 3);
  grid->Buttons[0]->Press();
  EXPECT_EQ(byHand, 0);
  EXPECT_EQ(pressed.back(), 300);
  // A parked button does nothing.
  grid->Buttons[3]->Press();
  EXPECT_EQ(pressed.back(), 300);
}

TEST_F(GridSelectTest, TheSelectedButtonTakesTheSelectionColour) {
  Build({2, 2});
  grid->SetImageButtonState(1, false);
  EXPECT_FALSE(grid->GetImageButtonState(1));
  EXPECT_TRUE(grid->Buttons[1]->transform()->Find("Mask/Disabled")->gameObject()->activeSelf());
  grid->SetImageButtonState(1, true);
  EXPECT_FALSE(grid->Buttons[1]->transform()->Find("Mask/Disabled")->gameObject()->activeSelf());

  const Color red{1, 0, 0, 1};
  grid->SelectButton(2, red);
  for (int i = 0; i < 4; ++i) {
    const ColorBlock& c = grid->Buttons[static_cast<size_t>(i)]->colors;
    if (i != 2) {
      EXPECT_EQ(c, captured) << i;
      continue;
    }
    EXPECT_EQ(c.normalColor, red);
    EXPECT_EQ(c.highlightedColor, red);
    EXPECT_EQ(c.selectedColor, red);
    EXPECT_EQ(c.pressedColor, captured.pressedColor);
    EXPECT_EQ(c.disabledColor, captured.disabledColor);
  }
  grid->SelectLastButton();
  EXPECT_EQ(grid->Buttons[3]->colors.normalColor, GridSelect::DefaultSelectColor);
  EXPECT_EQ(grid->Buttons[2]->colors, captured);
  grid->Deselect();
  for (Button* b : grid->Buttons) EXPECT_EQ(b->colors, captured);
  // A rebuild gives a reused button the captured colours back.
  grid->SelectButton(0);
  Build({1});
  EXPECT_EQ(grid->Buttons[0]->colors, captured);
}

TEST_F(GridSelectTest, TheLayoutWorksForAFewFramesAfterAChangeAndThenStandsStill) {
  Build({3, 2});
  std::vector<Behaviour*> layouts;
  std::vector<LayoutGroup*> groups;
  std::vector<ContentSizeFitter*> fitters;
  auto collect = [&] {
    layouts.clear();
    grid->gameObject()->GetComponentsInChildren(groups, true);
    grid->gameObject()->GetComponentsInChildren(fitters, true);
    layouts.insert(layouts.end(), groups.begin(), groups.end());
    layouts.insert(layouts.end(), fitters.begin(), fitters.end());
  };
  auto enabledCount = [&] {
    int n = 0;
    for (Behaviour* b : layouts) n += b->enabled() ? 1 : 0;
    return n;
  };
  collect();
  ASSERT_EQ(layouts.size(), 4u);  // the content's group and fitter, two containers
  Frame(GridSelect::kLayoutFrames);
  EXPECT_EQ(enabledCount(), 0);
  EXPECT_FALSE(grid->isLayoutRefreshing());
  // Laid out: the second row of buttons sits below the first, the third button right of the second.
  const Vector3 first = grid->ButtonTransforms[0]->transform()->position();
  EXPECT_LT(grid->ButtonTransforms[3]->transform()->position().y, first.y - 50);
  EXPECT_FLOAT_EQ(grid->ButtonTransforms[2]->transform()->position().x - first.x, 2 * 90);

  // Standing still: nothing is laid out or drawn again, nothing is allocated.
  const uint64_t draws = canvas->drawVersion();
  {
    AllocationCounter::Scope scope;
    Frame(30);
    EXPECT_EQ(scope.count(), 0);
  }
  EXPECT_EQ(canvas->drawVersion(), draws);

  // A rebuild while the grid is hidden is laid out all the same, from the parked items' old places.
  grid->gameObject()->SetActive(false);
  Build({1, 1, 1});
  Frame();
  collect();
  EXPECT_EQ(layouts.size(), 5u);
  EXPECT_GT(enabledCount(), 0);
  Frame(GridSelect::kLayoutFrames);
  EXPECT_EQ(enabledCount(), 0);
  grid->UpdateLayoutOnEnable = true;
  grid->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(enabledCount(), static_cast<int>(layouts.size()));
  Frame(GridSelect::kLayoutFrames);
  EXPECT_EQ(enabledCount(), 0);
  EXPECT_LT(grid->ButtonTransforms[1]->transform()->position().y, grid->ButtonTransforms[0]->transform()->position().y);
}

TEST_F(GridSelectTest, RebuildingItemsThatExistAllocatesNothing) {
  const std::vector<int> large = {3, 4, 2}, small = {2, 1};
  // Every item and every list has been as big as the builds below need.
  for (int round = 0; round < 2; ++round) {
    Build(large);
    Frame(GridSelect::kLayoutFrames + 1);
    Build(small);
    Frame(GridSelect::kLayoutFrames + 1);
  }
  const size_t made = grid->Buttons.size() + grid->Dividers.size() + grid->Containers.size();
  AllocationCounter::Scope scope;
  for (int round = 0; round < 3; ++round) {
    Build(large, round);
    grid->SelectButton(round);
    Frame(GridSelect::kLayoutFrames + 1);
    Build(small, round);
    grid->SelectLastButton();
    Frame(GridSelect::kLayoutFrames + 1);
  }
  EXPECT_EQ(scope.count(), 0);
  EXPECT_EQ(grid->Buttons.size() + grid->Dividers.size() + grid->Containers.size(), made);
}

}  // namespace
}  // namespace ovalon::test
