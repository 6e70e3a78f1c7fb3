/*
 * Works out how many columns and rows of equal cells the children need, reports the resulting
 * size, then places each child in its cell. The horizontal input pass must come first, because it
 * gathers m_children, which the later steps read. Widths must be set before the vertical input
 * pass, since a flexible grid derives its row count from the current width.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace ovalon {

namespace {
// Rounds up: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows. No children give 0.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int n = static_cast<int>(m_children.size());
  const int count = std::max(1, constraintCount);
  int minColumns, preferredColumns;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = count;
  } else if (constraint == Constraint::FixedRowCount) {
    minColumns = preferredColumns = CeilDiv(n, count);
  } else {
    minColumns = 1;
    // Prefers a roughly square grid: 5 children ask for ceil(2.24) = 3 columns, while the minimum
    // stays at one.
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  // n cells have n - 1 gaps, so one spacing comes off: 3 cells of 100 with spacing 10 are 3 * 110
  // - 10 = 320, plus padding.
  auto width = [&](int columns) {
    return Padding(0) + (cellSize.x + spacing.x) * static_cast<float>(columns) - (columns > 0 ? spacing.x : 0.0f);
  };
  SetTotals(0, width(minColumns), width(preferredColumns), -1);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int n = static_cast<int>(m_children.size());
  const int count = std::max(1, constraintCount);
  int rows;
  if (constraint == Constraint::FixedColumnCount) {
    rows = CeilDiv(n, count);
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
  } else {
    RectTransform* r = rect();
    float width = r ? r->rect().width : 0.0f;
    int columns = std::max(1, static_cast<int>(std::floor((width - Padding(0) + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    rows = CeilDiv(n, columns);
  }
  float h = Padding(1) + (cellSize.y + spacing.y) * static_cast<float>(rows) - (rows > 0 ? spacing.y : 0.0f);
  SetTotals(1, h, h, -1);
}

void GridLayoutGroup::CellCounts(int& columns, int& rows) const {
  const int n = static_cast<int>(m_children.size());
  const int count = std::max(1, constraintCount);
  RectTransform* r = rect();
  Rect rr = r ? r->rect() : Rect{};
  if (constraint == Constraint::FixedColumnCount) {
    columns = count;
    rows = std::max(1, CeilDiv(n, columns));
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
    columns = std::max(1, CeilDiv(n, rows));
  } else {
    // One spacing is added because the last cell has no gap after it: 320 of room, cells of 100
    // and spacing 10 give 330 / 110 = 3 columns, where 320 / 110 would give 2. The 0.001 keeps
    // rounding from losing a column that just fits. A step of zero or less can't be divided by, so
    // it counts as one column.
    columns = cellSize.x + spacing.x <= 0
                  ? 1
                  : std::max(1, static_cast<int>(std::floor((rr.width - Padding(0) + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    rows = cellSize.y + spacing.y <= 0
               ? 1
               : std::max(1, static_cast<int>(std::floor((rr.height - Padding(1) + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
  }
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const int n = static_cast<int>(m_children.size());
  if (n == 0) return;
  int columns, rows;
  CellCounts(columns, rows);
  // Relies on the order of Corner: odd values are the right corners, values from 2 up the lower
  // ones.
  const int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMainAxis = columns;
    // Counts only the cells in use, so the block is aligned by its real size: 2 children in a grid
    // 5 columns wide make a block of 2.
    actualX = std::clamp(columns, 1, n);
    actualY = std::clamp(rows, 1, CeilDiv(n, perMainAxis));
  } else {
    perMainAxis = rows;
    actualY = std::clamp(rows, 1, n);
    actualX = std::clamp(columns, 1, CeilDiv(n, perMainAxis));
  }
  const float requiredX = static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x;
  const float requiredY = static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y;
  const float startX = StartOffset(0, requiredX), startY = StartOffset(1, requiredY);
  for (int i = 0; i < n; ++i) {
    int x, y;
    if (startAxis == Axis::Horizontal) {
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Mirrors within the used block: with 3 columns, column 0 becomes 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    RectTransform& child = *m_children[static_cast<size_t>(i)];
    if (axis == 0) SetChildAlongAxis(child, 0, startX + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
    else SetChildAlongAxis(child, 1, startY + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
  }
}

}  // namespace ovalon
