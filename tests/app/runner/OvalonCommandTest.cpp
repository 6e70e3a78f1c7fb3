// The ovalon command line: each bad option is one line on stderr with the hint to ask for --help and exit
// status 1; --mode in any case. Runs nobody plays (the demonstration, the autopilot, a screenshot) keep
// their save out of the player's data folder: in a temporary folder, or in the one --data names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

using Result = ovalon::test::CommandResult;

class OvalonCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("ovalon-command-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "home");
    fs::create_directories(m_dir / "xdg");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }

  // Runs ovalon without a display, with HOME and XDG_DATA_HOME in this test's folder: the player's data
  // folder of the run is <dir>/xdg/ovalon.
  Result Run(const std::string& args) const {
    const std::string errFile = Path("stderr.txt");
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + Path("home") +
                                " XDG_DATA_HOME=" + Path("xdg") + " " + OVALON_BINARY_DIR + "/app/ovalon " + args;
    return ovalon::test::RunCommand(command, errFile);
  }
  // Everything below a folder ("" when it is missing or empty).
  static std::string Listing(const std::string& dir) {
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      out += it->path().string() + "\n";
    return out;
  }

 private:
  fs::path m_dir;
};

TEST_F(OvalonCommand, ABadOptionIsOneLineWithTheHintAndExitStatusOne) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"--bogus", "--bogus"},
      {"extra", "extra"},
      {"--seconds", "--seconds: needs a value"},
      {"--seconds abc", "--seconds: \"abc\" is not a number"},
      {"--seconds nan", "--seconds: \"nan\" is not a number"},
      {"--seconds 1e300", "--seconds: 1e300 is out of range"},
      {"--seed ''", "--seed: \"\" is not a number"},
      {"--data ''", "--data: needs a name"},
      {"--screenshot ''", "--screenshot: needs a file name"},
      {"--seconds -1", "--seconds: -1 is out of range"},
      {"--dt 0", "--dt: 0 is out of range"},
      {"--dt 2", "--dt: 2 is out of range"},
      {"--dt fast", "--dt: \"fast\" is not a number"},
      {"--seed x", "--seed: \"x\" is not a number"},
      {"--seed 1.5", "--seed: \"1.5\" is not a whole number"},
      {"--width 1e9", "--width: 1e9 is out of range"},
      {"--time-of-day 1441", "--time-of-day: 1441 is out of range"},
      {"--mode Oval", "--mode: unknown mode \"Oval\""},
      {"--screen Garage", "--screen: unknown screen \"Garage\""},
      {"--screen", "--screen: needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("ovalon: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ovalon --help"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Usage"), std::string::npos) << "not the whole help: " << r.err;
  }
  Result help = Run("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--seconds", "--mode", "--data", "--autopilot", "--screenshot", "--screen", "--list-screens",
                             "--verbose"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  // A mode in any case is the mode: the same demonstration as its own spelling gives.
  const Result proper = Run("--headless --seconds 1 --mode Dustara");
  ASSERT_EQ(proper.exitCode, 0) << proper.err;
  for (const char* spelling : {"dustara", "DUSTARA", "dUsTaRa"}) {
    SCOPED_TRACE(spelling);
    Result r = Run(std::string("--headless --seconds 1 --mode ") + spelling);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, proper.out);
  }
}

// --list-screens names every screen, and --screen opens each of them (in any case) for a screenshot.
TEST_F(OvalonCommand, EveryListedScreenOpensForAScreenshot) {
  const Result list = Run("--list-screens");
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "Title\nMainMenu\nStatistics\nSettings\n");
  std::istringstream names(list.out);
  for (std::string name; std::getline(names, name);) {
    SCOPED_TRACE(name);
    const std::string shot = Path(name + ".png");
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    Result r = Run("--headless --screen " + lower + " --screenshot " + shot + " --seconds 0.5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 1000) << r.out;
    EXPECT_EQ(Listing(Path("xdg")), "") << "the player's data folder was written";
  }
}

TEST_F(OvalonCommand, RunsNobodyPlaysLeaveThePlayersDataFolderAloneOrUseTheOneNamed) {
  const std::string shot = Path("shot.png");
  struct Case {
    const char* name;
    std::string args;
  };
  // Each writes a save: the demonstration's runs are paid at their wrecks, a screenshot's game saves on quit.
  const Case cases[] = {
      {"demonstration", "--headless --seconds 40 --seed 3"},
      {"autopilot", "--headless --autopilot --seconds 40 --seed 3"},
      {"screenshot", "--headless --screen MainMenu --screenshot " + shot + " --seconds 0.5"},
      {"race screenshot", "--headless --race --autopilot --screenshot " + shot + " --seconds 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Listing(Path("xdg")), "") << "the player's data folder was written";
    EXPECT_EQ(Listing(Path("home")), "") << "the player's home was written";

    const std::string data = Path("named");
    Result named = Run(c.args + " --data " + data);
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_TRUE(fs::exists(data + "/.save/save.qd")) << Listing(data);
    EXPECT_EQ(Listing(Path("xdg")), "");
    fs::remove_all(data);
    fs::remove(shot);
  }
  // A --data that cannot be a folder: one line, exit status 1.
  std::ofstream(Path("a-file")) << "x";
  Result bad = Run("--headless --screenshot " + shot + " --data " + Path("a-file") + "/inside");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
  EXPECT_NE(bad.err.find("data folder"), std::string::npos) << bad.err;
}

}  // namespace
