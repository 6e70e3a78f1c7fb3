#pragma once
#include <string_view>

namespace ovalon {

// The label that counts a start down ("3", "2", "1", "Go!"). The scene gives it a widget; without one the
// flow runs all the same (the shown text stays readable on the manager). "Go!" is the last text of a start:
// the widget lets it fade on its own; Hide comes at the next start.
class CountdownLabel {
 public:
  virtual ~CountdownLabel() = default;
  virtual void Show(std::string_view text) = 0;
  virtual void Hide() = 0;
};

}  // namespace ovalon
