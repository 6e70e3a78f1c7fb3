#pragma once
// Children in a grid of equal cells (cellSize, `spacing` apart), filled row by row (startAxis Horizontal)
// or column by column, from the startCorner. constraint: Flexible fits as many columns (rows) as the
// rectangle allows; FixedColumnCount / FixedRowCount use constraintCount. The group sizes every child to the
// cell.
#include "engine/math/Vector.h"
#include "engine/ui/LayoutGroup.h"

namespace ovalon {

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
  void SetLayoutVertical() override { SetCellsAlongAxis(1); }

  // Columns and rows for the current rectangle and children.
  void CellCounts(int& columns, int& rows) const;

 private:
  void SetCellsAlongAxis(int axis);
};

}  // namespace ovalon
