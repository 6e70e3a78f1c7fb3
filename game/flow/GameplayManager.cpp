#include "game/flow/GameplayManager.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/core/TrackManager.h"
#include "game/customization/CarBody.h"
#include "game/data/GameData.h"
#include "game/data/NumberFormat.h"
#include "game/data/Statistics.h"
#include "game/events/RunEvents.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/presentation/ActionCamera.h"
#include "game/presentation/CrowdSounds.h"
#include "game/presentation/GraphicsManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/GroundDecals.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/spawning/PowerupManager.h"
#include "game/spawning/TurboParticles.h"
#include "game/sponsors/Sponsors.h"

namespace ovalon {

namespace {

GameObject* PlayerCar() {
  return PlayerController::instance ? PlayerController::instance->gameObject() : nullptr;
}

void SetPlayerControllerEnabled(bool enabled) {
  if (PlayerController::instance) PlayerController::instance->SetEnabled(enabled);
}

void InitializePlayerController() {
  if (PlayerController::instance) PlayerController::instance->Initialize();
}

// Oil spills and cracks off the road.
void PoolAllDecals() {
  if (GroundDecals::instance) GroundDecals::instance->PoolAllDecals();
}

float PlayerMinSpeed() { return PlayerController::instance ? PlayerController::instance->minSpeed() : 0.0f; }

// Invincible or not, never metal.
void SetPlayerProtection(bool invincible) {
  if (PlayerHealth* health = PlayerHealth::instance) {
    health->invincible = invincible;
    health->SetMetal(false);
  }
}

void RestorePlayerHealth() {
  if (PlayerHealth::instance) PlayerHealth::instance->RestoreHealth();
}

// The run's score as the high score sees it (rounded).
int RunScore() { return ScoreManager::instance ? ScoreManager::instance->ScoreInt() : 0; }

void ResetScore() {
  if (ScoreManager::instance) ScoreManager::instance->ResetScore();
}

}  // namespace

// ---- Accessors ----

bool GameplayManager::playerActive() {
  GameObject* car = PlayerCar();
  return car && car->activeSelf();
}

std::string_view GameplayManager::StateName(GameState state) { return GameStateName(state); }
std::string_view GameplayManager::ModeName(GameMode mode) { return GameModes::Name(mode); }

// ---- Helpers ----

void GameplayManager::SetState(GameState state) {
  const GameState from = RunState::state();
  RunState::SetState(state);
  // Outside a run there is no run phase.
  if (state != GameState::Playing && state != GameState::Ended) RunState::SetPhase(RunPhase::None);
  if (from != state) RunEvents::Report(StateChanged{from, state});
}

void GameplayManager::EnsurePlayerCar() {
  GameObject* car = PlayerCar();
  if (!car) return;
  if (!m_playerCarAI) {
    m_playerCarAI = car->GetComponent<RacerController>();
    if (!m_playerCarAI) {
      m_playerCarAI = car->AddComponent<RacerController>();
      m_playerCarAI->SetEnabled(false);
    }
  }
  if (!m_carPhysics) m_carPhysics = car->GetComponent<CarPhysics>();
}

void GameplayManager::StopFlowRoutines() {
  bool counting = Routines::IsRunning(m_startRoutine) || Routines::IsRunning(m_resumeRoutine);
  StopRoutine(m_startRoutine);
  StopRoutine(m_resumeRoutine);
  m_startRoutine = {};
  m_resumeRoutine = {};
  // A countdown cut short leaves no label behind and no frozen clock.
  if (counting) {
    HideCountdown();
    if (Time::timeScale() == 0.0f) Time::SetTimeScale(1.0f);
    AudioListener::pause = false;
  }
}

void GameplayManager::ShowCountdown(std::string_view text) {
  m_countdownText.assign(text);
  if (RunCountdown) RunCountdown->Show(text);
  RunEvents::Report(CountdownShown{text});
}

void GameplayManager::HideCountdown() {
  m_countdownText.clear();
  if (RunCountdown) RunCountdown->Hide();
}

void GameplayManager::ActivateOnlyCamera(GameObject* camera) {
  // The crowd is heard from wherever the game looks from.
  if (CrowdSounds::instance) CrowdSounds::instance->SetTarget(camera);
  // Off first, so that exactly one rig is active at every moment a camera looks.
  for (GameObject* rig : {m_gameplayCamera, m_carChooserCamera, m_menuCamera, m_customizationCamera})
    if (rig && rig != camera) rig->SetActive(false);
  if (camera) camera->SetActive(true);
}

void GameplayManager::SetRunUIActive(bool active) {
  if (RunUI) RunUI->SetActive(active);
}

void GameplayManager::SetTargetSpeed(float speed) {
  if (m_carPhysics) m_carPhysics->speed = speed;
}

void GameplayManager::SetWrecked(bool wrecked) {
  if (m_carPhysics) m_carPhysics->isWrecked = wrecked;
}

void GameplayManager::ParkPlayerCar(Vector3 position, Quaternion rotation) {
  GameObject* car = PlayerCar();
  if (!car) return;
  car->transform()->SetPositionAndRotation(position, rotation);
  if (Rigidbody* body = car->GetComponent<Rigidbody>()) {
    body->SetPosition(position);
    body->SetRotation(rotation);
    body->SetVelocity(Vector3::zero());
    body->SetAngularVelocity(Vector3::zero());
  }
}

void GameplayManager::PlaceOnStartLane(float theta) {
  TrackManager* track = TrackManager::instance;
  if (!m_playerCarAI || !track) return;
  m_playerCarAI->reversed = RunState::isRightTurn();
  m_playerCarAI->SetTheta(theta, track->avgXRadius, track->avgZRadius, true);
}

// ---- Operations ----

void GameplayManager::SetInstance() {
  Singleton<GameplayManager>::SetInstance();
  RunEvents::Subscribe(this);
}

void GameplayManager::Initialize() {
  // The save store's per-mode operations (the current high score) follow the selected mode.
  GameData::SetGameModeProvider([] { return RunState::mode(); });
  RunState::SetMode(GameMode::Ovalon);
  SetState(GameState::MainMenu);
  StartMenuAnimations();
}

void GameplayManager::OnDestroy() {
  RunEvents::Unsubscribe(this);
  if (instance == this) GameData::SetGameModeProvider({});
}

void GameplayManager::On(const PlayerWrecked&) { StopRun(); }

void GameplayManager::OnApplicationQuit() {
  if (isPlaying()) {
    // Paused or not: the run ends with its payout, as going to the menu ends it (StopRun saves).
    StopRun();
  } else if (isEnded() && RunState::phase() == RunPhase::ResumeCountdown) {
    // The resume took the ended run's payout back for the run to come; it never comes (the price stays paid).
    GameData::AddCash(coinEarnings);
    GameData::AddCash(sponsorEarnings);
    Statistics::MoneyEarnedFromSponsors += sponsorEarnings;
    Statistics::RacesComplete += 1;
  }
  GameData::Save();
}

void GameplayManager::ResetEffects() {
  EnsurePlayerCar();
  if (GraphicsManager::instance) GraphicsManager::instance->ClearAllParticles();
  // Every racer and pickup back in its pool, the spawner's loops stopped.
  if (ObstacleSpawner* spawner = ObstacleSpawner::instance) {
    spawner->StopAllRoutines();
    spawner->PoolAll();
  }
  if (PowerupManager* powerups = PowerupManager::instance) powerups->ResetPowerups();
  PoolAllDecals();
  if (m_carPhysics) m_carPhysics->StopAllEffects();
}

void GameplayManager::StartMenuAnimations() {
  StopFlowRoutines();
  SetState(GameState::MainMenu);
  ResetEffects();
  // Racers circulate behind the menu.
  if (ObstacleSpawner::instance) ObstacleSpawner::instance->StartMenuSpawnLoop();
  SetTargetSpeed(PlayerMinSpeed());
  if (GameObject* car = PlayerCar()) car->SetActive(false);
  SetWrecked(false);
  PoolAllDecals();
  ActivateOnlyCamera(m_menuCamera);
}

void GameplayManager::SetGameMode(GameMode mode) {
  RunState::SetMode(mode);
  if (dirtTrack) dirtTrack->SetActive(isDirtTrack());
  if (StandardTrack) StandardTrack->SetActive(!isDirtTrack());
  StartMenuAnimations();
}

// The pit lane and the booth: the car is shown standing, nobody drives it, and it takes no damage.
void GameplayManager::ShowStandingPlayerCar() {
  SetTargetSpeed(0.0f);
  if (m_playerCarAI) m_playerCarAI->SetEnabled(false);
  SetPlayerControllerEnabled(false);
  SetPlayerProtection(true);
  if (GameObject* car = PlayerCar()) car->SetActive(true);
  InitializePlayerController();
}

void GameplayManager::EnterPitLane() {
  StopFlowRoutines();
  SetState(GameState::PitLane);
  ResetEffects();
  ShowStandingPlayerCar();
  if (TrackManager::instance) {
    if (Transform* stall = TrackManager::instance->GetRandomPitStall()) {
      Vector3 offset = m_carPhysics && m_carPhysics->m_carBody ? m_carPhysics->m_carBody->pitOffset : Vector3::zero();
      ParkPlayerCar(stall->TransformPoint(offset), stall->rotation());
    }
  }
  PoolAllDecals();
  ActivateOnlyCamera(m_carChooserCamera);
  // A parked car does not accelerate.
  SetWrecked(true);
}

void GameplayManager::EnterCustomizationBooth() {
  StopFlowRoutines();
  SetState(GameState::PitLane);
  EnsurePlayerCar();
  ShowStandingPlayerCar();
  if (TrackManager::instance && TrackManager::instance->customizationBooth) {
    Transform* booth = TrackManager::instance->customizationBooth;
    ParkPlayerCar(booth->position(), booth->rotation());
  }
  PoolAllDecals();
  ActivateOnlyCamera(m_customizationCamera);
  SetWrecked(true);
}

void GameplayManager::TrackDriveMode() {
  StopFlowRoutines();
  SetState(GameState::PitLane);
  ResetEffects();
  SetTargetSpeed(PlayerMinSpeed());
  SetWrecked(false);
  if (m_playerCarAI) m_playerCarAI->SetEnabled(true);
  SetPlayerControllerEnabled(false);
  SetPlayerProtection(true);
  if (GameObject* car = PlayerCar()) car->SetActive(true);
  InitializePlayerController();
  PlaceOnStartLane(PlayerStartTheta());
  PoolAllDecals();
  ActivateOnlyCamera(m_carChooserCamera);
}

void GameplayManager::StartNewRun() {
  StopFlowRoutines();
  m_startRoutine = StartRoutine(RunStart());
}

Routine GameplayManager::RunStart() {
  // 1. A clean slate; one resume allowed.
  EnsurePlayerCar();
  ResetScore();
  if (ResumeRunHelper::instance) ResumeRunHelper::instance->ResetState();
  ResetEffects();
  // 2.
  SetState(GameState::Playing);
  RunState::SetPhase(RunPhase::Countdown);
  // 3. The player's controller waits for "Go!".
  SetPlayerControllerEnabled(false);
  if (GameObject* car = PlayerCar()) car->SetActive(true);
  InitializePlayerController();
  // 4. Full health, protected through the countdown; no multiplier.
  RestorePlayerHealth();
  SetPlayerProtection(true);
  ScoreManager::SetMultiplier(1);
  // 5. The turbo's tail-light particles take the livery's tail lights.
  if (GameObject* car = PlayerCar())
    if (TurboParticles* turbo = car->GetComponent<TurboParticles>()) turbo->OnTailLightChange();
  // 6.
  SetTargetSpeed(PlayerMinSpeed());
  SetWrecked(false);
  // 7. The track fills round the start (the spawner waits for the car to be placed below).
  if (ObstacleSpawner::instance) ObstacleSpawner::instance->StartGameplaySpawnLoop(true);
  // 9.
  ActivateOnlyCamera(m_gameplayCamera);
  // 10. The AI holds the car on the middle lane during the countdown.
  EnsurePlayerCar();
  if (m_playerCarAI) m_playerCarAI->SetEnabled(true);
  PlaceOnStartLane(PlayerStartTheta());
  // 11.
  SetRunUIActive(false);
  if (m_actionCamera) m_actionCamera->AlignView();
  HideCountdown();
  // 12-13. The player takes over at "Go!"; the sponsor deal goes live and the countdown's points are dropped.
  co_await CountDown(false);
  if (Sponsors::instance) Sponsors::instance->ActivateBonuses();
  ResetScore();
  SetRunUIActive(true);
  SetPlayerProtection(false);
  SetPlayerControllerEnabled(true);
  if (m_playerCarAI) m_playerCarAI->SetEnabled(false);
  m_startRoutine = {};
}

void GameplayManager::StopRun() {
  // The deal hears of the end even when no run is under way; then nothing else happens, so a second wreck
  // pays nothing twice.
  RunEvents::Report(RunEnded{});
  if (!isPlaying()) return;
  Log::Info("Cash before: $" + NumberFormat::N(static_cast<int64_t>(GameData::GetCash())));
  int cashBefore = GameData::GetCash();
  sponsorEarnings = Sponsors::earnings();
  coinEarnings = ScoreManager::instance ? ScoreManager::instance->coins : 0;
  GameData::AddCash(coinEarnings);
  GameData::AddCash(sponsorEarnings);
  Statistics::MoneyEarnedFromSponsors += sponsorEarnings;
  RunEvents::Report(RunPaidOut{coinEarnings, sponsorEarnings, cashBefore, GameData::GetCash()});

  Log::Info("Cash after: $" + NumberFormat::N(static_cast<int64_t>(GameData::GetCash())));
  int highScoreBefore = GameData::GetCurrentHighScore();
  Log::Info("High score before: " + std::to_string(highScoreBefore));
  int score = RunScore();
  GameData::SubmitCurrentScore(score);
  Log::Info("High score after: " + std::to_string(GameData::GetCurrentHighScore()));
  if (highScore) highScore->SetActive(highScoreBefore < score);
  if (ScoreManager::instance) ScoreManager::instance->SaveCrates();

  Statistics::RacesComplete += 1;
  GameData::Save();
  ForceStopRun();
}

void GameplayManager::ForceStopRun() { SetState(GameState::Ended); }

void GameplayManager::ResumeRun() {
  GameData::RemoveCash(coinEarnings);
  GameData::RemoveCash(sponsorEarnings);
  Statistics::MoneyEarnedFromSponsors -= sponsorEarnings;
  Statistics::RacesComplete -= 1;
  RunEvents::Report(RunResumed{});
  StopFlowRoutines();
  m_resumeRoutine = StartRoutine(RunResume());
}

Routine GameplayManager::RunResume() {
  // 1.
  ResetEffects();
  RestorePlayerHealth();
  SetPlayerProtection(true);
  ScoreManager::SetMultiplier(1);
  // 2. The game stands still while the countdown runs in real time.
  RunState::SetPhase(RunPhase::ResumeCountdown);
  Time::SetTimeScale(0.0f);
  AudioListener::pause = true;
  // 3. Back on the middle lane where the car was; the AI driver stays off.
  if (TrackManager::instance && m_playerCarAI) {
    TrackManager* track = TrackManager::instance;
    m_playerCarAI->reversed = RunState::isRightTurn();
    m_playerCarAI->SetTheta(track->GetPlayerTheta(), track->avgXRadius, track->avgZRadius, true);
  }
  // 4.
  SetRunUIActive(false);
  if (m_actionCamera) m_actionCamera->AlignView();
  HideCountdown();
  // 5-6.
  co_await CountDown(true);
  SetPlayerProtection(false);
  SetPlayerControllerEnabled(true);
  SetRunUIActive(true);
  if (ObstacleSpawner::instance) ObstacleSpawner::instance->StartGameplaySpawnLoop(false);
  if (Sponsors::instance) Sponsors::instance->ResumeRun();
  SetState(GameState::Playing);
  Time::SetTimeScale(1.0f);
  AudioListener::pause = false;
  m_resumeRoutine = {};
}

Routine GameplayManager::CountDown(bool realtime) {
  for (const char* text : {"3", "2", "1"}) {
    if (realtime) co_await WaitForSecondsRealtime(1.0f);
    else co_await WaitForSeconds(1.0f);
    ShowCountdown(text);
  }
  if (realtime) co_await WaitForSecondsRealtime(1.0f);
  else co_await WaitForSeconds(1.0f);
  RunState::SetPhase(RunPhase::Racing);
  ShowCountdown("Go!");
}

}  // namespace ovalon
