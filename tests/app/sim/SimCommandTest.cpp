// The ovalon-sim command end to end: usage on bad arguments, a summary line that is JSON, reproducible
// event logs, replays that give the recorded run's log again, and a car left alone that wrecks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using Result = ovalon::test::CommandResult;

class SimCommand : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_scratch.File(name); }

  // Runs ovalon-sim with the arguments, under extra environment variables ("NAME=value ...") if given.
  Result Run(const std::string& args, const std::string& env = "") const {
    std::string errFile = File("stderr.txt");
    return ovalon::test::RunCommand(env + " " + std::string(OVALON_BINARY_DIR) + "/app/ovalon-sim " + args, errFile);
  }

  static std::string Read(const std::string& path) { return ovalon::test::ReadWholeFile(path); }

  // The summary: the last line of stdout, parsed.
  static nlohmann::json Summary(const Result& r) {
    std::string out = r.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    std::string last = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    return nlohmann::json::parse(last);
  }

  static std::vector<nlohmann::json> Events(const std::string& text) {
    std::vector<nlohmann::json> events;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
    return events;
  }

 private:
  ovalon::test::ScratchFolder m_scratch{"ovalon-sim-test"};
};

// Each bad argument is one line on stderr, naming the problem, with the hint to ask for --help (not the whole
// help), and exit status 1; --mode takes its name in any case.
TEST_F(SimCommand, ABadArgumentIsOneLineWithTheHintAndExitStatusOne) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case bad[] = {
      {"--bogus", "--bogus"},
      {"--mode", "--mode: needs a value"},
      {"--mode Oval", "unknown mode \"Oval\""},
      {"--seconds", "--seconds: needs a value"},
      {"--seconds -1", "--seconds: -1 is out of range"},
      {"--seconds abc", "--seconds: \"abc\" is not a number"},
      {"--seconds nan", "--seconds: \"nan\" is not a number"},
      {"--seconds inf", "--seconds: \"inf\" is not a number"},
      {"--seconds 5s", "--seconds: \"5s\" is not a number"},
      {"--seconds 1e300", "--seconds: 1e300 is out of range"},
      {"--seed ''", "--seed: \"\" is not a number"},
      {"--seed x", "--seed: \"x\" is not a number"},
      {"--seed 2.5", "--seed: \"2.5\" is not a whole number"},
      {"--cash -5", "--cash: -5 is out of range"},
      {"--cash lots", "--cash: \"lots\" is not a number"},
      {"--time-of-day dusk", "--time-of-day: \"dusk\" is not a number"},
      {"--bot walk", "unknown bot \"walk\""},
      {"--bot lane:2", "--bot"},
      {"--bot lane:", "--bot"},
      {"--dt 0", "--dt: 0 is out of range"},
      {"--dt 1", "--dt: 1 is out of range"},
      {"extra", "extra"},
      {"--replay x.txt --seed 2", "excludes"},
      {"--record same.txt --events same.txt", "different files"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.args);
    Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("ovalon-sim: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ovalon-sim --help"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Usage"), std::string::npos) << "not the whole help: " << r.err;
  }
  const Result proper = Run("--quiet --seconds 1 --mode Mirrex");
  ASSERT_EQ(proper.exitCode, 0) << proper.err;
  EXPECT_EQ(Summary(proper)["mode"], "Mirrex");
  for (const char* spelling : {"mirrex", "MIRREX", "mIrReX"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(Run(std::string("--quiet --seconds 1 --mode ") + spelling).out, proper.out);
  }
  Result help = Run("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--mode", "--seed", "--seconds", "--bot", "--record", "--replay", "--events",
                             "--restart", "--data"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // A replay file that is not one fails without usage noise but with the reason.
  std::ofstream(File("broken.txt")) << "not a timeline\n";
  Result broken = Run("--replay " + File("broken.txt"));
  EXPECT_NE(broken.exitCode, 0);
  EXPECT_NE(broken.err.find("not an input timeline"), std::string::npos) << broken.err;
}

// A held finger turns the car into the infield wall within seconds, in any seed (an untouched car may
// ride the outer wall for minutes).
TEST_F(SimCommand, AWreckedRunIsDescribedInTheSummaryAndTheLog) {
  std::string events = File("hold.jsonl");
  Result r = Run("--quiet --bot hold --seconds 300 --seed 6 --events " + events);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json s = Summary(r);
  EXPECT_EQ(s["mode"], "Ovalon");
  EXPECT_EQ(s["seed"], 6);
  for (const char* key : {"score", "laps", "coins", "cash"}) EXPECT_TRUE(s[key].is_number_integer()) << key;
  ASSERT_TRUE(s["wreck"].is_string()) << r.out;
  double seconds = s["seconds"];
  EXPECT_GT(seconds, 4.0);  // driven past "Go!"
  EXPECT_LT(seconds, 300.0);  // and stopped at the wreck

  std::vector<nlohmann::json> log = Events(Read(events));
  ASSERT_FALSE(log.empty());
  std::vector<std::string> countdown;
  int wrecks = 0;
  bool playing = false, ended = false;
  double lastT = 0;
  for (const nlohmann::json& e : log) {
    ASSERT_TRUE(e["t"].is_number() && e["frame"].is_number_integer() && e["type"].is_string()) << e;
    EXPECT_GE(double(e["t"]), lastT) << e;  // in game-time order
    lastT = e["t"];
    if (e["type"] == "countdown") countdown.push_back(e["text"]);
    if (e["type"] == "state" && e["to"] == "Playing") playing = true;
    if (e["type"] == "state" && e["to"] == "Ended") ended = true;
    if (e["type"] == "wreck") {
      ++wrecks;
      EXPECT_EQ(e["cause"], s["wreck"]);
      EXPECT_TRUE(e["cause"] == "slow" || e["cause"] == "health" || e["cause"] == "wrong_way" ||
                  e["cause"] == "fell" || e["cause"] == "airborne")
          << e;
      EXPECT_GE(double(e["t"]), 4.0) << "wrecked before Go!";
    }
  }
  EXPECT_EQ(countdown, (std::vector<std::string>{"3", "2", "1", "Go!"}));
  EXPECT_TRUE(playing);
  EXPECT_TRUE(ended);
  EXPECT_EQ(wrecks, 1);
  EXPECT_LE(lastT, seconds + 1e-6);
}

TEST_F(SimCommand, TheSummaryCountsTheLapsTheLogReports) {
  // Runs after runs (pickups and powerups can throw a car off the test oval): the summary describes the last.
  Result r = Run("--quiet --scene SimTestTrack --bot lane:0.5 --seconds 150 --restart --events " + File("laps.jsonl"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json s = Summary(r);
  int lastLap = 1, lapsDriven = 0;
  int bonusPoints = 0;
  for (const nlohmann::json& e : Events(Read(File("laps.jsonl")))) {
    // Every run starts at lap 1 (announced at "Go!"); a run still counting down when the time is up has
    // scored nothing yet.
    if (e["type"] == "countdown" && e["text"] == "3") lastLap = 1, bonusPoints = 0;
    if (e["type"] == "lap" && e["lap"] == 1) lastLap = 1;
    if (e["type"] == "lap") {
      EXPECT_GE(int(e["lap"]), lastLap) << e;
      lapsDriven += int(e["lap"]) - lastLap;
      lastLap = e["lap"];
    }
    // The points of the last run since its "Go!" (the score is reset there).
    if (e["type"] == "countdown" && e["text"] == "Go!") bonusPoints = 0;
    if (e["type"] == "bonus") bonusPoints += int(e["points"]);
  }
  EXPECT_GE(lapsDriven, 2) << r.out;  // the lane bot keeps lapping
  EXPECT_EQ(int(s["laps"]), lastLap - 1);  // laps completed: the lap under way is not counted
  EXPECT_GT(int(s["score"]), bonusPoints);  // the bonuses and the points that tick up with time
}

TEST_F(SimCommand, SameSeedBotAndDurationGiveTheSameLogBytes) {
  struct Case {
    const char* args;
  } cases[] = {{"--bot random --seed 11 --seconds 30"},
               {"--bot lane:0.6 --mode Mirrex --seconds 30"},
               {"--bot hold --mode Dustara --seconds 20 --restart"},
               {"--bot random --seed 4 --seconds 30 --scene SimTestTrack"},
               {"--bot lane:0.5 --seconds 120 --resume-once --cash 20000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result a = Run(std::string("--quiet ") + c.args + " --events " + File("a.jsonl"));
    Result b = Run(std::string("--quiet ") + c.args + " --events " + File("b.jsonl"));
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    std::string logA = Read(File("a.jsonl"));
    EXPECT_NE(logA.find("\"type\":\"countdown\""), std::string::npos);
    EXPECT_EQ(logA, Read(File("b.jsonl")));
    EXPECT_EQ(a.out, b.out);
  }
  // Another seed drives another run.
  Run("--quiet --bot random --seed 12 --seconds 30 --events " + File("c.jsonl"));
  Run("--quiet --bot random --seed 11 --seconds 30 --events " + File("a.jsonl"));
  EXPECT_NE(Read(File("c.jsonl")), Read(File("a.jsonl")));
}

TEST_F(SimCommand, AReplayOfARecordingGivesTheRecordedLog) {
  const char* runs[] = {"--bot random --seed 5 --seconds 30",
                        "--bot lane:0.5 --mode Dustara --seed 2 --seconds 30 --restart",
                        "--bot lane:0.5 --seconds 120 --resume-once --cash 20000"};
  for (const char* args : runs) {
    SCOPED_TRACE(args);
    Result recorded = Run(std::string("--quiet ") + args + " --record " + File("run.txt") + " --events " +
                          File("recorded.jsonl"));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    Result replayed = Run("--quiet --replay " + File("run.txt") + " --events " + File("replayed.jsonl") +
                          " --record " + File("again.txt"));
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(Read(File("replayed.jsonl")), Read(File("recorded.jsonl")));
    EXPECT_EQ(Summary(replayed), Summary(recorded));
    // Recording the replay gives the same timeline again.
    EXPECT_EQ(Read(File("again.txt")), Read(File("run.txt")));
  }
  // The replay is driven by the timeline's input: a held finger wrecks the car early, the same timeline
  // with the finger never down does not.
  ASSERT_EQ(Run("--quiet --bot hold --seconds 20 --record " + File("hold.txt") + " --events " + File("hold.jsonl"))
                .exitCode,
            0);
  std::string timeline = Read(File("hold.txt"));
  size_t framesAt = timeline.find("\nframes ") + 8;
  size_t body = timeline.find('\n', framesAt) + 1;
  std::string frames = timeline.substr(framesAt, body - 1 - framesAt);
  std::ofstream(File("untouched.txt")) << timeline.substr(0, body) << "0 " << frames << "\nend\n";
  Result untouched = Run("--quiet --replay " + File("untouched.txt") + " --events " + File("untouched.jsonl"));
  ASSERT_EQ(untouched.exitCode, 0) << untouched.err;
  std::string held = Read(File("hold.jsonl"));
  EXPECT_NE(held.find("\"type\":\"wreck\""), std::string::npos) << held;
  EXPECT_NE(Read(File("untouched.jsonl")), held);
}

// --events and --record are written whole at the end of the run or not at all: a target that is no regular
// file is refused at once, and a write that fails (a full disk) is an error that leaves no file behind.
TEST_F(SimCommand, OutputFilesAreWrittenWholeOrNotAtAll) {
  fs::create_directories(File("out"));
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {"--events /dev/full", "--events: cannot write /dev/full: it exists and is not a regular file"},
      {"--record " + File("out"), "--record: cannot write " + File("out") + ": it exists and is not a regular file"},
      {"--events " + File("fifo"), "not a regular file"},
      {"--events ''", "--events: needs a file name"},
      {"--data ''", "--data: needs a name"},
      {"--replay ''", "--replay: needs a name"},
      {"--record /sys/ovalon-run.txt", "cannot write /sys/ovalon-run.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = Run("--quiet --seconds 1 " + c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // A disk that fills up during the run: the writes past 512 bytes fail.
  const std::string events = File("out/events.jsonl");
  std::ofstream(events) << "the last run's log\n";
  Result full = Run("--quiet --bot lane:0.5 --seconds 20 --events " + events, "trap '' XFSZ; ulimit -f 1; exec");
  EXPECT_EQ(full.exitCode, 1) << full.out;
  EXPECT_EQ(full.out, "");
  EXPECT_NE(full.err.find("cannot write " + events), std::string::npos) << full.err;
  EXPECT_EQ(Read(events), "the last run's log\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(File("out")), fs::directory_iterator()), 1);
}

// What a replay reads and a recording keeps is bounded: a device that never ends is no timeline, a run
// longer than a timeline can hold is refused before it starts (it used to reserve every frame up front),
// and so is a run of more frames than the frame counter counts.
TEST_F(SimCommand, ReplaysAndRecordingsAreBounded) {
  Result zero = Run("--quiet --replay /dev/zero");
  EXPECT_EQ(zero.exitCode, 1);
  EXPECT_NE(zero.err.find("/dev/zero: not an input timeline"), std::string::npos) << zero.err;
  Result huge = Run("--quiet --seconds 10000000 --dt 0.0001 --record " + File("long.txt"));
  EXPECT_EQ(huge.exitCode, 1);
  EXPECT_NE(huge.err.find("a recording holds at most"), std::string::npos) << huge.err;
  EXPECT_FALSE(fs::exists(File("long.txt")));
  Result endless = Run("--quiet --seconds 10000000 --dt 0.0001");
  EXPECT_EQ(endless.exitCode, 1);
  EXPECT_NE(endless.err.find("a run holds at most 2147483647 frames"), std::string::npos) << endless.err;
}

// SIGINT or SIGTERM stop a run after its frame: the temporary data folder and the half-written log go, and
// the program ends as the signal ends a program.
TEST_F(SimCommand, ASignalStopsTheRunAndRemovesItsTemporaryFolder) {
  const std::string tmp = File("tmp");
  fs::create_directories(tmp);
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string events = File("events.jsonl");
    // Under way: its data folder and its log are there.
    auto running = [&] {
      bool folder = false, log = false;
      for (const auto& e : fs::directory_iterator(tmp)) folder |= e.path().filename().string().rfind("ovalon-sim-", 0) == 0;
      for (const auto& e : fs::directory_iterator(File("")))
        log |= e.path().filename().string().rfind(".events.jsonl.", 0) == 0;
      return folder && log;
    };
    const int status = ovalon::test::SignalWhenReady(
        {std::string(OVALON_BINARY_DIR) + "/app/ovalon-sim", "--quiet", "--restart", "--seconds", "100000",
         "--events", events},
        {"TMPDIR=" + tmp}, running, signal);
    ASSERT_NE(status, -1) << "the run never got going";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_FALSE(fs::exists(events));
  }
}

TEST_F(SimCommand, RestartsPlayRunAfterRunToTheLimit) {
  Result r = Run("--quiet --bot hold --seconds 30 --restart --events " + File("runs.jsonl"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json s = Summary(r);
  EXPECT_EQ(double(s["seconds"]), 30.0);
  ASSERT_TRUE(s["runs"].is_number_integer()) << r.out;
  int starts = 0, wrecks = 0;
  for (const nlohmann::json& e : Events(Read(File("runs.jsonl")))) {
    starts += e["type"] == "state" && e["to"] == "Playing";
    wrecks += e["type"] == "wreck";
  }
  EXPECT_GE(int(s["runs"]), 2);
  EXPECT_EQ(starts, int(s["runs"]));
  // Every run but the last ended in a wreck; the last one is described by the summary.
  EXPECT_EQ(wrecks, s["wreck"].is_null() ? starts - 1 : starts);
}

TEST_F(SimCommand, TheSaveStoreStaysOutOfThePlayersDataFolder) {
  // Without --data the run keeps its save in a temporary folder and leaves the player's folder alone.
  std::string home = File("home");
  fs::create_directories(home);
  Result r = Run("--quiet --bot hold --seconds 15", "XDG_DATA_HOME=" + home + " HOME=" + home);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_empty(home));
  // With --data the store is written there when the run has ended.
  std::string data = File("data");
  Result d = Run("--quiet --bot hold --seconds 15 --data " + data);
  ASSERT_EQ(d.exitCode, 0) << d.err;
  EXPECT_TRUE(fs::exists(data + "/.save/save.qd"));
}

}  // namespace
