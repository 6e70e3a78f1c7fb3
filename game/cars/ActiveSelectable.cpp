#include "game/cars/ActiveSelectable.h"

#include <algorithm>

#include "game/core/PlayerInput.h"

namespace ovalon {

void ActiveSelectable::OnPointerDown() {
  if (!isHeld()) PlayerInput::activeSelectables.push_back(gameObject());
}

void ActiveSelectable::OnPointerUp() {
  auto& held = PlayerInput::activeSelectables;
  held.erase(std::remove(held.begin(), held.end(), gameObject()), held.end());
}

bool ActiveSelectable::isHeld() const {
  const auto& held = PlayerInput::activeSelectables;
  return std::find(held.begin(), held.end(), gameObject()) != held.end();
}

void ActiveSelectable::OnDisable() { OnPointerUp(); }

}  // namespace ovalon
