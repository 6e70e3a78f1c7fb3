#include "game/core/OvalVisualizer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "game/core/EnhancedTime.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"

namespace ovalon {

namespace {
constexpr float kTwoPi = 2.0f * Mathf::PI;
}  // namespace

void OvalVisualizer::Start() {
  for (Label& label : labels) {
    // Room for the number and the degree sign, so that updating the text allocates nothing.
    label.text.reserve(label.initialText.size() + 8);
    label.text = label.initialText;
  }
}

void OvalVisualizer::SetLabels(int degrees) {
  if (degrees == m_shownDegrees) return;
  m_shownDegrees = degrees;
  char number[16];
  int n = std::snprintf(number, sizeof number, "%d\xC2\xB0", degrees);
  for (Label& label : labels) {
    label.text.assign(label.initialText);
    label.text.append(number, static_cast<size_t>(n));
  }
}

void OvalVisualizer::Update() {
  TrackManager* track = TrackManager::instance;
  if (TrackManager::playerActive() && track) {
    const float polar = track->GetPlayerCircularTheta();
    const float theta = track->GetPlayerTheta();
    for (Fill& fill : fills) fill.fillAmount = (fill.circular ? polar : theta) / kTwoPi;
    const float degrees = polar * Mathf::Rad2Deg;
    for (Transform* image : rotatingImages)
      if (image) image->SetLocalRotation(Quaternion::Euler(0, 0, degrees));
    SetLabels(Mathf::RoundToInt(degrees));
    return;
  }
  // No car to follow: the gauge spins on its own, a full turn per unit of fillRate and unscaled second.
  const float step = fillRate * EnhancedTime::unscaledDeltaTime();
  for (Fill& fill : fills) fill.fillAmount = Mathf::Repeat(fill.fillAmount + step, 1.0f);
  m_idleTurn = Mathf::Repeat(m_idleTurn + step, 1.0f);
  for (Transform* image : rotatingImages)
    if (image) image->SetLocalRotation(Quaternion::Euler(0, 0, m_idleTurn * 360.0f));
  if (!fills.empty()) SetLabels(Mathf::RoundToInt(fills.front().fillAmount * 360.0f));
}

}  // namespace ovalon
