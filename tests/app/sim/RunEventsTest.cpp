// The run's events as JSON lines: every logged event comes out as one line in the log's fixed format, the
// owner's own lines in the same style, and the run-only lines only while a run is played.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/core/RunState.h"
#include "game/sim/RunEventLines.h"
#include "game/sim/RunEventLog.h"

namespace ovalon {
namespace {

// Collects each event as the text line RunEventLog::Format makes of it, so the tests can compare
// lines without a file. Events reported through RunEvents reach a RunEventLines object, which
// passes those that apply on to its sink: this recorder in one test, a real log on a temporary
// file in the other. The engine clock and the run state are shared by the whole process, so each
// test sets them up first and resets them at its end.
struct Recorder : RunEventSink {
  std::vector<std::string> lines;
  void OnRunEvent(const RunEvent& e) override {
    // A new string for each event; the stored line has no newline at its end, which only the log
    // adds.
    std::string line;
    RunEventLog::Format(e, line);
    lines.push_back(line);
  }
};

// The order here is the order of the expected list in the test below, so the two must change
// together.
void ReportEveryLoggedKind() {
  RunEvents::Report(StateChanged{GameState::MainMenu, GameState::Playing});
  // The value 7 has no name among the states and must come out as "Unknown".
  RunEvents::Report(StateChanged{GameState::Ended, static_cast<GameState>(7)});
  RunEvents::Report(CountdownShown{"Go!"});
  RunEvents::Report(LapCompleted{2, 2});
  RunEvents::Report(BonusScored{"Lap 2", 20});
  RunEvents::Report(CoinsCollected{25});
  RunEvents::Report(PowerupBoxOpened{7});
  RunEvents::Report(PlayerWrecked{"wrong_way"});
  RunEvents::Report(RunPaidOut{250, 0, 0, 250});
  RunEvents::Report(RunResumed{});
}

TEST(RunEventLines, EachReportIsOneLineInTheLogFormat) {
  Engine::Reset();
  Engine::RunFrames(90, 1.0 / 60.0);  // t = 1.5 s, frame 90
  Recorder rec;
  RunEventLines lines(&rec);
  // Set before the reports because the lap line appears only during play. The change adds no line
  // itself: ten reports and one Emit make the eleven lines expected.
  RunState::SetState(GameState::Playing);
  ReportEveryLoggedKind();
  // One field of each kind. 2.0 keeps its decimal, 0.1f shows the digits it has once widened to
  // double, and 1 << 40 needs more than 32 bits, hence the cast before the shift.
  lines.Emit("mix", {{"n", 2.0}, {"f", 0.1f}, {"b", false}, {"none", nullptr}, {"big", int64_t(1) << 40},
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
  // Stops the test on a wrong count, so the loop below never indexes past the recorded lines.
  ASSERT_EQ(rec.lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rec.lines[i], prefix + expected[i]) << i;

  // Outside a run the lap, crate and pit-stop lines stay out; the others do not.
  rec.lines.clear();
  RunState::SetState(GameState::MainMenu);
  RunEvents::Report(LapCompleted{1, 1});
  RunEvents::Report(CrateCollected{0, "Rookie"});
  RunEvents::Report(PitStopMade{});
  RunEvents::Report(BonusScored{"Lap 1", 0});
  // Of the four reports only the bonus remains.
  ASSERT_EQ(rec.lines.size(), 1u);
  RunState::SetState(GameState::Playing);
  RunEvents::Report(CrateCollected{0, "Rookie"});
  RunEvents::Report(PitStopMade{});
  ASSERT_EQ(rec.lines.size(), 3u);
  // The bonus line is still at index 0, so the crate comes second and the pit stop third.
  EXPECT_EQ(rec.lines[1], std::string(prefix) + "\"type\":\"crate\",\"crate\":\"Rookie\"}");
  EXPECT_EQ(rec.lines[2], std::string(prefix) + "\"type\":\"pit_stop\"}");
  RunState::Reset();
  Engine::Reset();
}

TEST(RunEventLines, TheClockIsTheScaledGameClockAndTheLogWritesWholeLines) {
  Engine::Reset();
  Time::SetTimeScale(0.5f);
  // The scale halves the time but not the frame count: 60 frames of 1/60 s give t 0.500 at frame
  // 60.
  Engine::RunFrames(60, 1.0 / 60.0);  // one real second at half speed
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  RunEventLog log(f);
  RunEventLines lines(&log);
  RunEvents::Report(CountdownShown{"1"});
  RunEvents::Report(RunResumed{});
  EXPECT_EQ(log.lineCount(), 2);
  // Moves back to the start, which is also required between writing to a stream and reading from
  // it.
  std::rewind(f);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n),
            "{\"t\":0.500,\"frame\":60,\"type\":\"countdown\",\"text\":\"1\"}\n"
            "{\"t\":0.500,\"frame\":60,\"type\":\"resume\"}\n");
  // Puts back full speed, which was changed for the whole process.
  Time::SetTimeScale(1.0f);
  Engine::Reset();
}

}  // namespace
}  // namespace ovalon
