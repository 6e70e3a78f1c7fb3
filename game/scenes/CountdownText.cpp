/*
 * Runs one label's animation from an age that Show resets and Update advances. Show leaves the
 * label enlarged; Update shrinks it to normal size and, for "Go!" alone, fades it and then
 * deactivates the object.
 */
#include "game/scenes/CountdownText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Text.h"

namespace ovalon {

void CountdownText::Show(std::string_view text) {
  if (label) {
    label->text.assign(text);
    // A finished "Go!" leaves the alpha at 0, so the next text would be invisible without this.
    label->color.a = 1;
  }
  m_age = 0;
  m_fading = text == "Go!";
  gameObject()->SetActive(true);
  transform()->SetLocalScale({kPopScale, kPopScale, 1});
}

void CountdownText::Hide() {
  if (label) label->text.clear();
  gameObject()->SetActive(false);
}

std::string_view CountdownText::shown() const {
  return label && gameObject()->activeSelf() ? std::string_view(label->text) : std::string_view();
}

void CountdownText::Update() {
  // Real time: the resume's countdown runs while the game is frozen.
  m_age += Time::unscaledDeltaTime();
  // Halfway through, at 0.125 s, pop is 0.5 and the scale 1.4.
  float pop = Mathf::SmoothStep(0, 1, m_age / kPopSeconds);
  float scale = Mathf::LerpUnclamped(kPopScale, 1.0f, pop);
  transform()->SetLocalScale({scale, scale, 1});
  if (!m_fading || !label) return;
  // Negative until kGoHold has passed, which the clamp turns into full alpha; at 0.8 s the alpha
  // is 0.5.
  float fade = (m_age - kGoHold) / kFadeSeconds;
  label->color.a = 1 - Mathf::Clamp01(fade);
  if (fade >= 1) gameObject()->SetActive(false);
}

}  // namespace ovalon
