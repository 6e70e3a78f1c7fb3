/*
 * Drives the game without a player in two ways. RunDemo gives the simulator a lane bot and
 * restarts, then hashes the final scene. The Autopilot component works frame by frame inside a
 * live scene, starting runs through GameplayManager and pressing buttons through its SimInput. It
 * holds that input by bare pointer, so the input must outlive the component's updates.
 */
#include "HeadlessDemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "game/flow/GameplayManager.h"
#include "game/sim/SimInput.h"
#include "game/sim/Simulator.h"

namespace ovalon {

namespace {

using GM = GameplayManager;

// Each byte is XORed in before the multiplication, so the order of the calls matters as well as
// the bytes.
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
    if (mode && *mode != RunState::mode()) flow->SetGameMode(*mode);
  }
  // After a wreck the run-ended screen stays up: the autopilot races again once it has been read.
  m_ended = GM::isEnded() ? m_ended + Time::unscaledDeltaTime() : 0.0f;
  const bool raceAgain = keepRacing && m_ended > kRaceAgainAfter;
  // With keepRacing off, m_runs allows a single run, from the main menu. With it on, a run starts
  // from the menu or once the ended screen has been up for more than 3 real seconds.
  if (race && (RunState::state() == GM::GameState::MainMenu || raceAgain) && (keepRacing || m_runs == 0)) {
    m_ended = 0;
    ++m_runs;
    flow->StartNewRun();
  }
  if (input) input->Set(BotButtons(m_bot, m_frames++));
}

Autopilot* AddAutopilot(SimInput* input, std::optional<GameMode> mode, bool race, bool keepRacing) {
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
          // Raw bytes are hashed, so a difference in a float's last bit, or 0.0 against -0.0,
          // changes the checksum.
          Mix(h, &p, sizeof p);
          Mix(h, &q, sizeof q);
          Mix(h, &active, sizeof active);
        },
        true);
  Random::State s = Random::state();
  Mix(h, s.s, sizeof s.s);
  return h;
}

bool RunDemo(const RunSetup& setup, const std::string& dataDir, DemoSummary& summary, std::string* error) {
  RegisterSimScenes();
  SimOptions options;
  // Copies just the RunSetup part; restart is set afterwards so that it wins over the caller's
  // value.
  static_cast<RunSetup&>(options) = setup;
  options.dataDir = dataDir;
  options.restart = true;
  options.bot = LaneBot(kDemoLane).name();
  Simulator sim;
  if (!sim.Begin(options, error)) return false;
  sim.RunToEnd();
  // The scene as the last frame left it, before the run is torn down.
  const SimSummary& s = sim.summary();
  summary = DemoSummary{.frames = s.frames,
                        .fixedSteps = s.fixedSteps,
                        .gameTime = s.seconds,
                        .laps = s.totalLaps,
                        .runs = s.runs,
                        .checksum = SceneChecksum()};
  return sim.Finish(error);
}

}  // namespace ovalon
