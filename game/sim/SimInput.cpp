/*
 * Compares the wanted buttons with those last reported and sends a down or up event only for bits
 * that differ, so a held button sends nothing more.
 */
#include "game/sim/SimInput.h"

#include "engine/input/Key.h"

namespace ovalon {

void SimInput::Poll(InputEvents& events) {
  uint8_t changed = m_wanted ^ m_reported;
  if (changed & SimButtons::Touch) {
    if (m_wanted & SimButtons::Touch) events.PointerDown(kFingerId, m_point);
    else events.PointerUp(kFingerId, m_point);
  }
  if (changed & SimButtons::Space) {
    if (m_wanted & SimButtons::Space) events.KeyDown(Key::Space);
    else events.KeyUp(Key::Space);
  }
  m_reported = m_wanted;
}

}  // namespace ovalon
