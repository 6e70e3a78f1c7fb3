// The run events hub and its JSON-lines log: silent and allocation-free with nobody listening; with the
// log attached every event comes out as one line in the log's fixed format.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/sim/RunEventLog.h"
#include "game/sim/RunEvents.h"
#include "support/AllocationCounter.h"

namespace ovalon {
namespace {

struct Recorder : RunEventSink {
  std::vector<std::string> lines;
  void OnRunEvent(const RunEvent& e) override {
    std::string line;
    RunEventLog::Format(e, line);
    lines.push_back(line);
  }
};

struct SinkGuard {
  explicit SinkGuard(RunEventSink* s) { RunEvents::SetSink(s); }
  ~SinkGuard() { RunEvents::SetSink(nullptr); }
};

TEST(RunEvents, NobodyListeningCostsNoAllocation) {
  RunEvents::SetSink(nullptr);
  std::string longName(100, 'x');
  test::AllocationCounter::Scope scope;
  for (int i = 0; i < 100; ++i) {
    RunEvents::State(0, 2);
    RunEvents::State("MainMenu", "Playing");
    RunEvents::Countdown("3");
    RunEvents::Lap(2, 2);
    RunEvents::Bonus(longName, 20);
    RunEvents::Coins(25);
    RunEvents::Powerup("Turbo");
    RunEvents::Wreck("health");
    RunEvents::Payout(250, 0, 0, 250);
    RunEvents::Resume();
    RunEvents::Event("crate", {{"crate", "Rookie"}, {"count", 1}});
  }
  EXPECT_EQ(scope.count(), 0);
  EXPECT_FALSE(RunEvents::listening());
}

TEST(RunEvents, EachReportIsOneLineInTheLogFormat) {
  Engine::Reset();
  Engine::RunFrames(90, 1.0 / 60.0);  // t = 1.5 s, frame 90
  Recorder rec;
  SinkGuard guard(&rec);
  ASSERT_TRUE(RunEvents::listening());
  RunEvents::State(0, 2);
  RunEvents::State(3, 7);
  RunEvents::Countdown("Go!");
  RunEvents::Lap(2, 2);
  RunEvents::Bonus("Lap 2", 20);
  RunEvents::Coins(25);
  RunEvents::Powerup("Turbo");
  RunEvents::Wreck("wrong_way");
  RunEvents::Payout(250, 0, 0, 250);
  RunEvents::Resume();
  RunEvents::Event("mix", {{"n", 2.0}, {"f", 0.1f}, {"b", false}, {"none", nullptr}, {"big", int64_t(1) << 40},
                           {"q", "say \"hi\"\\\n\x01"}});
  const char* prefix = "{\"t\":1.500,\"frame\":90,";
  std::vector<std::string> expected = {
      "\"type\":\"state\",\"from\":\"MainMenu\",\"to\":\"Playing\"}",
      "\"type\":\"state\",\"from\":\"Ended\",\"to\":\"Unknown\"}",
      "\"type\":\"countdown\",\"text\":\"Go!\"}",
      "\"type\":\"lap\",\"lap\":2,\"display_lap\":2}",
      "\"type\":\"bonus\",\"name\":\"Lap 2\",\"points\":20}",
      "\"type\":\"coins\",\"amount\":25}",
      "\"type\":\"powerup\",\"powerup\":\"Turbo\"}",
      "\"type\":\"wreck\",\"cause\":\"wrong_way\"}",
      "\"type\":\"payout\",\"coins\":250,\"sponsor\":0,\"cash_before\":0,\"cash_after\":250}",
      "\"type\":\"resume\"}",
      "\"type\":\"mix\",\"n\":2.0,\"f\":0.10000000149011612,\"b\":false,\"none\":null,\"big\":1099511627776,"
      "\"q\":\"say \\\"hi\\\"\\\\\\n\\u0001\"}",
  };
  ASSERT_EQ(rec.lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rec.lines[i], prefix + expected[i]) << i;
  Engine::Reset();
}

TEST(RunEvents, TheClockIsTheScaledGameClockAndTheLogWritesWholeLines) {
  Engine::Reset();
  Time::SetTimeScale(0.5f);
  Engine::RunFrames(60, 1.0 / 60.0);  // one real second at half speed
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  RunEventLog log(f);
  SinkGuard guard(&log);
  RunEvents::Countdown("1");
  RunEvents::Resume();
  EXPECT_EQ(log.lineCount(), 2);
  std::rewind(f);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n),
            "{\"t\":0.500,\"frame\":60,\"type\":\"countdown\",\"text\":\"1\"}\n"
            "{\"t\":0.500,\"frame\":60,\"type\":\"resume\"}\n");
  Time::SetTimeScale(1.0f);
  Engine::Reset();
}

}  // namespace
}  // namespace ovalon
