#pragma once
// The angle gauge of the help screen: fills, rotating images and labels that show where the player is
// round the oval. While the player's car is away the gauge spins on its own. The gauge keeps the fill
// amounts and label texts; the help screen's images and texts show them.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

class Transform;

class OvalVisualizer : public Behaviour {
 public:
  // A filled image: its fill amount in [0, 1] (the polar angle for circular images, else the track angle,
  // as a fraction of a turn).
  struct Fill {
    bool circular = false;
    float fillAmount = 0.0f;
  };
  // A label: its text is the initial text followed by the angle in whole degrees and "°".
  struct Label {
    std::string initialText;
    std::string text;
  };

  std::vector<Fill> fills;
  // Images turned about their z axis to the polar angle.
  std::vector<Transform*> rotatingImages;
  std::vector<Label> labels;
  // Turns per unscaled second while the player's car is away.
  float fillRate = 0.25f;

  void Start() override;
  void Update() override;

 private:
  // Every label: its initial text and the degrees with "°" (rebuilt only when the number changes).
  void SetLabels(int degrees);
  float m_idleTurn = 0.0f;
  int m_shownDegrees = -1;
};

}  // namespace ovalon
