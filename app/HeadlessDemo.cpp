#include "HeadlessDemo.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "game/cars/PlayerController.h"
#include "game/flow/GameplayManager.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"
#include "game/scenes/GameplayScene.h"
#include "game/sim/Bot.h"
#include "game/sim/SimInput.h"

namespace ovalon {

namespace {

using GM = GameplayManager;
constexpr float kTwoPi = 2.0f * Mathf::PI;

void Mix(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}

}  // namespace

void Autopilot::Update() {
  GM* flow = GM::instance;
  if (!flow) return;
  if (!m_modeSet) {
    m_modeSet = true;
    if (mode >= 0 && mode != static_cast<int>(RunState::mode())) flow->SetGameMode(static_cast<GM::GameMode>(mode));
  }
  // After a wreck the run-ended screen stays up: the autopilot races again once it has been read.
  m_ended = GM::isEnded() ? m_ended + Time::unscaledDeltaTime() : 0.0f;
  const bool raceAgain = keepRacing && m_ended > kRaceAgainAfter;
  if (race && (RunState::state() == GM::GameState::MainMenu || raceAgain) && (keepRacing || m_runs == 0)) {
    m_ended = 0;
    ++m_runs;
    m_lastRelative = -1;
    flow->StartNewRun();
  }
  Transform* car = TrackManager::playerTransform;
  TrackManager* track = TrackManager::instance;
  const bool driving = car && track && GM::isRunStarted() && GM::playerActive();
  if (driving) {
    // A lap is a crossing of the start line in the driving direction.
    const float relative = MathExtension::mod(track->GetTheta(car->position()) - track->startLineAngle, kTwoPi);
    if (m_lastRelative >= 0) {
      const bool forward = GM::isRightTurn() ? (m_lastRelative < 0.5f * Mathf::PI && relative > 1.5f * Mathf::PI)
                                             : (m_lastRelative > 1.5f * Mathf::PI && relative < 0.5f * Mathf::PI);
      if (forward) ++m_laps;
    }
    m_lastRelative = relative;
  }
  if (!input) return;
  bool press = false;
  if (driving) {
    // The lane bot's rule: hold while the car is about to be outside the lane.
    const Rigidbody* body = PlayerController::instance ? PlayerController::instance->m_rigidbody : nullptr;
    const Vector3 v = body ? body->velocity() : Vector3{};
    press = track->GetWidth(car->position() + v * LaneBot::kLookAhead) > lane;
  }
  input->Set(press ? SimButtons::Touch : 0);
}

Autopilot* AddAutopilot(SimInput* input, int mode, bool race, bool keepRacing) {
  Scene* scene = SceneManager::GetActiveScene();
  GameObject* go = scene->CreateGameObject("Autopilot");
  auto* pilot = go->AddComponent<Autopilot>();
  pilot->input = input;
  pilot->mode = mode;
  pilot->race = race;
  pilot->keepRacing = keepRacing;
  if (input) {
    input->Reset();
    input->SetTouchPoint({Screen::width() * 0.5f, Screen::height() * 0.5f});
    Input::SetSource(input);
  }
  return pilot;
}

uint64_t SceneChecksum() {
  uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    SceneManager::GetSceneAt(i)->ForEachObject(
        [&](GameObject& go) {
          Vector3 p = go.transform()->position();
          Quaternion q = go.transform()->rotation();
          bool active = go.activeInHierarchy();
          Mix(h, &p, sizeof p);
          Mix(h, &q, sizeof q);
          Mix(h, &active, sizeof active);
        },
        true);
  Random::State s = Random::state();
  Mix(h, s.s, sizeof s.s);
  return h;
}

DemoSummary RunDemo(double seconds, double dt, int seed, int mode) {
  // A demonstration never touches the player's save.
  std::error_code ec;
  std::string folder = (std::filesystem::temp_directory_path(ec) / "ovalon-demo-XXXXXX").string();
  const bool temporary = ::mkdtemp(folder.data()) != nullptr;
  if (temporary) Application::SetPersistentDataPath(folder);
  Prefs::Reload();

  Engine::Reset();
  Random::InitState(seed);
  Screen::SetSize(1280, 720);
  GameplayScene::Load();
  SimInput input;
  Autopilot* pilot = AddAutopilot(&input, mode, true, true);
  DemoSummary summary;
  while (Time::timeAsDouble() + 1e-9 < seconds) {
    Engine::Frame(dt);
    ++summary.frames;
  }
  summary.fixedSteps = Time::fixedStepCount();
  summary.gameTime = Time::timeAsDouble();
  summary.laps = pilot->laps();
  summary.runs = pilot->runs();
  summary.checksum = SceneChecksum();
  Engine::Reset();
  Input::SetSource(nullptr);
  if (temporary) {
    Application::SetPersistentDataPath("");
    Prefs::Reload();
    std::filesystem::remove_all(folder, ec);
  }
  return summary;
}

}  // namespace ovalon
