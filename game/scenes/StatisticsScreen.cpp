/*
 * Turns the lifetime statistics into a scrolling list of pooled text lines and keeps its layout
 * matched to the canvas width. Build assembles the masked viewport, its content and the scroll
 * view, then gives the component its pointers; while content is unset, a rebuild does nothing. A
 * rebuild draws headings and rows from two pools through Take, places them by the running height
 * of each column and hides the surplus. Update compares the width class with the columns last
 * built and turns the wheel into the same Scroll steps that the hub's stop sends.
 */
#include "game/scenes/StatisticsScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/Statistics.h"
#include "game/scenes/MenuHub.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scenes/ScreenFit.h"
#include "game/scenes/ScreenRegistry.h"

namespace ovalon {

using namespace RunScreensWidgets;

namespace {

// A line across column `column` of `columns`, `height` tall, `top` units below the list's top.
void PlaceLine(GameObject* go, int column, int columns, float top, float height) {
  auto* rect = go->GetComponent<RectTransform>();
  const float w = 1.0f / static_cast<float>(columns);
  // The width is a fraction of the content: with two columns, column 1 spans 0.5 to 1. Both
  // anchors sit on the top edge, so `top` has to be negated below.
  rect->SetAnchors({w * static_cast<float>(column), 1}, {w * static_cast<float>(column + 1), 1});
  rect->SetPivot({0.5f, 1});
  rect->SetAnchoredPosition({0, -top});
  // Two columns keep a gap between them.
  rect->SetSizeDelta({columns > 1 ? -16.0f : 0.0f, height});
}

Text* LineText(GameObject* line, const char* name, Vector2 anchorMin, Vector2 anchorMax, int size, Color color,
               FontStyle style, TextAnchor alignment) {
  GameObject* go = CreateUIObject(name, line->transform());
  auto* rect = go->GetComponent<RectTransform>();
  rect->SetAnchors(anchorMin, anchorMax);
  rect->SetOffsetMin({16, 0});
  rect->SetOffsetMax({-16, 0});
  return AddLabel(go, "", size, color, style, alignment);
}

}  // namespace

// The pool grows when its lines run out, so the nth request of a build gets the same objects as
// the nth of the last one. The caller starts `used` at zero for each build. The reference points
// into the vector: finish with it before the next Take from the same pool, which may move the
// elements.
StatisticsScreen::Line& StatisticsScreen::Take(std::vector<Line>& pool, size_t& used, bool divider) {
  if (used == pool.size()) {
    GameObject* go = CreateUIObject(divider ? "Divider" : "Row", content->transform());
    Line line{go, nullptr, nullptr};
    if (divider) {
      line.name = Outlined(LineText(go, "Stat Name", {0, 0}, {1, 1}, 30, kGold, FontStyle::Bold,
                                    TextAnchor::LowerLeft));
    } else {
      Plate(go, {1, 1, 1, 0.06f});
      line.name = LineText(go, "Stat Name", {0, 0}, {0.62f, 1}, 22, kWhite, FontStyle::Normal, TextAnchor::MiddleLeft);
      line.value = LineText(go, "Stat Value", {0.5f, 0}, {1, 1}, 22, kWhite, FontStyle::Bold, TextAnchor::MiddleRight);
    }
    pool.push_back(line);
  }
  Line& line = pool[used++];
  // A pooled line may still be hidden from a build that needed fewer.
  line.object->SetActive(true);
  return line;
}

void StatisticsScreen::Rebuild() {
  if (!content) return;
  size_t dividers = 0, rows = 0;
  m_lines.clear();
  m_columns = fit && !fit->narrow() ? 2 : 1;
  // Each group goes to the column that ends highest.
  float tops[2] = {0, 0};
  for (const StatisticGroup& group : Statistics::DisplayGroups()) {
    // A tie goes left. If the first group has 5 rows it ends at 58 + 5 * 40 = 258, so the second
    // goes right; with 2 rows that one ends at 138, and the third goes right as well.
    const int column = m_columns == 2 && tops[1] < tops[0] ? 1 : 0;
    float& top = tops[column];
    Line& divider = Take(m_dividers, dividers, true);
    divider.name->text = group.heading;
    PlaceLine(divider.object, column, m_columns, top, kDividerHeight);
    m_lines.push_back(divider);
    top += kDividerHeight;
    bool shade = false;
    for (const StatisticRow& row : group.rows) {
      Line& line = Take(m_rows, rows, false);
      line.name->text = row.label;
      // The value function is called here, at build time; a row without one shows an empty text.
      line.value->text = row.value ? row.value() : std::string();
      if (auto* plate = line.object->GetComponent<Image>()) plate->color = {1, 1, 1, shade ? 0.10f : 0.04f};
      shade = !shade;
      PlaceLine(line.object, column, m_columns, top, kRowHeight);
      m_lines.push_back(line);
      top += kRowHeight;
    }
  }
  // What the last build had more of stays, hidden.
  for (size_t i = dividers; i < m_dividers.size(); ++i) m_dividers[i].object->SetActive(false);
  for (size_t i = rows; i < m_rows.size(); ++i) m_rows[i].object->SetActive(false);
  // The taller column sets the scroll length, with 16 units to spare at the bottom.
  content->SetSizeDelta({0, std::max(tops[0], tops[1]) + 16});
  content->SetAnchoredPosition({0, 0});
  if (scroll) scroll->StopMovement();
}

void StatisticsScreen::Update() {
  // m_columns is 0 until a rebuild gets past its content check, so this also triggers the first
  // layout if the component was enabled before its content was set.
  if (fit && (fit->narrow() ? 1 : 2) != m_columns) Rebuild();
  // A notch of the wheel away from the player scrolls up.
  const float wheel = Input::mouseScrollDelta().y;
  if (wheel != 0) Scroll(wheel > 0 ? -1 : 1);
}

void StatisticsScreen::Scroll(int step) {
  if (!content || !scroll) return;
  RectTransform* view = RectTransform::Of(scroll->gameObject());
  const float range = content->sizeDelta().y - (view ? view->rect().height : 0);
  // The range is how far the content overhangs the view. A list that fits has nothing to scroll,
  // and the division below needs a positive range.
  if (range <= 0) return;
  scroll->StopMovement();
  // Position 1 is the top and 0 the bottom, so a step down subtracts. A step covers two row
  // heights, 80 units: with a range of 800 the position changes by 0.1.
  const float at = scroll->verticalNormalizedPosition() - static_cast<float>(step) * kRowHeight * 2 / range;
  scroll->SetVerticalNormalizedPosition(std::clamp(at, 0.0f, 1.0f));
}

GameObject* StatisticsScreen::Build(HubScreenBuild& build) {
  const ScreenEntry* entry = ScreenRegistry::Find("Statistics");
  MenuHub::Frame frame = MenuHub::BuildFrame(build.ui, build.hub, entry->name.c_str(), entry->caption.c_str());
  GameObject* view = frame.body->gameObject();
  // Two columns on a wide canvas.
  auto* bodyRect = RectTransform::Of(view);
  // Read before the widening below, because the fit is given this size as the narrow one.
  const Vector2 narrowSize = bodyRect->sizeDelta();
  bodyRect->SetSizeDelta({kWideWidth, narrowSize.y});
  build.fit.AddPlace(bodyRect, bodyRect->anchoredPosition(), narrowSize);
  Plate(view, {0, 0, 0, 0.35f})->raycastTarget = true;
  view->AddComponent<RectMask2D>();
  GameObject* list = CreateUIObject("Content", view->transform());
  auto* content = list->GetComponent<RectTransform>();
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetAnchoredPosition({0, 0});
  content->SetSizeDelta({0, 0});
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;

  auto* screen = frame.panel->AddComponent<StatisticsScreen>();
  screen->content = content;
  screen->scroll = scroll;
  screen->fit = &build.fit;
  // The list itself is a stop: Up and Down scroll it.
  auto* listStop = view->AddComponent<Selectable>();
  listStop->transition = Selectable::Transition::None;
  build.hub.AddStop(build.slot, listStop, [screen](int step) { screen->Scroll(step); }, MenuHub::Axis::Vertical);
  build.hub.AddStop(build.slot, frame.back);
  return frame.panel;
}

}  // namespace ovalon
