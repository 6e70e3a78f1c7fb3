// The game flow in a small scene: start-up order, the run's counted-down start in each mode, the payout at
// the end, the resume, the pit lane, the booth and the demonstration drive.
#include <cmath>

#include "GameFlowScene.h"
#include "engine/core/Log.h"
#include "game/core/EnhancedTime.h"
#include "game/core/OvalVisualizer.h"
#include "game/core/QuickPause.h"
#include "game/data/Statistics.h"
#include "support/ModeTuning.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;
constexpr float kPi = Mathf::PI;

// The shorter way round between two angles in radians. Whole turns are dropped first, then the
// smaller of the two arcs is taken: 0.1 and 2 pi - 0.1 differ by about 6.08 directly, but the gap
// is 0.2.
float AngleGap(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 2 * kPi);
  return std::fmin(d, 2 * kPi - d);
}

// A manager that notes, when it initialises, which others are registered and which initialised before it.
class ProbeManager : public Singleton<ProbeManager> {
 public:
  // Takes a snapshot at the moment the start-up component initialises this probe; the test reads
  // the flags after the first frame, when the order can no longer be observed directly.
  void Initialize() override {
    sawAllInstances = GM::instance && TrackManager::instance && GraphicsManager::instance &&
                      PlayerController::instance && PlayerHealth::instance;
    // The menu camera serves as the marker for the game flow's initialisation: AddExtras switches
    // it off and the flow switches it on when it enters the menu. RunUI is already assigned in
    // Build, so the camera decides the result.
    flowInitializedBefore = GM::instance && GM::instance->RunUI && menuCameraAlreadyShown();
    // A filled fire pool shows that the effects manager has initialised before the probe.
    effectsPooled = GraphicsManager::instance && GraphicsManager::instance->PooledCount(GraphicsManager::Group::Fire) > 0;
  }
  bool menuCameraAlreadyShown() const { return menuCamera && menuCamera->activeSelf(); }
  GameObject* menuCamera = nullptr;
  bool sawAllInstances = false;
  // Starts as true, the failing value, so the test cannot pass if Initialize is never called.
  bool flowInitializedBefore = true;
  bool effectsPooled = false;
};

class StartUp : public GameFlowScene {
 public:
  // Runs after Build and before the first frame, so the probe is in the scene when start-up
  // collects the managers. The camera must be off by then, or flowInitializedBefore would be true
  // from the start.
  void AddExtras() override {
    menuCamera->SetActive(false);
    probe = Object("probe")->AddComponent<ProbeManager>();
    probe->menuCamera = menuCamera;
  }
  ProbeManager* probe = nullptr;
};

TEST_F(StartUp, EveryManagerIsRegisteredBeforeAnyInitialisesWithPoolsFirstAndTheGameFlowLast) {
  EXPECT_TRUE(startup->started());
  EXPECT_TRUE(probe->sawAllInstances);
  EXPECT_TRUE(probe->effectsPooled);
  EXPECT_FALSE(probe->flowInitializedBefore);

  const auto& managers = startup->managers();
  ASSERT_FALSE(managers.empty());
  EXPECT_EQ(managers.front(), effects);  // built after the game flow in the scene, initialised first
  EXPECT_EQ(managers.back(), flow);
  EXPECT_NE(std::find(managers.begin(), managers.end(), track), managers.end());
  EXPECT_NE(std::find(managers.begin(), managers.end(), health), managers.end());

  // The game flow starts in the menu: Ovalon, menu camera only, the player's car put away.
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_EQ(RunState::mode(), GM::GameMode::Ovalon);
  EXPECT_EQ(ActiveCameras(), "0010");
  EXPECT_FALSE(GM::playerActive());
  EXPECT_FALSE(physics->isWrecked);
  EXPECT_FLOAT_EQ(physics->speed, player->minSpeed());

  // A second start-up changes nothing.
  startup->StartUp();
  EXPECT_EQ(startup->managers().back(), flow);
}

// Event 0 sends the pause, event 1 the return and event 2 the quit. Setting a new value each time
// makes the store dirty again, so each event has to do its own write.
TEST_F(StartUp, TheStoreIsWrittenWhenTheAppGoesAwayComesBackAndQuits) {
  for (int event = 0; event < 3; ++event) {
    GameData::SetInt("probe", event);
    ASSERT_TRUE(GameData::isDirty());
    if (event == 2) Engine::SendApplicationQuit();
    else Engine::SendApplicationPause(event == 0);
    EXPECT_FALSE(GameData::isDirty()) << event;
  }
  // The value 2 was set just before the quit, so reading it after the restart shows that the last
  // write was kept, not only the earlier two.
  Restart();
  EXPECT_EQ(GameData::GetInt("probe"), 2);
}

using RunFlow = GameFlowScene;

TEST_F(RunFlow, CountdownShowsEachTextASecondApartWhileTheAIHoldsTheCarThenHandsOver) {
  input.touch = true;  // a finger down all along: it must not steer before "Go!"
  flow->StartNewRun();
  EXPECT_TRUE(GM::isPlaying());
  EXPECT_FALSE(GM::isRunStarted());
  EXPECT_EQ(events.Texts("state"), (std::vector<std::string>{"state:MainMenu,Playing"}));
  EXPECT_EQ(ActiveCameras(), "1000");
  EXPECT_TRUE(GM::playerActive());
  EXPECT_TRUE(ai->enabled());
  EXPECT_FALSE(player->enabled());
  EXPECT_TRUE(health->invincible);
  EXPECT_FALSE(label.visible);
  EXPECT_FALSE(runUI->activeSelf());

  Seconds(0.9);
  EXPECT_TRUE(label.shown.empty());
  // Six rounds of half a second follow the first 0.9 s, so the loop ends at 3.9 s, just before
  // "Go!" is due at 4 s. The variable t only labels failures; the checks run 0.4 s later than it
  // says.
  for (double t = 1.0; t < 3.9; t += 0.5) {
    Seconds(0.5);
    SCOPED_TRACE(t);
    // Width 0.5 is the middle lane. Staying there with a finger held down shows that the touch has
    // no effect while the AI drives.
    EXPECT_NEAR(track->GetWidth(car->transform()->position()), 0.5f, 0.05f);
    EXPECT_NEAR(Speed(), player->minSpeed(), 1.5f);
    EXPECT_FALSE(GM::isRunStarted());
  }
  EXPECT_EQ(label.shown, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(flow->countdownText(), "1");
  Seconds(0.3);  // 4.1 s
  EXPECT_EQ(label.shown, (std::vector<std::string>{"3", "2", "1", "Go!"}));
  EXPECT_EQ(events.Texts("countdown"),
            (std::vector<std::string>{"countdown:3", "countdown:2", "countdown:1", "countdown:Go!"}));
  ASSERT_NE(events.Find("countdown:3"), nullptr);
  // Times are counted from the first recorded event. The 0.03 s tolerance allows a text to come
  // one 0.02 s frame late.
  EXPECT_NEAR(events.Find("countdown:3")->t - events.entries.front().t, 1.0, 0.03);
  EXPECT_NEAR(events.Find("countdown:Go!")->t - events.entries.front().t, 4.0, 0.03);

  EXPECT_TRUE(GM::isRunStarted());
  EXPECT_TRUE(runUI->activeSelf());
  EXPECT_TRUE(player->enabled());
  EXPECT_FALSE(ai->enabled());
  EXPECT_FALSE(health->invincible);
  EXPECT_FALSE(health->metal());

  // From "Go!" the held finger turns the car into the infield.
  Seconds(1.5);
  EXPECT_LT(track->GetWidth(car->transform()->position()), 0.4f);
}

TEST_F(RunFlow, EachModeStartsAtItsAngleInItsDirectionAtItsMinimumSpeed) {
  // Gives each mode its own minimum speed and leaves its maximum as it was. The numbers must match
  // the speed column of the cases below.
  ModeTuning modes;
  modes.Speeds(GameMode::Ovalon, 20, GameModes::Get(GameMode::Ovalon).maxSpeed);
  modes.Speeds(GameMode::Dustara, 14, GameModes::Get(GameMode::Dustara).maxSpeed);
  modes.Speeds(GameMode::Mirrex, 24, GameModes::Get(GameMode::Mirrex).maxSpeed);
  struct Case { GM::GameMode mode; float theta; bool reversed; float speed; };
  for (Case c : {Case{GM::GameMode::Ovalon, 1.75f * kPi, false, 20}, Case{GM::GameMode::Dustara, 1.75f * kPi, false, 14},
                 Case{GM::GameMode::Mirrex, 0.25f * kPi, true, 24}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // No StopRun comes between the cases, so from the second one on the mode changes two seconds
    // into the previous countdown.
    flow->SetGameMode(c.mode);
    flow->StartNewRun();
    Vector3 p = car->transform()->position();
    EXPECT_LT(AngleGap(track->GetTheta(p), c.theta), 0.01f);
    EXPECT_NEAR(track->GetWidth(p), 0.5f, 0.01f);
    EXPECT_EQ(ai->reversed, c.reversed);
    // Facing the driving direction: growing theta for left turns, falling theta clockwise.
    Vector3 ccw{-std::sin(c.theta), 0, std::cos(c.theta)};
    // The vector ccw is the tangent of a circle for growing theta; at 1.75 pi it is about (0.71,
    // 0, 0.71). Mirrex drives the other way, so its sign is flipped. The track is an oval and its
    // direction differs from the circle's, hence the limit of 0.8, which allows about 37 degrees.
    EXPECT_GT(Vector3::Dot(car->transform()->forward(), ccw) * (c.reversed ? -1.0f : 1.0f), 0.8f);
    // Two seconds is still inside the countdown, so the speed and lane measured here are those of
    // the AI driver.
    Seconds(2);
    EXPECT_NEAR(Speed(), c.speed, 1.5f);
    // Near the middle lane (cars slide more on dirt).
    EXPECT_NEAR(track->GetWidth(car->transform()->position()), 0.5f, 0.12f);
  }
}

TEST_F(RunFlow, GoingBackToTheMenuDuringTheCountdownCancelsIt) {
  flow->StartNewRun();
  // At 2.1 s the "3" and "2" have been shown and "1" is still to come.
  Seconds(2.1);
  flow->StartMenuAnimations();
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_FALSE(label.visible);
  EXPECT_FALSE(GM::playerActive());
  EXPECT_EQ(ActiveCameras(), "0010");
  // This passes the 4 s mark at which "Go!" would have come, so a countdown still running would
  // add texts or enable the player.
  Seconds(3);
  EXPECT_EQ(label.shown, (std::vector<std::string>{"3", "2"}));
  EXPECT_FALSE(player->enabled());
  EXPECT_EQ(events.Texts("state"), (std::vector<std::string>{"state:MainMenu,Playing", "state:Playing,MainMenu"}));
}

TEST_F(RunFlow, StopRunPaysOutOnlyARunUnderWay) {
  GameData::SetCash(300);
  {
    LogCapture log;
    flow->StopRun();  // in the menu
    EXPECT_FALSE(log.Contains("Cash before"));
  }
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_EQ(Statistics::RacesComplete.get(), 0);
  EXPECT_TRUE(events.Texts("payout").empty());

  flow->StartNewRun();
  // The countdown takes 4 s, so the run has been under way for about one second when it is
  // stopped.
  Seconds(5);
  LogCapture log;
  flow->StopRun();
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  EXPECT_TRUE(GM::isRunning());
  // Nothing was earned, so the cash of 300 stands both before and after the payout.
  EXPECT_EQ(events.Texts("payout"), (std::vector<std::string>{"payout:0,0,300,300"}));
  EXPECT_EQ(events.Texts("state").back(), "state:Playing,Ended");
  EXPECT_TRUE(log.Contains("Cash before: $300"));
  EXPECT_TRUE(log.Contains("Cash after: $300"));
  EXPECT_TRUE(log.Contains("High score before: 0"));
  EXPECT_TRUE(log.Contains("High score after: 0"));
  EXPECT_FALSE(badge->activeSelf());  // a score equal to the high score is no new high score
  EXPECT_EQ(Statistics::RacesComplete.get(), 1);
  EXPECT_FALSE(GameData::isDirty());  // written
  EXPECT_EQ(flow->temporaryEarnings(), 0);

  // A second wreck of the ended run pays nothing and counts nothing.
  flow->StopRun();
  EXPECT_EQ(Statistics::RacesComplete.get(), 1);
  EXPECT_EQ(events.Texts("payout").size(), 1u);
  EXPECT_EQ(GameData::GetCash(), 300);
}

TEST_F(RunFlow, ResumeCountsDownInRealTimeWithTheGameFrozenAndContinuesTheRun) {
  flow->StartNewRun();
  Seconds(6);
  flow->StopRun();
  ASSERT_EQ(Statistics::RacesComplete.get(), 1);
  // Drops the texts of the first countdown, so the comparisons below see only those of the resume.
  label.shown.clear();

  flow->ResumeRun();
  // StopRun counted the race and resuming takes it back. The final StopRun counts it again, so a
  // resumed run adds one race in all, not two.
  EXPECT_EQ(Statistics::RacesComplete.get(), 0);
  // With the time scale at 0 the scaled clock stands still, so this countdown has to advance on
  // unscaled time.
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  EXPECT_FALSE(runUI->activeSelf());
  EXPECT_EQ(events.Texts("resume").size(), 1u);
  EXPECT_NEAR(track->GetWidth(car->transform()->position()), 0.5f, 0.01f);  // back on the middle lane
  Vector3 parked = car->transform()->position();

  Seconds(2.1);
  EXPECT_EQ(label.shown, (std::vector<std::string>{"3", "2"}));
  EXPECT_LT(Vector3::Distance(car->transform()->position(), parked), 1e-3f);  // nothing moves
  // The player controller may already be enabled here, as long as the state is not yet Playing.
  EXPECT_FALSE(player->enabled() && GM::isPlaying());
  // Brings the total to 4.1 s, just past "Go!", where the state, the time scale and the controls
  // all change over.
  Seconds(2);
  EXPECT_EQ(label.shown, (std::vector<std::string>{"3", "2", "1", "Go!"}));
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(player->enabled());
  EXPECT_FALSE(ai->enabled());
  EXPECT_TRUE(runUI->activeSelf());
  EXPECT_FALSE(health->invincible);
  EXPECT_EQ(events.Texts("state").back(), "state:Ended,Playing");

  Seconds(1);
  flow->StopRun();
  EXPECT_EQ(Statistics::RacesComplete.get(), 1);
}

using Garage = GameFlowScene;

TEST_F(Garage, PitLaneParksTheCarInAStallAndKeepsItThere) {
  flow->EnterPitLane();
  EXPECT_EQ(RunState::state(), GM::GameState::PitLane);
  EXPECT_EQ(ActiveCameras(), "0100");
  EXPECT_TRUE(GM::playerActive());
  EXPECT_FALSE(ai->enabled());
  EXPECT_FALSE(player->enabled());
  EXPECT_TRUE(health->invincible);
  EXPECT_TRUE(physics->isWrecked);
  // The offset is in the stall's own axes. With the stall at (140, 0, 0) and a yaw of 30 degrees,
  // (0, 0.2, 1.5) becomes about (140.75, 0.2, 1.3).
  Vector3 expected = stall->transform()->TransformPoint(body->pitOffset);
  EXPECT_LT(Vector3::Distance(car->transform()->position(), expected), 1e-4f);
  EXPECT_LT(Quaternion::Angle(car->transform()->rotation(), stall->transform()->rotation()), 0.01f);
  EXPECT_LT(Speed(), 1e-4f);
  Seconds(1);
  // The ground's top is at y = 0 and the car is set down at 0.2, so the tolerance of 0.3 leaves
  // room for it to drop and settle.
  EXPECT_LT(Vector3::Distance(car->transform()->position(), expected), 0.3f);
  EXPECT_LT(Speed(), 0.5f);
}

TEST_F(Garage, BoothAndDemonstrationDrive) {
  flow->EnterCustomizationBooth();
  EXPECT_EQ(RunState::state(), GM::GameState::PitLane);
  EXPECT_EQ(ActiveCameras(), "0001");
  EXPECT_LT(Vector3::Distance(car->transform()->position(), track->customizationBooth->position()), 1e-4f);
  EXPECT_TRUE(physics->isWrecked);

  // Called straight from the booth, so the drive has to undo the parked state: isWrecked is
  // cleared and the AI enabled, while the game state stays PitLane.
  flow->TrackDriveMode();
  EXPECT_EQ(RunState::state(), GM::GameState::PitLane);
  EXPECT_EQ(ActiveCameras(), "0100");
  EXPECT_TRUE(ai->enabled());
  EXPECT_FALSE(player->enabled());
  EXPECT_FALSE(physics->isWrecked);
  EXPECT_TRUE(health->invincible);
  // The mode is still Ovalon, so the drive begins at the same angle as an Ovalon run.
  EXPECT_LT(AngleGap(track->GetTheta(car->transform()->position()), 1.75f * kPi), 0.01f);
  Seconds(2);
  EXPECT_NEAR(Speed(), player->minSpeed(), 1.5f);
  EXPECT_NEAR(track->GetWidth(car->transform()->position()), 0.5f, 0.05f);
  // The car is moving, but the state is PitLane, so it does not count as a run.
  EXPECT_FALSE(GM::isRunning());
}

TEST_F(Garage, ModeChangeSwapsTheScenery) {
  GameObject* paved = Object("paved");
  GameObject* dirt = Object("dirt");
  // Build leaves both scenery fields unset, so this test supplies its own objects for the mode
  // change to switch.
  flow->StandardTrack = paved;
  flow->dirtTrack = dirt;
  flow->SetGameMode(GM::GameMode::Dustara);
  EXPECT_TRUE(GM::isDirtTrack());
  EXPECT_FALSE(paved->activeSelf());
  EXPECT_TRUE(dirt->activeSelf());
  EXPECT_EQ(ActiveCameras(), "0010");
  flow->SetGameMode(GM::GameMode::Mirrex);
  EXPECT_TRUE(paved->activeSelf());
  EXPECT_FALSE(dirt->activeSelf());
  EXPECT_TRUE(GM::isRightTurn());
  // isRightTurn follows from the mode alone, while this one also needs a run. After StartNewRun
  // the playing variant is already true, although the countdown has not finished.
  EXPECT_FALSE(GM::isRightTurnRunning());
  flow->StartNewRun();
  EXPECT_TRUE(GM::isRightTurnPlaying());
  EXPECT_FLOAT_EQ(flow->PlayerStartTheta(), GameModes::Get(GameMode::Mirrex).startTheta);
}

using Clock = GameFlowScene;

TEST_F(Clock, PTogglesTheTimeScaleAndUnscaledTimeKeepsRunning) {
  Object("pause")->AddComponent<QuickPause>();
  // Lets the new component start before the key is pressed.
  Frames(1);
  input.pressed.push_back(Key::P);
  Frames(1);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  float before = EnhancedTime::unscaledTime();
  Frames(3);
  // Three frames of 0.02 s must add 0.06 s although the time scale is 0.
  EXPECT_NEAR(EnhancedTime::unscaledTime() - before, 3 * kStep, 1e-4);
  // The argument is an upper limit: a 0.02 s frame passes unchanged under a limit of 1 and is cut
  // to 0.005 by the smaller one.
  EXPECT_NEAR(EnhancedTime::clampedUnscaledDeltaTime(1.0f), kStep, 1e-6);
  EXPECT_FLOAT_EQ(EnhancedTime::clampedUnscaledDeltaTime(0.005f), 0.005f);
  input.pressed.push_back(Key::P);
  Frames(1);
  EXPECT_EQ(Time::timeScale(), 1.0f);

  // Half a physics step past the physics clock.
  Engine::RunFrames(1, 0.03);
  // A 0.03 s frame holds one physics step of 0.02 s and leaves 0.01 s over, which is half a step.
  EXPECT_NEAR(EnhancedTime::interpolationFactor(), 0.5f, 1e-3f);
}

}  // namespace
}  // namespace ovalon::test

namespace ovalon::test {
namespace {

using Gauge = GameFlowScene;

TEST_F(Gauge, FollowsThePlayersAnglesAndSpinsOnItsOwnWhileTheCarIsAway) {
  GameObject* go = Object("gauge");
  auto* gauge = go->AddComponent<OvalVisualizer>();
  // The flag picks the angle shown: the first fill follows the polar angle around the centre, the
  // second the track's own theta.
  gauge->fills = {{true, 0}, {false, 0}};
  GameObject* needle = Object("needle", go->transform());
  gauge->rotatingImages = {needle->transform()};
  gauge->labels = {{"Angle: ", ""}};
  gauge->fillRate = 0.5f;

  // In the menu the car is away: half a turn per second.
  Frames(1);
  float start = gauge->fills[0].fillAmount;
  Seconds(0.5);
  // Half a second at a fill rate of 0.5 turns per second adds 0.25 of a turn.
  EXPECT_NEAR(gauge->fills[0].fillAmount - start, 0.25f, 1e-3f);
  // The label shows the first fill in whole degrees; a fill of 0.26 is 93.6 degrees and reads 94.
  EXPECT_EQ(gauge->labels[0].text, "Angle: " + std::to_string(Mathf::RoundToInt(gauge->fills[0].fillAmount * 360)) + "\xC2\xB0");

  flow->TrackDriveMode();
  Frames(1);
  Vector3 p = car->transform()->position();
  float polar = std::atan2(p.z, p.x);
  // atan2 gives negative angles for negative z, which is where the drive starts at 1.75 pi, while
  // the fill runs from 0 to 1.
  if (polar < 0) polar += 2 * kPi;
  EXPECT_NEAR(gauge->fills[0].fillAmount, polar / (2 * kPi), 1e-3f);
  EXPECT_NEAR(gauge->fills[1].fillAmount, track->GetTheta(p) / (2 * kPi), 1e-3f);
  EXPECT_GT(std::fabs(gauge->fills[0].fillAmount - gauge->fills[1].fillAmount), 1e-3f);  // off the axes they differ
  EXPECT_NEAR(needle->transform()->localEulerAngles().z, polar * Mathf::Rad2Deg, 0.5f);
  EXPECT_EQ(gauge->labels[0].text, "Angle: " + std::to_string(Mathf::RoundToInt(polar * Mathf::Rad2Deg)) + "\xC2\xB0");
}

}  // namespace
}  // namespace ovalon::test
