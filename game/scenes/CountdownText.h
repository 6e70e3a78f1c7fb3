#pragma once
// The start countdown on screen: each text ("3", "2", "1", "Go!") pops in large and settles; "Go!" then
// fades away by itself. It is the game flow's countdown label.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "game/flow/GameplayManager.h"

namespace ovalon {

class Text;

class CountdownText : public Behaviour, public CountdownLabel {
 public:
  static constexpr float kPopSeconds = 0.25f;
  static constexpr float kPopScale = 1.8f;
  // "Go!" stays this long, then fades over kFadeSeconds.
  static constexpr float kGoHold = 0.6f;
  static constexpr float kFadeSeconds = 0.4f;

  Text* label = nullptr;

  void Show(std::string_view text) override;
  void Hide() override;
  // The text on show ("" while hidden).
  std::string_view shown() const;

  void Update() override;

 private:
  float m_age = 0;
  bool m_fading = false;
};

}  // namespace ovalon
