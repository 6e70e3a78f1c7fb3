// Value widgets: sliders set by pointer and by code, exclusive toggles, dropdowns that open, choose and
// change their value with or without telling their listeners.
#include "UITestSupport.h"

namespace ovalon::test {
namespace {

class WidgetTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    canvas = MakeCanvas();
    MakeEventSystem();
  }
  // The usual slider: a background, a fill area with a fill, a handle slide area with a handle.
  Slider* MakeSlider(float x, float y, float w, float h) {
    Image* bg = MakeImage(canvas, "slider", x, y, w, h);
    Slider* s = bg->gameObject()->AddComponent<Slider>();
    GameObject* fillArea = CreateUIObject("Fill Area", bg);
    fillArea->GetComponent<RectTransform>()->Stretch();
    GameObject* fill = CreateUIObject("Fill", fillArea);
    fill->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
    fill->AddComponent<Image>();
    GameObject* area = CreateUIObject("Handle Slide Area", bg);
    area->GetComponent<RectTransform>()->Stretch();
    GameObject* handle = CreateUIObject("Handle", area);
    handle->GetComponent<RectTransform>()->SetSizeDelta({10, 0});
    Image* handleImage = handle->AddComponent<Image>();
    s->fillRect = fill->GetComponent<RectTransform>();
    s->handleRect = handle->GetComponent<RectTransform>();
    s->targetGraphic = handleImage;
    return s;
  }
  Canvas* canvas = nullptr;
};

TEST_F(WidgetTest, SliderFollowsThePointerAndNotifiesOnChange) {
  Slider* s = MakeSlider(100, 100, 400, 20);
  s->SetMinValue(-32);
  s->SetMaxValue(6);
  s->SetWholeNumbers(true);
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 0);  // inside the new range, so kept

  // A press three quarters along: -32 + 0.75 * 38 = -3.5, rounded to even.
  Tap({400, 110});
  EXPECT_FLOAT_EQ(s->value(), -4);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FLOAT_EQ(seen.back(), -4);
  EXPECT_NEAR(s->handleRect->worldRect().center().x, 100 + 400 * (28.0f / 38.0f), 0.01f);
  EXPECT_NEAR(s->fillRect->worldRect().width, 400 * (28.0f / 38.0f), 0.01f);

  // Dragging (no threshold for sliders) past the end clamps.
  input.TouchDown(0, {400, 110});
  Frame();
  input.TouchMove(0, {403, 110});
  Frame();
  input.TouchMove(0, {900, 110});
  Frame();
  input.TouchUp(0, {900, 110});
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 6);

  size_t before = seen.size();
  s->SetValueWithoutNotify(-31);
  EXPECT_FLOAT_EQ(s->value(), -31);
  EXPECT_EQ(seen.size(), before);
  s->SetValue(-31);  // unchanged: no call
  EXPECT_EQ(seen.size(), before);
  s->SetValue(100);
  EXPECT_FLOAT_EQ(seen.back(), 6);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 1);

  // Top to bottom: a press near the top is the minimum.
  Slider* v = MakeSlider(600, 100, 20, 300);
  v->direction = Slider::Direction::TopToBottom;
  Tap({610, 395});
  EXPECT_NEAR(v->value(), 5.0f / 300.0f, 1e-4f);
}

TEST_F(WidgetTest, TogglesInAGroupAreExclusive) {
  ToggleGroup* group = Child(canvas, "quality", 0, 0, 300, 100)->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> calls;
  for (int i = 0; i < 3; ++i) {
    Image* bg = MakeImage(group->gameObject(), "level " + std::to_string(i), 100.0f * i, 0, 100, 100);
    Toggle* t = bg->gameObject()->AddComponent<Toggle>();
    t->targetGraphic = bg;
    Image* check = MakeImage(bg->gameObject(), "check", 25, 25, 50, 50);
    check->raycastTarget = false;
    t->graphic = check;
    t->toggleTransition = Toggle::ToggleTransition::None;
    t->SetIsOnWithoutNotify(i == 0);
    t->SetGroup(group);
    t->onValueChanged.AddListener([&calls, i](bool on) { calls.push_back(std::to_string(i) + (on ? " on" : " off")); });
    toggles.push_back(t);
  }
  Frame();
  EXPECT_EQ(toggles[1]->graphic->tint().a, 0.0f);
  Tap({250, 50});
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_EQ(calls, (std::vector<std::string>{"0 off", "2 on"}));
  EXPECT_EQ(toggles[2]->graphic->tint().a, 1.0f);
  EXPECT_EQ(toggles[0]->graphic->tint().a, 0.0f);
  // The one that is on stays on when clicked, unless the group allows switching off.
  Tap({250, 50});
  EXPECT_TRUE(toggles[2]->isOn());
  group->allowSwitchOff = true;
  Tap({250, 50});
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(WidgetTest, DropdownChoosesAndSetsValuesWithoutNotifying) {
  Image* bg = MakeImage(canvas, "series", 100, 400, 200, 40);
  Dropdown* d = bg->gameObject()->AddComponent<Dropdown>();
  d->targetGraphic = bg;
  GameObject* caption = CreateUIObject("Label", bg);
  caption->GetComponent<RectTransform>()->Stretch();
  d->captionText = caption->AddComponent<Text>();
  d->AddOptions({"All", "Legends Cup", "Truck Cup", "SpecCar Series"});
  std::vector<int> seen;
  d->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
  EXPECT_EQ(d->captionText->text, "All");

  d->SetValueWithoutNotify(2);
  EXPECT_EQ(d->value(), 2);
  EXPECT_EQ(d->captionText->text, "Truck Cup");
  EXPECT_TRUE(seen.empty());
  d->SetValue(2);
  EXPECT_TRUE(seen.empty());
  d->SetValue(9);  // clamped to the last option
  EXPECT_EQ(seen, (std::vector<int>{3}));

  // Open the list, pick the second option (30 units per item below the dropdown's bottom at y = 400).
  Tap({150, 420});
  ASSERT_TRUE(d->IsExpanded());
  Frame();
  Tap({150, 400 - 30 - 15});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(d->captionText->text, "Legends Cup");
  EXPECT_EQ(seen, (std::vector<int>{3, 1}));
  // Open and click beside the list: it closes and nothing changes.
  Tap({150, 420});
  ASSERT_TRUE(d->IsExpanded());
  Tap({700, 100});
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(WidgetTest, ScrollPositionsAreNormalisedToTheHiddenPart) {
  GameObject* view = Child(canvas, "view", 0, 0, 200, 100);
  view->AddComponent<RectMask2D>();
  ScrollRect* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = Child(view, "content", 0, 0, 600, 300);
  scroll->content = content->GetComponent<RectTransform>();
  std::vector<Vector2> seen;
  scroll->onValueChanged.AddListener([&](Vector2 p) { seen.push_back(p); });
  Frame();
  EXPECT_EQ(scroll->normalizedPosition(), (Vector2{0, 0}));
  scroll->SetNormalizedPosition({0.5f, 1.0f});
  EXPECT_EQ(scroll->content->anchoredPosition(), (Vector2{-200, -200}));
  Frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0].x, 0.5f, 1e-5f);
  EXPECT_NEAR(seen[0].y, 1.0f, 1e-5f);
  // Elastic: pulled past the edge and let go, it springs back.
  scroll->content->SetAnchoredPosition({50, -200});
  Frame(60);
  EXPECT_NEAR(scroll->content->anchoredPosition().x, 0, 0.5f);
  // Inertia: a flick keeps going and slows down.
  scroll->SetNormalizedPosition({0.5f, 1.0f});
  scroll->SetVelocity({-300, 0});
  Frame();
  float after1 = scroll->content->anchoredPosition().x;
  Frame(10);
  float after11 = scroll->content->anchoredPosition().x;
  EXPECT_LT(after1, -200);
  EXPECT_LT(after11, after1);
  EXPECT_LT(std::fabs(scroll->velocity().x), 300);
}

}  // namespace
}  // namespace ovalon::test
