/*
 * Pauses and resumes on P; a scale of 0.5 goes to 0, then 1.
 */
#include "game/core/QuickPause.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace ovalon {

void QuickPause::Update() {
  if (Input::GetKeyDown(Key::P)) Time::SetTimeScale(Time::timeScale() == 0.0f ? 1.0f : 0.0f);
}

}  // namespace ovalon
