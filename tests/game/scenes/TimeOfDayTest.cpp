// The time of day in the gameplay scene: the clock runs headless, every mode change draws a new time (or
// the start minute the command line gives) without touching the game's random sequence, night switches the
// floodlights on, and every car has its floodlight shadows.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/render/Light.h"
#include "engine/render/Lighting.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "game/presentation/DaylightCycle.h"
#include "game/presentation/FloodlightShadows.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon::test {
namespace {

class TimeOfDayTest : public SceneFixture {
 protected:
  void TearDown() override {
    DaylightCycle::SetStartTime(std::nullopt);
    SceneFixture::TearDown();
  }
  static DaylightCycle& cycle() { return *DaylightCycle::instance; }
};

TEST_F(TimeOfDayTest, TheClockRunsHeadlessAndEachModeChangeDrawsANewTime) {
  Engine::SetWatched(false);
  LoadScene();
  ASSERT_NE(DaylightCycle::instance, nullptr);
  ASSERT_GE(cycle().lightingPresets.size(), 4u);
  // A day in 24 minutes of play: a minute of game time is an hour of the clock.
  cycle().SetTime(100.0f);
  Frames(60.0);
  EXPECT_NEAR(cycle().time(), 160.0f, 0.1f);
  float before = cycle().time();
  int changed = 0;
  for (GameMode mode : {GameMode::Dustara, GameMode::Mirrex, GameMode::Ovalon}) {
    GM::instance->SetGameMode(mode);
    changed += cycle().time() != before;
    before = cycle().time();
  }
  EXPECT_EQ(changed, 3);
  Engine::SetWatched(true);
}

TEST_F(TimeOfDayTest, TheTimeOfDayNeverChangesTheRandomSequenceAndAStartMinuteReplacesIt) {
  LoadScene();
  const Random::State before = Random::state();
  const float first = cycle().time();
  cycle().RandomizeTime();
  EXPECT_EQ(Random::state(), before);
  EXPECT_NE(cycle().time(), first);
  DaylightCycle::SetStartTime(1080.0f);
  GM::instance->SetGameMode(GameMode::Mirrex);
  EXPECT_FLOAT_EQ(cycle().time(), 1080.0f);
}

TEST_F(TimeOfDayTest, FloodlightsComeOnExactlyWhenTheNightBlendIsAboveZero) {
  LoadScene();
  Light* flood = cycle().floodLight.get();
  ASSERT_NE(flood, nullptr);
  int nights = 0, days = 0;
  for (float minute = 0; minute < DaylightCycle::DAY_LENGTH; minute += 45.0f) {
    cycle().SetTime(minute);
    const float night = cycle().current().nightBlend;
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(ShaderIDs::NightBlend), night) << minute;
    EXPECT_EQ(flood->enabled(), night > 0.0f) << minute;
    const Color lit = Lighting::GetFloodlight().color;
    EXPECT_EQ(lit.r > 0.0f, night > 0.0f) << minute;
    (night > 0.0f ? nights : days) += 1;
  }
  EXPECT_GT(nights, 0);
  EXPECT_GT(days, 0);
}

TEST_F(TimeOfDayTest, EveryCarHasShadowsAndThePlayersShowNearTheCamera) {
  LoadScene(true);
  StartRunAndCountDown();
  Frames(1.0);
  int players = 0;
  FloodlightShadows* player = nullptr;
  for (FloodlightShadows* s : FloodlightShadows::all())
    if (s->accurateRaycasting) {
      ++players;
      player = s;
    }
  EXPECT_GE(FloodlightShadows::all().size(), 2u);
  ASSERT_EQ(players, 1);
  ASSERT_TRUE(player->shown());
  // Under the car, with the darkest corner next to it.
  EXPECT_LT((player->transform()->position() - car()->position()).magnitude(), 1.5f);
  float darkest = 1.0f;
  for (const Color& c : player->mesh()->colors()) darkest = std::min(darkest, c.r);
  EXPECT_LT(darkest, 0.9f);
}

}  // namespace
}  // namespace ovalon::test
