// A save that dies at any point: after every unit of work of a save (each byte written, each rename), and
// in a child process killed at random moments, the next load must give either the old or the new data.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/Log.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

using savetest::ReadBytes;
using savetest::WriteBytes;
namespace fs = std::filesystem;

class SaveCrashTest : public savetest::SaveStoreTest {
 protected:
  LogCapture m_quiet;  // thousands of recoveries

  struct Files {
    std::optional<std::vector<uint8_t>> save, backup;
  };
  static Files Snapshot() {
    Files f;
    if (fs::exists(GameData::savePath())) f.save = ReadBytes(GameData::savePath());
    if (fs::exists(GameData::backupPath())) f.backup = ReadBytes(GameData::backupPath());
    return f;
  }
  static void Restore(const Files& f) {
    fs::remove_all(GameData::rootPath());
    if (f.save) WriteBytes(GameData::savePath(), *f.save);
    if (f.backup) WriteBytes(GameData::backupPath(), *f.backup);
  }
  static void WriteGeneration(int generation) {
    GameData::SetInt("Generation", generation);
    GameData::SetString("Livery", std::string(static_cast<size_t>(50 + generation * 13), 'a' + generation % 26));
  }
  // The generation a fresh process loads, or -1 when nothing loads.
  static int LoadedGeneration() {
    GameData::ResetForTesting();
    if (GameData::Load() != DataActionResult::Success) return -1;
    return GameData::GetInt("Generation", -1);
  }
};

TEST_F(SaveCrashTest, ACrashAtAnyPointOfASaveLeavesOldOrNewData) {
  // Starting points: the first save ever (no file yet), and a save over a save that already has a backup.
  for (int previous : {0, 2}) {
    SCOPED_TRACE("saves before: " + std::to_string(previous));
    Restore({});
    for (int g = 1; g <= previous; ++g) {
      GameData::ResetForTesting();
      WriteGeneration(g);
      ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    }
    const Files before = Snapshot();
    const int old = previous == 0 ? -1 : previous;

    // The cost of a whole save, in units.
    GameData::ResetForTesting();
    GameData::Load();
    WriteGeneration(previous + 1);
    SaveFile::SetFaultBudget(std::nullopt);
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    const uint64_t total = SaveFile::unitsUsed();
    ASSERT_GT(total, 100u);

    for (uint64_t k = 0; k <= total; ++k) {
      Restore(before);
      GameData::ResetForTesting();
      GameData::Load();
      WriteGeneration(previous + 1);
      SaveFile::SetFaultBudget(k);
      DataActionResult result = GameData::Save();
      SaveFile::SetFaultBudget(std::nullopt);
      ASSERT_EQ(result == DataActionResult::Success, k == total) << "budget " << k;
      EXPECT_EQ(GameData::isDirty(), k < total);

      int loaded = LoadedGeneration();
      if (k < total) {
        ASSERT_TRUE(loaded == old || loaded == previous + 1) << "budget " << k << " loaded " << loaded;
      } else {
        ASSERT_EQ(loaded, previous + 1);
      }
      // Whatever was recovered, the next save goes through and is what a later start sees.
      WriteGeneration(previous + 7);
      ASSERT_EQ(GameData::Save(), DataActionResult::Success) << "budget " << k;
      ASSERT_EQ(LoadedGeneration(), previous + 7) << "budget " << k;
    }
  }
}

TEST_F(SaveCrashTest, ACrashWhileRepairingFromTheBackupLosesNothing) {
  WriteGeneration(1);
  GameData::Save();
  GameData::ResetForTesting();
  GameData::Load();
  WriteGeneration(2);
  GameData::Save();
  WriteBytes(GameData::savePath(), std::vector<uint8_t>(96, 0x5A));  // damaged: the backup holds generation 1
  const Files before = Snapshot();

  GameData::ResetForTesting();
  SaveFile::SetFaultBudget(std::nullopt);
  ASSERT_EQ(GameData::Load(), DataActionResult::Success);
  const uint64_t total = SaveFile::unitsUsed();
  for (uint64_t k = 0; k <= total; ++k) {
    Restore(before);
    GameData::ResetForTesting();
    SaveFile::SetFaultBudget(k);
    EXPECT_EQ(GameData::Load(), DataActionResult::Success) << "budget " << k;
    EXPECT_EQ(GameData::GetInt("Generation"), 1);
    SaveFile::SetFaultBudget(std::nullopt);
    ASSERT_EQ(LoadedGeneration(), 1) << "budget " << k;
  }
}

TEST_F(SaveCrashTest, KillingTheGameMidSaveLeavesOldOrNewData) {
  // The identifier exists before the child starts, as it does in a game that has saved before.
  KeyMaterial::DeviceIdentifier();
  std::mt19937 rng(20240601);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Restore({});
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      GameData::ResetForTesting();
      GameData::Load();
      for (int g = 1;; ++g) {
        GameData::SetInt("Generation", g);
        // A big store, so that a kill often lands inside the write.
        for (int i = 0; i < 400; ++i) GameData::SetString("Text." + std::to_string(i), std::string(200, 'a' + g % 26));
        if (GameData::Save() != DataActionResult::Success) ::_exit(3);
        if (::write(pipeFds[1], &g, sizeof g) != sizeof g) ::_exit(4);
      }
    }
    ::close(pipeFds[1]);
    // Let a few saves complete, then kill at a random moment.
    int last = 0, g = 0;
    while (last < 3 && ::read(pipeFds[0], &g, sizeof g) == sizeof g) last = g;
    ::usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(pipeFds[0], &g, sizeof g) == sizeof g) last = g;
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;

    int loaded = LoadedGeneration();
    EXPECT_TRUE(loaded == last || loaded == last + 1) << "last completed " << last << ", loaded " << loaded;
    if (loaded > 0) {
      EXPECT_EQ(GameData::GetString("Text.399"), std::string(200, 'a' + loaded % 26));
    }
  }
}

}  // namespace
}  // namespace ovalon
