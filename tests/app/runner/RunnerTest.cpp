// The ovalon executable (its command line: OvalonCommandTest.cpp): a headless run prints its summary, is a
// pure function of seed and frame dt, and drives as ovalon-sim's lane bot with restarts does; a display that
// does not answer gives a headless run, not a window nobody sees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>

#include "support/RunCommand.h"

namespace {

struct Result {
  int exitCode;
  std::string output;
};

// Without a display, so that a run without --headless stays headless on a desktop too (or with the
// environment `env` gives it).
Result RunOvalon(const std::string& args, const std::string& env = "-u DISPLAY -u WAYLAND_DISPLAY") {
  std::string command = "env " + env + " " + std::string(OVALON_BINARY_DIR) + "/app/ovalon " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Runner, HeadlessRunsAreReproducibleAndSummarised) {
  Result a = RunOvalon("--headless --seconds 2 --seed 5");
  ASSERT_EQ(a.exitCode, 0) << a.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(a.output, m,
                                std::regex("frames (\\d+), fixed steps (\\d+), game time ([0-9.]+) s, laps \\d+, "
                                           "seed 5, checksum ([0-9a-f]{16})")))
      << a.output;
  EXPECT_EQ(m[1], "120");  // 2 s at the default 1/60 s
  EXPECT_EQ(m[2], "100");  // 0.02 s physics steps
  EXPECT_EQ(m[3], "2.000");
  EXPECT_EQ(RunOvalon("--headless --seconds 2 --seed 5").output, a.output);
  EXPECT_NE(RunOvalon("--headless --seconds 2 --seed 6").output.substr(a.output.find("checksum")),
            a.output.substr(a.output.find("checksum")));
  // Without --headless it also runs headless when there is no display; a coarser dt gives fewer frames.
  Result coarse = RunOvalon("--seconds 2 --seed 5 --dt 0.05");
  EXPECT_EQ(coarse.exitCode, 0);
  EXPECT_NE(coarse.output.find("frames 40, fixed steps 100"), std::string::npos) << coarse.output;
}

// Runs ovalon-sim and gives its stdout.
std::string RunSim(const std::string& args) {
  std::string command = std::string(OVALON_BINARY_DIR) + "/app/ovalon-sim --quiet " + args;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

// The laps completed in all the runs of an ovalon-sim event log: each run announces lap 1, then every lap
// it reaches.
int LapsInLog(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::string log;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, f)) log.append(buf, n);
  fclose(f);
  int laps = 0, lastLap = 1;
  const std::regex lap("\"type\":\"lap\",\"lap\":(\\d+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), lap); it != std::sregex_iterator(); ++it) {
    const int n = std::stoi((*it)[1]);
    if (n > 1) laps += n - lastLap;
    lastLap = n;
  }
  return laps;
}

// The demonstration is the simulator's run with its lane bot and restarts: the same frames and game time,
// and the laps it sums up are the laps of all the runs the simulator's log reports, not only the last.
TEST(Runner, TheHeadlessDemonstrationIsTheSimulatorsLaneBotRunWithRestarts) {
  const std::string events = std::string(OVALON_BINARY_DIR) + "/runner-demo-" + std::to_string(getpid()) + ".jsonl";
  for (const std::string args : {"--seed 56", "--mode Mirrex --seed 10"}) {
    SCOPED_TRACE(args);
    Result demo = RunOvalon("--headless --seconds 60 " + args);
    ASSERT_EQ(demo.exitCode, 0) << demo.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(demo.output, m,
                                  std::regex("frames (\\d+), fixed steps \\d+, game time ([0-9.]+) s, laps (\\d+)")))
        << demo.output;
    EXPECT_EQ(m[1], "3600");
    EXPECT_EQ(m[2], "60.000");
    const int demoLaps = std::stoi(m[3]);

    const std::string summary =
        RunSim("--seconds 60 --bot lane:0.5 --restart --events " + events + " " + args);
    ASSERT_TRUE(std::regex_search(summary, m, std::regex("\"seconds\":60.0,.*\"laps\":(\\d+),.*\"runs\":(\\d+)")))
        << summary;
    const int lastRunLaps = std::stoi(m[1]);
    const int runs = std::stoi(m[2]);
    const int lapsDriven = LapsInLog(events);
    std::remove(events.c_str());
    // Cases where a run before the last one drove laps.
    ASSERT_GE(runs, 2) << summary;
    ASSERT_GT(lapsDriven, lastRunLaps) << summary;
    EXPECT_EQ(demoLaps, lapsDriven) << demo.output << summary;
  }
}

TEST(Runner, HeadlessScreenshotIsWrittenOrTheRunFails) {
  std::string dir = std::string(OVALON_BINARY_DIR) + "/runner-shots-" + std::to_string(getpid());
  std::string shot = dir + "/demo.png";
  Result ok = RunOvalon("--headless --screenshot " + shot + " --seconds 0.25");
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_NE(ok.output.find("frames 15"), std::string::npos) << ok.output;
  FILE* f = fopen(shot.c_str(), "rb");
  ASSERT_TRUE(f) << ok.output;
  unsigned char magic[8] = {};
  EXPECT_EQ(fread(magic, 1, 8, f), 8u);
  fclose(f);
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  EXPECT_EQ(magic[3], 'G');
  // What cannot take a picture is refused before the run, in one line: a folder that cannot be made, a
  // device (which stays a device), a folder, a folder nothing can be written in.
  struct Case {
    std::string target;
    const char* says;
  } refused[] = {
      {shot + "/inside-a-file.png", "Not a directory"},
      {"/dev/full", "it exists and is not a regular file"},
      {dir, "it exists and is not a regular file"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.target);
    Result bad = RunOvalon("--headless --screenshot " + c.target + " --seconds 0.1");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("ovalon: --screenshot: cannot write " + c.target + ": " + c.says), std::string::npos)
        << bad.output;
  }
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  Result readOnly = RunOvalon("--headless --screenshot /sys/ovalon-shot.png --seconds 0.1");
  EXPECT_EQ(readOnly.exitCode, 1);
  EXPECT_NE(readOnly.output.find("not written"), std::string::npos) << readOnly.output;
  EXPECT_NE(readOnly.output.find("ovalon: cannot write /sys/ovalon-shot.png"), std::string::npos) << readOnly.output;
  // A disk that fills up while the picture is written (writes past 4 KiB fail): no success, no cut file, the
  // last picture kept.
  FILE* pipe = popen(("trap '' XFSZ; ulimit -f 8; exec env -u DISPLAY -u WAYLAND_DISPLAY " +
                      std::string(OVALON_BINARY_DIR) + "/app/ovalon --headless --seconds 0.1 --screenshot " + shot +
                      " 2>&1")
                         .c_str(),
                     "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
  EXPECT_NE(out.find("not written"), std::string::npos) << out;
  EXPECT_NE(out.find("File too large"), std::string::npos) << out;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  FILE* kept = fopen(shot.c_str(), "rb");
  ASSERT_TRUE(kept);
  EXPECT_EQ(fread(magic, 1, 8, kept), 8u);
  fclose(kept);
  EXPECT_EQ(magic[1], 'P');
  std::remove(shot.c_str());
  std::remove(dir.c_str());
}

// A signal stops the headless demonstration after its frame: its temporary data folder goes, and the
// program ends as the signal ends a program.
TEST(Runner, ASignalStopsTheDemonstrationAndRemovesItsTemporaryFolder) {
  namespace fs = std::filesystem;
  const fs::path tmp = fs::path(OVALON_BINARY_DIR) / ("runner-tmp-" + std::to_string(getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  auto running = [&] { return !fs::is_empty(tmp); };
  const int status = ovalon::test::SignalWhenReady(
      {std::string(OVALON_BINARY_DIR) + "/app/ovalon", "--headless", "--seconds", "100000"},
      {"TMPDIR=" + tmp.string(), "DISPLAY=", "WAYLAND_DISPLAY="}, running, SIGTERM);
  ASSERT_NE(status, -1) << "the demonstration never got going";
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(fs::is_empty(tmp));
  fs::remove_all(tmp);
}

// DISPLAY names an X server that is not there: SDL would go on to its offscreen driver by itself and the game
// would run in a window nobody sees (and, without --seconds, never end). It says so and runs headless instead.
TEST(Runner, ADisplayThatDoesNotAnswerGivesAHeadlessRun) {
  int n = 4242;
  while (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
         access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
    ++n;
  std::string data = std::string(OVALON_BINARY_DIR) + "/runner-data-" + std::to_string(getpid());
  // SDL tries X11 and then its offscreen driver, as it does by itself when no compositor or seat is there.
  // SDL's start keeps D-Bus buffers until exit (not ours): no leak report for this run, as in the Xvfb test.
  const std::string env = "-u WAYLAND_DISPLAY DISPLAY=:" + std::to_string(n) +
                          " SDL_VIDEODRIVER=x11,offscreen ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" + data;
  Result r = RunOvalon("--seconds 1 --mute", env);
  std::filesystem::remove_all(data);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("no display answered"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("running headless"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ovalon headless: frames 60,"), std::string::npos) << r.output;
}

}  // namespace
