// The save as the programs meet it: ovalon-sim on a data folder whose save cannot be written, or whose save
// holds values the game must not trust, or that another program is using; the numbers at their limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Prefs.h"
#include "game/data/DataFolderLock.h"
#include "game/data/GameData.h"
#include "game/data/KeyMaterial.h"
#include "game/data/SaveFile.h"
#include "support/RunCommand.h"
#include "support/TestDataFolder.h"

namespace ovalon::test {
namespace {

namespace fs = std::filesystem;

// Runs ovalon-sim, and once ovalon itself, on a data folder this process has prepared, and judges
// them by exit status, error text and the save they leave. Saves are written here either by
// blocking their path or by encoding a dictionary directly, which gets values past the checks of
// GameData. Reading a result back needs the in-memory state dropped first, since the program ran
// in another process.
class SavePrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    GameData::ResetForTesting();
    Prefs::SetString(KeyMaterial::PREF_KEY, "s-device");
  }
  void TearDown() override { GameData::ResetForTesting(); }

  CommandResult Sim(const std::string& args) const {
    // The error output goes to a file outside the data folder under test, and the process id in
    // its name keeps test processes running side by side apart.
    return RunCommand(std::string(OVALON_BINARY_DIR) + "/app/ovalon-sim --data '" + folder.path() + "' " + args,
                      (fs::temp_directory_path() / ("ovalon-save-programs-" + std::to_string(::getpid()) + ".txt")).string());
  }
  // Takes the last line that is not empty, as a run without --quiet may print others before it.
  // Text that is not JSON gives a discarded value instead of an exception, so callers check
  // is_object() first.
  static nlohmann::json Summary(const CommandResult& r) {
    std::string out = r.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // Without a newline the whole text is the line; otherwise it starts one past the last newline.
    size_t nl = out.rfind('\n');
    return nlohmann::json::parse(out.substr(nl == std::string::npos ? 0 : nl + 1), nullptr, false);
  }
  // Writes a save holding `d` (both files), as a game that trusted any value could have written it.
  void WriteSave(const SaveDictionary& d) const {
    // Needs the identifier from SetUp, from which the key is made.
    const std::vector<uint8_t> bytes = SaveFile::Encode(d, KeyMaterial::ForThisDevice());
    // An output stream creates no folders, so the save folder must exist before the files are
    // opened.
    fs::create_directories(GameData::rootPath());
    // Both files get the same bytes, so falling back to the backup could not hide a bad value.
    for (const std::string& path : {GameData::savePath(), GameData::backupPath()})
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
  }

  TestDataFolder folder;
};

TEST_F(SavePrograms, ASaveThatCannotBeWrittenFailsTheRunNamingTheCause) {
  struct Case {
    const char* name;
    std::function<void()> block;
    const char* cause;
  };
  // The first case puts a file where the save folder belongs; the second puts a folder, and one
  // that is not empty, where the save file belongs.
  const Case cases[] = {
      {".save is a file", [&] { std::ofstream(GameData::rootPath()) << "x"; }, "save folder"},
      {"save.qd is a folder", [&] { fs::create_directories(GameData::savePath() + "/inside"); }, "save.qd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the obstacle of the case before: with a file still at the root path, the second case
    // could not create its folders.
    fs::remove_all(GameData::rootPath());
    c.block();
    const CommandResult r = Sim("--quiet --seconds 10");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_EQ(r.err.rfind("ovalon-sim: the game could not be saved: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
  }
}

TEST_F(SavePrograms, ValuesOfTheWrongTypeReadAsDefaultsAndCashStopsAtItsLimit) {
  SaveDictionary d;
  // This is 47 below 2147483647, the largest 32-bit int, so a payout above 47 would overflow in a
  // plain addition.
  d.Add("Cash", 2147483600);
  d.Add("Stat.RacesComplete", std::string("many"));
  d.Add("HIGH_SCORE_OVALON", 1.5f);
  d.Add("Stat.TimeRaced", 7);
  WriteSave(d);
  const CommandResult r = Sim("--seconds 40 --bot expert");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Save key Stat.RacesComplete holds the wrong type"), std::string::npos) << r.err;
  const nlohmann::json summary = Summary(r);
  ASSERT_TRUE(summary.is_object()) << r.out;
  ASSERT_GT(summary["coins"].get<int>(), 0) << "the run paid nothing: the limit is not reached";
  EXPECT_EQ(summary["cash"], 2147483647);

  // Drops what this process holds, so the values below come from the files the simulator wrote.
  GameData::ResetForTesting();
  Prefs::Reload();
  EXPECT_EQ(GameData::GetCash(), 2147483647);
  // The string counted as 0 and the one finished race was added to it.
  EXPECT_EQ(GameData::GetInt("Stat.RacesComplete"), 1);
  EXPECT_GT(GameData::GetInt("HIGH_SCORE_OVALON"), 0);
}

TEST_F(SavePrograms, ASecondProgramOnTheFolderIsRefusedAndAKilledOneBlocksNothing) {
  {
    // Held only until the end of this block, so that the child process below can take the lock
    // itself.
    DataFolderLock held;
    std::string error;
    ASSERT_TRUE(held.Acquire(folder.path(), &error)) << error;
    const CommandResult r = Sim("--quiet --seconds 1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ovalon-sim: the data folder " + folder.path() +
                         " is in use by another copy of the game; close it first\n");
    const CommandResult game = RunCommand(std::string(OVALON_BINARY_DIR) + "/app/ovalon --headless --seconds 1 --data '" +
                                              folder.path() + "'",
                                          folder.File("game-err.txt"));
    EXPECT_EQ(game.exitCode, 1);
    EXPECT_NE(game.err.find("the data folder " + folder.path() + " is in use"), std::string::npos) << game.err;
  }
  // A program killed while it holds the lock.
  int ready[2];
  // The pipe tells the parent when the child has tried for the lock, so no guessed delay is
  // needed.
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DataFolderLock lock;
    // Sends 1 if the lock was taken and 0 if not, then sleeps with it held. The child leaves
    // through _exit, so it never runs the rest of the tests or their cleanup.
    char ok = lock.Acquire(folder.path(), nullptr) ? 1 : 0;
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  // Shows that the child's lock does refuse others; without this the success after the kill would
  // prove nothing.
  EXPECT_EQ(Sim("--quiet --seconds 1").exitCode, 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL runs no destructor, so the child never gave the lock back itself, and waitpid has made
  // sure it is gone by now.
  const CommandResult r = Sim("--quiet --seconds 1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace ovalon::test
