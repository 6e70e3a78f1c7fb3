#pragma once
// The gameplay scene loaded into a fresh save store, driven at a fixed frame step with a scripted input.
// The spawner keeps its racers, powerup rows and crates off the track unless a test asks for traffic, so
// that a drive meets no other car.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "game/cars/PlayerController.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"
#include "game/flow/GameplayManager.h"
#include "game/scenes/GameplayScene.h"
#include "game/spawning/ObstacleSpawner.h"
#include "support/FreshStore.h"

namespace ovalon::test {

class SceneFixture : public FreshStore {
 protected:
  static constexpr double kDt = 1.0 / 60.0;
  using GM = GameplayManager;

  void LoadScene(bool traffic = false) {
    Engine::Reset();
    Random::InitState(7);
    Screen::SetSize(1280, 720);
    Input::SetSource(&input);
    ObstacleSpawner::challengeRules = traffic ? nullptr : &kEmptyRoad;
    GameplayScene::Load();
    Engine::Frame(kDt);  // the managers start up
  }
  void TearDown() override {
    if (m_touching) input.TouchUp(0, m_point);
    Engine::Reset();
    ObstacleSpawner::challengeRules = nullptr;
    Input::SetSource(nullptr);
    FreshStore::TearDown();
  }

  void Frames(double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) Engine::Frame(kDt);
  }
  // A finger on the screen (away from every control during a run) or not, from the next frame on.
  void Touch(bool down, Vector2 point = {640, 360}) {
    if (down && !m_touching) input.TouchDown(0, point);
    if (!down && m_touching) input.TouchUp(0, m_point);
    m_touching = down;
    m_point = point;
  }
  // Starts a run as the Race button does and plays its countdown to "Go!".
  void StartRunAndCountDown() {
    GM::instance->StartNewRun();
    Frames(4.05);
    ASSERT_TRUE(GM::isRunStarted());
  }

  static Transform* car() { return TrackManager::playerTransform; }
  static float Width() { return TrackManager::instance->GetWidth(car()->position()); }
  // Where the car's velocity takes it in `ahead` seconds, as a width fraction.
  static float WidthAhead(float ahead) {
    Vector3 v = car()->gameObject()->GetComponent<Rigidbody>()->velocity();
    return TrackManager::instance->GetWidth(car()->position() + v * ahead);
  }
  // The track angle of the car, unwrapped from one call to the next (in the driving direction).
  float Progress() {
    float theta = TrackManager::instance->GetTheta(car()->position());
    if (m_hasLast) {
      float d = theta - m_lastTheta;
      if (d > Mathf::PI) d -= 2 * Mathf::PI;
      if (d < -Mathf::PI) d += 2 * Mathf::PI;
      m_progress += GM::isRightTurn() ? -d : d;
    }
    m_lastTheta = theta;
    m_hasLast = true;
    return m_progress;
  }

  ScriptedInput input;
  // The road to the player alone: no racers, no powerup rows, no crates (coins still come).
  static constexpr ChallengeSpawnRules kEmptyRoad{-1.0f, -1.0f, false, false, false};

 private:
  bool m_touching = false;
  Vector2 m_point;
  bool m_hasLast = false;
  float m_lastTheta = 0, m_progress = 0;
};

}  // namespace ovalon::test
