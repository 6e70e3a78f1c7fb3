// The expert bot's choice of lane from what it sees ahead: round racers and oil, through pickups, off the
// walls, and held with the finger towards that lane.
#include <gtest/gtest.h>

#include <cmath>

#include "game/sim/Bot.h"

namespace ovalon {
namespace {

using Kind = BotView::Kind;

BotView Road(float width, std::initializer_list<BotView::Thing> things) {
  BotView view;
  view.carActive = true;
  view.width = view.widthAhead = width;
  view.speed = 30;
  for (const BotView::Thing& t : things) view.things[view.thingCount++] = t;
  return view;
}

TEST(ExpertBot, PicksTheLaneThatAvoidsDangerAndTakesPickups) {
  struct Case {
    const char* what;
    BotView view;
    float low, high;  // the lane it should aim for lies in [low, high]
  } cases[] = {
      {"an empty road: stays near the middle", Road(0.5f, {}), 0.4f, 0.6f},
      {"a racer on its lane 2 s ahead: goes round it", Road(0.5f, {{Kind::Racer, 20, 0.5f, 10}}), 0.0f, 0.33f},
      {"the same racer pulling away: no reason to move", Road(0.5f, {{Kind::Racer, 20, 0.5f, -3}}), 0.4f, 0.6f},
      {"oil on its lane: round it", Road(0.5f, {{Kind::Oil, 30, 0.5f, 30}}), 0.0f, 0.38f},
      {"a crate out wide within reach: takes it", Road(0.5f, {{Kind::Crate, 60, 0.75f, 30}}), 0.69f, 0.81f},
      {"a crate behind a racer on the same lane: the racer wins",
       Road(0.5f, {{Kind::Racer, 30, 0.75f, 10}, {Kind::Crate, 60, 0.75f, 30}}), 0.0f, 0.6f},
      {"near the outer wall: comes back in", Road(0.95f, {}), 0.5f, 0.8f},
      {"a racer running alongside, a little outside: moves in away from it",
       Road(0.5f, {{Kind::Racer, -2, 0.6f, 0}}), 0.0f, 0.42f},
      {"a racer alongside as far ahead as behind is as much in the way",
       Road(0.5f, {{Kind::Racer, 2, 0.6f, 0}}), 0.0f, 0.42f},
      {"a car in the pit lane that stays there: no reason to move", Road(0.5f, {{Kind::Racer, 20, -0.4f, 10}}),
       0.4f, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpertBot bot;
    const float aim = bot.PlanWidth(c.view);
    EXPECT_GE(aim, c.low);
    EXPECT_LE(aim, c.high);
  }
}

TEST(ExpertBot, LeavesTheLaneASlowRacerIsCuttingInto) {
  // From the inner edge out across the track towards the car's lane: not in its way yet, but soon.
  const BotView::Thing cutting{Kind::Racer, 30, 0.3f, 15, 0.2f};
  ExpertBot bot;
  EXPECT_GT(std::fabs(bot.PlanWidth(Road(0.5f, {cutting})) - 0.5f), 0.17f);
  BotView::Thing staying = cutting;
  staying.widthRate = 0;
  EXPECT_LT(std::fabs(ExpertBot().PlanWidth(Road(0.5f, {staying})) - 0.5f), 0.1f);
}

TEST(ExpertBot, TakesTurbosOnPavedTracksAndLeavesThemOnTheDirt) {
  for (bool dirt : {false, true}) {
    BotView view = Road(0.5f, {{Kind::Turbo, 60, 0.75f, 30}});
    view.dirt = dirt;
    ExpertBot bot;
    const float aim = bot.PlanWidth(view);
    if (dirt) EXPECT_GT(std::fabs(aim - 0.75f), 0.07f) << aim;
    else EXPECT_NEAR(aim, 0.75f, 0.06f);
  }
}

TEST(ExpertBot, HoldsWhileTheCarMovesOutFasterThanItsLaneAllows) {
  // Steady at the aimed lane and moving out across the track: the finger goes down; moving in: it comes up.
  for (float step : {0.01f, -0.01f}) {
    ExpertBot bot;
    bool pressed = false;
    for (int frame = 0; frame < 20; ++frame) {
      BotView view = Road(0.5f + step * frame, {});
      view.time = frame / 60.0;
      view.frame = frame;
      pressed = bot.Press(view);
    }
    EXPECT_EQ(pressed, step > 0) << step;
  }
  // Nor with the car pointing far in, though it still slides out (the loose surface lets it go sideways).
  {
    ExpertBot bot;
    bool pressed = true;
    for (int frame = 0; frame < 20; ++frame) {
      BotView view = Road(0.5f + 0.01f * frame, {});
      view.time = frame / 60.0;
      view.heading = -(ExpertBot::kMostInwards + 0.1f);
      pressed = bot.Press(view);
    }
    EXPECT_FALSE(pressed);
  }
  // Never with the car away.
  ExpertBot bot;
  BotView away;
  EXPECT_FALSE(bot.Press(away));
}

}  // namespace
}  // namespace ovalon
