/*
 * Keys each hold in PlayerInput by the control's game object and lets go on disable, when no
 * pointer-up may follow.
 */
#include "game/cars/ActiveSelectable.h"

#include "game/core/PlayerInput.h"

namespace ovalon {

void ActiveSelectable::OnPointerDown() { PlayerInput::Hold(gameObject()); }

void ActiveSelectable::OnPointerUp() { PlayerInput::Release(gameObject()); }

bool ActiveSelectable::isHeld() const { return PlayerInput::IsHeld(gameObject()); }

void ActiveSelectable::OnDisable() { OnPointerUp(); }

}  // namespace ovalon
