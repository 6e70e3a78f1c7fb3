// State kept outside a scene's objects goes with the scene it was set from, and only with that one: the
// managers' instances, the run state, the player's car for the track, the player input's held controls, the
// installed services.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/PlayerInput.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"

namespace ovalon {
namespace {

// A service installed for a scene, as the spawner and the powerups are (tests install stand-ins).
struct Service {
  static inline ScenePointer<Service> current;
};

class SceneScoped : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(SceneScoped, StateGoesWithTheSceneItWasLastSetFrom) {
  Scene* menu = SceneManager::CreateScene("menu");  // active
  Scene* race = SceneManager::CreateScene("race");
  auto* menuTrack = menu->CreateGameObject("Track")->AddComponent<TrackManager>();
  menuTrack->SetInstance();
  RunState::SetMode(GameMode::Mirrex);
  // The race scene's manager registers after the menu's; the run state is written while the race is active.
  auto* raceTrack = race->CreateGameObject("Track")->AddComponent<TrackManager>();
  raceTrack->SetInstance();
  GameObject* car = race->CreateGameObject("Car");
  TrackManager::SetPlayerCar(car->transform(), 1 << 9);
  PlayerInput::Hold(car);
  Service standIn;
  Service::current.Set(&standIn, race);
  ASSERT_TRUE(SceneManager::SetActiveScene(race));
  RunState::SetState(GameState::Playing);
  RunState::SetPhase(RunPhase::Racing);

  // The menu goes: nothing of the race's goes with it.
  SceneManager::UnloadScene(menu);
  EXPECT_EQ(TrackManager::instance, raceTrack);
  EXPECT_EQ(TrackManager::playerTransform, car->transform());
  EXPECT_EQ(TrackManager::playerGroundLayers, 1 << 9);
  EXPECT_TRUE(RunState::isRunStarted());
  EXPECT_EQ(RunState::mode(), GameMode::Mirrex);
  EXPECT_TRUE(PlayerInput::IsHeld(car));
  EXPECT_EQ(Service::current.get(), &standIn);

  // The race goes: everything is as a fresh scene finds it.
  SceneManager::UnloadScene(race);
  EXPECT_EQ(TrackManager::instance, nullptr);
  EXPECT_EQ(TrackManager::playerTransform, nullptr);
  EXPECT_EQ(RunState::state(), GameState::MainMenu);
  EXPECT_EQ(RunState::mode(), GameMode::Ovalon);
  EXPECT_EQ(RunState::phase(), RunPhase::None);
  EXPECT_TRUE(PlayerInput::activeSelectables().empty());
  EXPECT_EQ(Service::current.get(), nullptr);
}

// A manager belongs to the scene it registered from: moved out of it, it is no longer the instance once that
// scene goes (it registers again where it lives now).
TEST_F(SceneScoped, AManagerMovedOutOfItsSceneIsNoLongerTheInstanceWhenThatSceneGoes) {
  Scene* race = SceneManager::CreateScene("race");
  auto* track = race->CreateGameObject("Track")->AddComponent<TrackManager>();
  track->SetInstance();
  DontDestroyOnLoad(track->gameObject());
  SceneManager::UnloadScene(race);
  EXPECT_EQ(TrackManager::instance, nullptr);
  track->SetInstance();
  EXPECT_EQ(TrackManager::instance, track);
  Engine::Reset();
  EXPECT_EQ(TrackManager::instance, nullptr);
}

}  // namespace
}  // namespace ovalon
