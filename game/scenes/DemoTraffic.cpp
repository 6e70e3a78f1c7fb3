/*
 * Keeps a fixed set of AI cars on the oval by placing the same objects again instead of creating
 * new ones. Start makes the cars; Update compares the game's state and mode with the last frame's
 * and, on a change that matters, sends them all through PlaceAll. On other frames it times each
 * wreck and places single cars again. m_wreckedFor runs parallel to m_racers, with one timer per
 * car at the same index.
 */
#include "game/scenes/DemoTraffic.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/RacerController.h"
#include "game/core/GameplayManager.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"

namespace ovalon {

using GM = GameplayManager;

namespace {
constexpr float kTwoPi = 2.0f * Mathf::PI;

// The shorter way round the circle: 0.1 and 6.2 are 6.1 apart directly but about 0.18 across zero,
// so 0.18 is returned.
float AngleApart(float a, float b) {
  float d = std::fabs(a - b);
  return std::min(MathExtension::mod(d, kTwoPi), MathExtension::mod(kTwoPi - d, kTwoPi));
}
}  // namespace

void DemoTraffic::Start() {
  // A repeated Start keeps the cars it already has.
  if (!m_racers.empty() || templates.empty()) return;
  m_racers.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    GameObject* car = Instantiate(templates[static_cast<size_t>(i) % templates.size()], transform());
    if (auto* racer = car->GetComponent<RacerController>()) {
      racer->poolable = false;  // not the spawner's to take back
      m_racers.push_back(racer);
    }
  }
  m_wreckedFor.assign(m_racers.size(), 0.0f);
}

void DemoTraffic::Place(RacerController* racer, float avoidTheta, float minGap) {
  TrackManager* track = TrackManager::instance;
  if (!track || !racer) return;
  float theta = 0;
  // The draws stop after 16 and the last angle stands, so the loop ends even for a gap that no
  // angle can satisfy.
  for (int attempt = 0; attempt < 16; ++attempt) {
    theta = Random::Range(0.0f, kTwoPi);
    if (AngleApart(theta, avoidTheta) >= minGap) break;
  }
  const Ellipse lane = track->GetRandomEllipse(minWidth, maxWidth);
  if (CarPhysics* physics = racer->GetComponent<CarPhysics>()) {
    // Without a player the base is 20, which the default fractions turn into a speed of 17 to 20.
    const float minSpeed = PlayerController::instance ? PlayerController::instance->minSpeed() : 20.0f;
    physics->speed = minSpeed * Random::Range(minSpeedFraction, maxSpeedFraction);
    physics->isWrecked = false;
    physics->wreckCause = WreckCause::None;
    physics->StopAllEffects();
  }
  racer->reversed = GM::isRightTurn();
  racer->ResetEffects(true);
  racer->SetTheta(theta, lane.xRadius, lane.zRadius, true);
}

void DemoTraffic::PlaceAll(float avoidTheta) {
  for (RacerController* racer : m_racers) Place(racer, avoidTheta, clearAngle);
  std::fill(m_wreckedFor.begin(), m_wreckedFor.end(), 0.0f);
}

void DemoTraffic::Update() {
  const int state = static_cast<int>(GM::CurrentState);
  const int mode = static_cast<int>(GM::CurrentMode);
  const bool changed = state != m_lastState;
  const bool enteredMenu = changed && GM::CurrentState == GM::GameState::MainMenu;
  // A resume takes the ended run back up where it was: the cars stay where they are.
  const bool startedRun = changed && GM::CurrentState == GM::GameState::Playing &&
                          m_lastState != static_cast<int>(GM::GameState::Ended);
  // m_lastMode starts at -1, so the first frame counts as a mode change.
  const bool modeChanged = mode != m_lastMode;
  m_lastState = state;
  m_lastMode = mode;
  if ((enteredMenu || startedRun || modeChanged) && GM::instance) {
    PlaceAll(GM::instance->PlayerStartTheta());
    return;
  }

  // Wrecks and falls are cleared away out of sight.
  TrackManager* track = TrackManager::instance;
  const float far = track && GM::playerActive() ? track->GetPlayerTheta() : 0.0f;
  for (size_t i = 0; i < m_racers.size(); ++i) {
    RacerController* racer = m_racers[i];
    CarPhysics* physics = racer->m_carPhysics;
    const bool down = racer->transform()->position().y < RacerController::kPoolHeight;
    // The timer counts one unbroken spell as a wreck; it drops to zero once the car is no longer
    // wrecked.
    m_wreckedFor[i] = physics && physics->isWrecked ? m_wreckedFor[i] + Time::deltaTime() : 0.0f;
    if (down || m_wreckedFor[i] > replaceAfter) {
      // 0.6 pi is 108 degrees to either side of the player, which leaves the far 144 degrees to
      // draw from.
      Place(racer, far, Mathf::PI * 0.6f);
      m_wreckedFor[i] = 0;
    }
  }
}

}  // namespace ovalon
