// A headless run is a run nobody watches while it plays, and the engine is watched again once it is over
// (a test or the window that follows must see its particles and wheels move).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "game/sim/SimTestTrack.h"
#include "game/sim/Simulator.h"
#include "support/FreshStore.h"

namespace ovalon::test {
namespace {

class SimulatorTest : public FreshStore {};

TEST_F(SimulatorTest, TheRunIsUnwatchedUntilItFinishesOrFailsToBegin) {
  RegisterSimScenes();
  SimOptions options;
  options.scene = kSimTestTrackScene;
  options.bot = "lane:0.5";
  options.seconds = 1;
  options.dt = 0.02;
  options.quiet = true;
  options.dataDir = folder.path();
  {
    Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Begin(options, &error)) << error;
    EXPECT_FALSE(Engine::watched());
    sim.RunToEnd();
    EXPECT_FALSE(Engine::watched());
    EXPECT_TRUE(sim.Finish(&error)) << error;
    EXPECT_TRUE(Engine::watched());
  }
  SimOptions missing = options;
  missing.scene = "No such scene";
  Simulator sim;
  std::string error;
  EXPECT_FALSE(sim.Begin(missing, &error));
  EXPECT_TRUE(Engine::watched());
}

}  // namespace
}  // namespace ovalon::test
