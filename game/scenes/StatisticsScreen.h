#pragma once
// The statistics screen: every group of the lifetime statistics under its heading, one row per statistic
// with its label ("Stat Name") and its current value ("Stat Value"), in a list that scrolls by drag, by the
// mouse wheel and by the Up and Down keys; on a wide canvas the groups share two columns. It rebuilds its
// rows each time it is shown (and when the canvas changes between narrow and wide), so the values are always
// current; the rows it made are kept and reused in order.
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

class GameObject;
class RectTransform;
class ScreenFit;
class ScrollRect;
class Text;
struct HubScreenBuild;

class StatisticsScreen : public Behaviour {
 public:
  static constexpr float kDividerHeight = 58.0f;
  static constexpr float kRowHeight = 40.0f;

  static constexpr float kWideWidth = 1160.0f;

  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
  // Narrow or wide (one column or two).
  ScreenFit* fit = nullptr;

  void OnEnable() override { Rebuild(); }
  // The mouse wheel scrolls; a change between narrow and wide lays the list out again.
  void Update() override;
  // Clears the list and lays out every group and row with the values as they are now; back to the top.
  void Rebuild();
  // One row up (-1) or down (+1).
  void Scroll(int step);

  // The list as shown: headings and rows in order (for tests and tools).
  struct Line {
    GameObject* object;
    Text* name;   // the heading of a divider
    Text* value;  // null for a divider
  };
  const std::vector<Line>& lines() const { return m_lines; }

  static GameObject* Build(HubScreenBuild& build);

 private:
  Line& Take(std::vector<Line>& pool, size_t& used, bool divider);

  std::vector<Line> m_dividers, m_rows, m_lines;
  int m_columns = 0;
};

}  // namespace ovalon
