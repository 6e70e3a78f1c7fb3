#pragma once
// A small scene for the score rules: the track's geometry, the score manager, the event hub with a recording
// deal, a stand-in for the player's car (a transform the track reads the player's angle from) and racers
// placed by angle. The game state is set by hand; the start-up component registers and initialises the
// managers in the first frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/cars/PlayerController.h"
#include "game/cars/RacerController.h"
#include "game/core/TrackManager.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/SingletonManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/sim/RunEventLines.h"
#include "game/sponsors/Sponsors.h"
#include "support/FreshStore.h"
#include "support/RecordingDeal.h"
#include "support/RunEventListening.h"

namespace ovalon::test {

// Bonus events as "name:points".
class BonusRecorder : public RunEventSink {
 public:
  void OnRunEvent(const RunEvent& event) override {
    std::string text(event.type);
    char sep = ':';
    for (const RunEventField& f : event.fields) {
      text += sep;
      sep = ',';
      if (f.kind == RunEventField::Kind::String) text.append(f.s);
      else if (f.kind == RunEventField::Kind::Int) text += std::to_string(f.i);
    }
    events.push_back(std::move(text));
  }
  std::vector<std::string> events;
};

class ScoreScene : public FreshStore {
 public:
  using GM = GameplayManager;
  static constexpr double kStep = 0.02;
  static constexpr float kPi = 3.14159265f;

  void SetUp() override {
    FreshStore::SetUp();
    Reset();
    ListenToRunEvents(&recorder);
    Scene* s = SceneManager::CreateScene("score");
    SceneManager::SetActiveScene(s);
    s->CreateGameObject("Managers")->AddComponent<SingletonManager>();
    track = s->CreateGameObject("Track")->AddComponent<TrackManager>();
    track->minXRadius = 150;
    track->maxXRadius = 170;
    track->minZRadius = 80;
    track->maxZRadius = 100;
    score = s->CreateGameObject("Score")->AddComponent<ScoreManager>();
    hub = s->CreateGameObject("Sponsors")->AddComponent<Sponsors>();
    hub->SetDealSource([this]() -> SponsorBonus* { return withDeal ? &deal : nullptr; });
    player = s->CreateGameObject("Player")->transform();
    TrackManager::SetPlayerCar(player, ~0);
    Frames(1);
  }
  void TearDown() override {
    ListenToRunEvents(nullptr);
    Reset();
    FreshStore::TearDown();
  }
  static void Reset() {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    Random::InitState(11);
    // Tests give challenges' starting laps (the run state, the player's car and the score reset with the
    // scene).
    ScoreManager::SetStartingLapProvider({});
  }
  static void Frames(int n) { Engine::RunFrames(n, kStep); }
  static void Seconds(double s) { Frames(static_cast<int>(s / kStep + 0.5)); }

  // A run under way, past "Go!": the state is Playing, the deal is live and the score fresh.
  void StartRun(GM::GameMode mode = GM::GameMode::Ovalon) {
    RunState::SetMode(mode);
    RunState::SetState(GM::GameState::Playing);
    RunState::SetPhase(RunPhase::Racing);
    hub->ActivateBonuses();
    score->ResetScore();
    recorder.events.clear();
    deal.heard.clear();
  }

  // Places the player's stand-in on the middle lane at an angle.
  void PlacePlayer(float theta) { player->SetPosition(TrackManager::Evaluate(theta, track->avgXRadius, track->avgZRadius)); }

  RacerController* AddRacer(float theta) {
    GameObject* car = SceneManager::GetActiveScene()->CreateGameObject("Racer");
    auto* racer = car->AddComponent<RacerController>();
    racer->SetEnabled(false);
    racer->m_transform = car->transform();
    MoveRacer(racer, theta);
    return racer;
  }
  void MoveRacer(RacerController* racer, float theta) {
    racer->m_transform->SetPosition(TrackManager::Evaluate(theta, track->avgXRadius, track->avgZRadius));
  }

  std::vector<std::string> Bonuses() const {
    std::vector<std::string> out;
    for (const std::string& e : recorder.events)
      if (e.rfind("bonus:", 0) == 0) out.push_back(e.substr(6));
    return out;
  }
  // The messages on show, slot by slot ("" for a hidden slot).
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (int i = 0; i < score->bonusSlotCount(); ++i) out.push_back(score->bonusVisible(i) ? score->bonusText(i) : "");
    return out;
  }

  BonusRecorder recorder;
  RecordingDeal deal;
  bool withDeal = true;
  TrackManager* track = nullptr;
  ScoreManager* score = nullptr;
  Sponsors* hub = nullptr;
  Transform* player = nullptr;
};

}  // namespace ovalon::test
