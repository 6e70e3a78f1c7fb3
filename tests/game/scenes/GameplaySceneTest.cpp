// The gameplay scene as it loads: its managers started in the menu with their tuning, the oval's colliders
// where the track's geometry says they are, the menu's controls, the counted-down run start, the wreck and
// the way back to the menu, the car body styles, and what goes with the scene when it is unloaded.
#include <set>

#include "SceneFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/ObjectiveSource.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/PowerupReceiver.h"
#include "game/cars/RacerController.h"
#include "game/cars/RacerSpawner.h"
#include "game/core/PlayerInput.h"
#include "game/customization/CarBody.h"
#include "game/menus/UITransition.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/GraphicsManager.h"
#include "game/presentation/MenuSounds.h"
#include "game/presentation/MusicPlayer.h"
#include "game/presentation/SoundManager.h"
#include "game/scenes/CarFactory.h"
#include "game/scenes/CountdownText.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/SceneTuning.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/GroundDecals.h"
#include "game/spawning/PowerupManager.h"
#include "game/sponsors/Sponsors.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

class GameplaySceneTest : public SceneFixture {
 protected:
  static GameObject* Object(const char* name) {
    GameObject* go = GameObject::Find(name);
    EXPECT_TRUE(go) << name;
    return go;
  }
  static bool Active(const char* name) { return GameObject::Find(name) != nullptr; }
  static Button* ButtonNamed(const char* name) {
    GameObject* go = Object(name);
    return go ? go->GetComponent<Button>() : nullptr;
  }
  // A finger pressed and lifted on a control, as a player taps it, once the screen has arrived (the canvas
  // does not listen while a panel moves).
  void Tap(const char* name) {
    GameObject* go = Object(name);
    ASSERT_TRUE(go);
    const GraphicRaycaster* canvas = GameObject::Find("Canvas")->GetComponent<GraphicRaycaster>();
    for (int i = 0; i < 60 && canvas->isInputHeld(); ++i) Engine::Frame(kDt);
    ASSERT_FALSE(canvas->isInputHeld());
    Rect r = go->GetComponent<RectTransform>()->worldRect();
    Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    Touch(true, centre);
    Engine::Frame(kDt);
    EXPECT_TRUE(PlayerInput::IsOverUI(centre));
    EXPECT_FALSE(PlayerInput::IsSteering()) << "a finger on a control does not steer";
    Touch(false, centre);
    Engine::Frame(kDt);
  }
  static CountdownText* Countdown() { return FindObjectOfType<CountdownText>(true); }
  static std::string Shown() { return std::string(Countdown()->shown()); }
};

TEST_F(GameplaySceneTest, StartsInTheMenuWithEveryManagerTunedFromTheAssets) {
  LoadScene();
  EXPECT_TRUE(GM::instance && TrackManager::instance && PlayerController::instance && PlayerHealth::instance &&
              GraphicsManager::instance && SoundManager::instance && MenuSounds::instance && MusicPlayer::instance);
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_FALSE(GM::playerActive()) << "the player's car is hidden in the menu";
  // One rig, the menu's overview, is on; its camera is the one every rule asks for.
  EXPECT_TRUE(Active("MenuCamera"));
  for (const char* rig : {"GameplayCamera", "CarChooserCamera", "CustomizationCamera"})
    EXPECT_FALSE(Active(rig)) << rig;
  ASSERT_TRUE(Camera::main());
  EXPECT_EQ(Camera::main()->transform()->parent()->gameObject()->name, "MenuCamera");
  EXPECT_EQ(CameraManager::CurrentCamera(), Camera::main());
  EXPECT_TRUE(Active("StandardTrack"));
  EXPECT_FALSE(Active("DirtTrack"));
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_FALSE(Active("RunUI"));
  EXPECT_FALSE(Active("Countdown"));

  const GameTuning tuning = GameTuning::Load();
  const TrackTuning track = TrackTuning::Load();
  // The modes' records are the tuning asset's.
  const nlohmann::json& modes = Resources::Load("tuning")["modes"];
  EXPECT_EQ(GameModes::Get(GameMode::Ovalon).maxSpeed, modes["Ovalon"]["maxSpeed"].get<float>());
  EXPECT_EQ(GameModes::Get(GameMode::Dustara).baseGrip, modes["Dustara"]["baseGrip"].get<float>());
  EXPECT_EQ(GameModes::Get(GameMode::Mirrex).startTheta, modes["Mirrex"]["startTheta"].get<float>());
  EXPECT_EQ(GameModes::Get(GameMode::Mirrex).highScoreKey, "HIGH_SCORE_MIRREX");
  EXPECT_TRUE(GameModes::Get(GameMode::Dustara).dirt && GameModes::Get(GameMode::Mirrex).rightTurn);
  // The cars' rigid bodies carry their tuning.
  ASSERT_TRUE(PlayerController::instance && PlayerController::instance->m_rigidbody);
  EXPECT_EQ(PlayerController::instance->m_rigidbody->angularDrag(), tuning.playerCar.angularDrag);
  EXPECT_EQ(TrackManager::instance->maxZRadius, track.maxZRadius);
  EXPECT_EQ(TrackManager::instance->pitLaneXRadius, track.pitLaneXRadius);
  EXPECT_GE(SoundManager::instance->CrashSounds.size(), 2u);
  EXPECT_FALSE(MusicPlayer::instance->songs.empty());
}

TEST_F(GameplaySceneTest, TheModeButtonsSwitchTheSceneryAndTheRoadStaysUnderTheCars) {
  LoadScene();
  struct Case {
    const char* button;
    GM::GameMode mode;
    const char* scenery;
  } cases[] = {{"Dustara", GM::GameMode::Dustara, "DirtTrack"},
               {"Mirrex", GM::GameMode::Mirrex, "StandardTrack"},
               {"Ovalon", GM::GameMode::Ovalon, "StandardTrack"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Tap(c.button);
    EXPECT_EQ(RunState::mode(), c.mode);
    EXPECT_EQ(Active("DirtTrack"), c.mode == GM::GameMode::Dustara);
    EXPECT_EQ(Active("StandardTrack"), c.mode != GM::GameMode::Dustara);
    EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
    // Every lane and the pit lane, all the way round: the probe the cars use stands on this scenery's road.
    const TrackManager* track = TrackManager::instance;
    for (int i = 0; i < 16; ++i) {
      const float theta = 2 * Mathf::PI * static_cast<float>(i) / 16;
      Ellipse lanes[] = {track->GetEllipse(0.0f), track->GetEllipse(0.5f), track->GetEllipse(1.0f),
                         {track->pitLaneXRadius, track->pitLaneZRadius}};
      for (const Ellipse& lane : lanes) {
        RaycastHit hit;
        ASSERT_TRUE(TrackManager::GetHit(theta, lane.xRadius, lane.zRadius, hit)) << theta;
        EXPECT_EQ(hit.collider->gameObject()->name, "RoadCollision");
        EXPECT_EQ(hit.collider->transform()->parent()->gameObject()->name, c.scenery);
        EXPECT_EQ(hit.collider->gameObject()->layer, SceneLayers::Ground);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        EXPECT_GT(hit.normal.y, 0.99f);
      }
    }
  }
}

TEST_F(GameplaySceneTest, WallsStandJustOutsideTheOuterEdgeAndInsideThePitLane) {
  LoadScene();
  const TrackTuning t = TrackTuning::Load();
  const TrackManager* track = TrackManager::instance;
  for (int i = 0; i < 24; ++i) {
    const float theta = 2 * Mathf::PI * static_cast<float>(i) / 24;
    const Vector3 outward = Vector3{std::cos(theta) / t.maxXRadius, 0, std::sin(theta) / t.maxZRadius}.normalized();
    // Out from the outer edge, at bumper height: the outer wall, the apron's width away.
    RaycastHit hit;
    Vector3 edge = TrackManager::Evaluate(theta, t.maxXRadius, t.maxZRadius) + Vector3{0, 0.6f, 0};
    ASSERT_TRUE(Physics::Raycast(edge, outward, hit, 20.0f)) << theta;
    EXPECT_EQ(hit.collider->gameObject()->name, "WallCollision");
    EXPECT_GT(hit.distance, 0.9f * t.outerApron);
    EXPECT_LT(hit.distance, t.outerApron + 0.1f);
    // In from the inner edge: nothing across the apron and the pit lane, then the infield wall.
    Vector3 inner = TrackManager::Evaluate(theta, t.minXRadius, t.minZRadius) + Vector3{0, 0.6f, 0};
    ASSERT_TRUE(Physics::Raycast(inner, -outward, hit, 40.0f)) << theta;
    EXPECT_EQ(hit.collider->gameObject()->name, "InfieldWall");
    // (Insets are along the axes, so across the track, along the normal, they are a little shorter.)
    EXPECT_GT(hit.distance, 0.9f * t.infieldInset);
    EXPECT_LT(hit.distance, t.infieldInset + 0.1f);
    // Higher than a car: the catch fence is part of the wall.
    ASSERT_TRUE(Physics::Raycast(edge + Vector3{0, t.wallHeight + 1.0f, 0}, outward, hit, 20.0f));
    EXPECT_EQ(hit.collider->gameObject()->name, "WallCollision");
    EXPECT_EQ(hit.collider->gameObject()->layer, SceneLayers::Wall);
  }
  // The pit stalls: the pit lane's children, between the pit lane and the infield wall, on the road.
  ASSERT_TRUE(track->pitLaneParent);
  EXPECT_EQ(track->pitStalls.size(), static_cast<size_t>(t.stalls.count));
  EXPECT_EQ(track->pitLaneParent->childCount(), t.stalls.count);
  for (Transform* stall : track->pitStalls) {
    EXPECT_EQ(stall->parent(), track->pitLaneParent);
    const Vector3 p = stall->position();
    const float inner = std::hypot(p.x / t.minXRadius, p.z / t.minZRadius);
    const float infield = std::hypot(p.x / t.infieldXRadius(), p.z / t.infieldZRadius());
    EXPECT_LT(inner, 1.0f);
    EXPECT_GT(infield, 1.0f);
    RaycastHit ground;
    ASSERT_TRUE(Physics::Raycast(p + Vector3{0, 2, 0}, Vector3::down(), ground, 3, SceneLayers::groundMask()));
    EXPECT_EQ(ground.collider->gameObject()->name, "RoadCollision");
  }
  // The booth stands in the infield with a floor under the car.
  ASSERT_TRUE(track->customizationBooth);
  RaycastHit floor;
  ASSERT_TRUE(Physics::Raycast(track->customizationBooth->position() + Vector3{0, 1, 0}, Vector3::down(), floor, 2));
  EXPECT_EQ(floor.collider->gameObject()->layer, SceneLayers::Infield);
  EXPECT_LT(std::hypot(track->customizationBooth->position().x / t.infieldXRadius(),
                       track->customizationBooth->position().z / t.infieldZRadius()),
            1.0f);
  // The start/finish line lies across the track at its angle.
  GameObject* line = Object("StartLine");
  ASSERT_TRUE(line);
  const Vector3 centre = line->GetComponent<MeshFilter>()->mesh()->bounds().center;
  EXPECT_NEAR(track->GetTheta(centre), t.startLineAngle, 0.01f);
  EXPECT_NEAR(track->GetWidth(centre), 0.5f, 0.05f);
}

TEST_F(GameplaySceneTest, TheRaceButtonCountsARunDownAndHandsTheCarOverAtGo) {
  LoadScene();
  Tap("Race");
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
  EXPECT_TRUE(GM::playerActive());
  EXPECT_TRUE(Active("GameplayCamera"));
  EXPECT_FALSE(Active("MenuCamera"));
  EXPECT_FALSE(Active("MainMenu"));
  EXPECT_EQ(Shown(), "");
  // The click lands a frame after the finger went down; the labels follow one second apart.
  const char* labels[] = {"3", "2", "1", "Go!"};
  Frames(0.85);
  EXPECT_EQ(Shown(), "");
  for (const char* label : labels) {
    Frames(0.25);
    EXPECT_EQ(Shown(), label);
    EXPECT_EQ(GM::isRunStarted(), std::string(label) == "Go!");
    Frames(0.75);
  }
  EXPECT_TRUE(Active("RunUI"));
  EXPECT_TRUE(PlayerController::instance->enabled());
  EXPECT_FALSE(GM::instance->m_playerCarAI->enabled());
  Frames(1.0);
  EXPECT_EQ(Shown(), "") << "\"Go!\" fades away by itself";
}

TEST_F(GameplaySceneTest, AWreckedCarBurnsUnderTheRunEndedScreenUntilThePlayerLeavesForTheMenu) {
  LoadScene();
  StartRunAndCountDown();
  PlayerHealth::instance->Wreck();
  Frames(0.1);
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  CarPhysics* physics = car()->gameObject()->GetComponent<CarPhysics>();
  EXPECT_TRUE(GraphicsManager::instance->IsActive(GraphicsManager::Group::Smoke, physics->Smoke));
  EXPECT_TRUE(GraphicsManager::instance->IsActive(GraphicsManager::Group::Fire, physics->Fire));
  // The run-ended screen comes once the overlay has left, and stays: nothing goes back to the menu by itself.
  Frames(UITransition::defaultTransitionTime + 0.1);
  EXPECT_TRUE(Active("RunEnded"));
  EXPECT_FALSE(Active("RunUI"));
  Frames(5.0);
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  Tap("Menu");
  Frames(UITransition::defaultTransitionTime + 0.1);  // the run-ended screen leaves first
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_TRUE(Active("MainMenu"));
  EXPECT_FALSE(Active("RunEnded"));
  EXPECT_TRUE(Active("MenuCamera"));
  EXPECT_FALSE(GM::playerActive());
  EXPECT_EQ(GraphicsManager::instance->ActiveCount(GraphicsManager::Group::Fire), 0);
  // And the next run starts from the menu as the first did.
  Tap("Race");
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
}

TEST_F(GameplaySceneTest, EveryBodyStyleIsACompleteCarOfItsOwnShape) {
  LoadScene();
  const BodyCatalog catalog = BodyCatalog::Load();
  ASSERT_GE(catalog.bodies.size(), 3u);
  const CarBodyTemplates* templates = FindObjectOfType<CarBodyTemplates>();
  ASSERT_TRUE(templates);
  GM::instance->EnterPitLane();  // the car stands still in a stall, as in the garage
  CarPhysics* physics = car()->gameObject()->GetComponent<CarPhysics>();
  std::set<std::tuple<float, float, float>> shapes;
  for (const BodyStyle& style : catalog.bodies) {
    SCOPED_TRACE(style.name);
    const Template& build = templates->Get(style.name);
    ASSERT_TRUE(build);
    CarBody* body = physics->ReplaceBody(build, true);
    ASSERT_TRUE(body);
    Engine::Frame(kDt);
    const BoxCollider* box = body->GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size().x, style.boxSize().x);
    EXPECT_FLOAT_EQ(physics->carWidth, style.boxSize().x / 2);
    ASSERT_TRUE(body->meshCollider);
    EXPECT_GT(body->meshCollider->vertices().size(), 8u);
    ASSERT_EQ(body->wheelCount(), 4);
    int front = 0;
    for (int i = 0; i < 4; ++i) front += body->GetIsFrontWheel(i);
    EXPECT_EQ(front, 2);
    EXPECT_EQ(body->frontWheelParents.size(), 2u);
    EXPECT_NE(body->EngineSound.clip, nullptr);
    const Bounds b = body->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 1e-4f) << "from the ground up";
    const float centreY = car()->gameObject()->GetComponent<Rigidbody>()->centerOfMass().y;
    EXPECT_GT(centreY, 0.1f * b.size().y);
    EXPECT_LT(centreY, 0.5f * b.size().y);
    shapes.insert({b.size().x, b.size().y, b.size().z});
  }
  EXPECT_EQ(shapes.size(), catalog.bodies.size()) << "each style has a shape of its own";
}

TEST_F(GameplaySceneTest, SteadyFramesOfTheMenuAndOfARunAllocateNothing) {
  LoadScene(true);
  Frames(20);  // the menu's racers have come round and gone back to the pool
  {
    AllocationCounter::Scope scope;
    Frames(1);
    EXPECT_EQ(scope.count(), 0) << "menu";
  }
  // A run with the road to itself (a first crash grows the physics' contact lists once), driven clear of the
  // walls through the engine's input.
  ObstacleSpawner::challengeRules = &kEmptyRoad;
  StartRunAndCountDown();
  auto drive = [this](double seconds) {
    for (int i = 0; i < seconds / kDt; ++i) {
      Touch(WidthAhead(0.75f) > 0.5f);
      Engine::Frame(kDt);
    }
  };
  drive(30);  // every digit has been on the clock and the score once (the font caches its glyphs)
  {
    AllocationCounter::Scope scope;
    drive(1);
    EXPECT_EQ(scope.count(), 0) << "run";
  }
}

// A run in Mirrex under a multiplier, oil on the road, a control held: unloading the scene takes all of it
// along, and the next gameplay scene starts in the menu as the first one did.
TEST_F(GameplaySceneTest, UnloadingTheSceneResetsItsManagersAndTheRunItWasPlaying) {
  LoadScene(true);
  GM::instance->SetGameMode(GM::GameMode::Mirrex);
  StartRunAndCountDown();
  ScoreManager::SetMultiplier(4);
  ASSERT_TRUE(GroundDecals::instance->SpawnDecal(car()->position(), DecalTypes::Oil));
  PlayerInput::Hold(car()->gameObject());
  PlayerInput::FindGraphicRaycaster();
  ASSERT_TRUE(RunState::isRunStarted() && RunState::mode() == GM::GameMode::Mirrex);
  ASSERT_TRUE(car() && RacerSpawner::current && PowerupReceiver::current && ObjectiveSource::current);
  ASSERT_TRUE(PlayerInput::graphicRaycaster() && PlayerInput::IsHeld(car()->gameObject()));
  ASSERT_EQ(ScoreManager::Multiplier(), 4);

  SceneManager::UnloadScene(SceneManager::GetActiveScene());
  ASSERT_EQ(SceneManager::sceneCount(), 0);
  EXPECT_FALSE(GM::instance || TrackManager::instance || PlayerController::instance || PlayerHealth::instance ||
               ScoreManager::instance || GroundDecals::instance || ObstacleSpawner::instance ||
               PowerupManager::instance || Sponsors::instance || GraphicsManager::instance || SoundManager::instance);
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_EQ(RunState::mode(), GM::GameMode::Ovalon);
  EXPECT_EQ(RunState::phase(), RunPhase::None);
  EXPECT_EQ(car(), nullptr);
  EXPECT_FALSE(RacerSpawner::current || PowerupReceiver::current || ObjectiveSource::current);
  EXPECT_EQ(PlayerInput::graphicRaycaster(), nullptr);
  EXPECT_TRUE(PlayerInput::activeSelectables().empty());
  EXPECT_EQ(ScoreManager::Multiplier(), 1);

  LoadScene(true);
  ASSERT_TRUE(GM::instance && ScoreManager::instance);
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_EQ(ScoreManager::Multiplier(), 1);
  EXPECT_TRUE(GroundDecals::instance->UsedDecals().empty());
}

}  // namespace
}  // namespace ovalon::test
