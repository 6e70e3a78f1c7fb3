// A save whose file-system calls fail: each call of a save (open, write, sync, rename, close) fails in turn
// with no space, an I/O error, a refused permission, or a short write on a full disk, over saves from
// different starting folders. After each, the files still load the old data whole, the failure was reported,
// and the next save, with the fault gone, goes through.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "engine/core/Log.h"
#include "game/data/SaveReading.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

using savetest::ReadBytes;
using savetest::WriteBytes;
namespace fs = std::filesystem;

enum class Op { Open, Write, Sync, Rename, Close };
enum class Fault { NoSpace, Io, Permission, ShortWrite };

// Fails the `target`-th call of `op` (and, for a short write, every write after it).
struct Injector {
  Op op = Op::Open;
  Fault fault = Fault::Io;
  int target = -1;
  int calls = 0;
  bool hit = false;

  bool Fails(Op kind) {
    if (kind != op) return false;
    int n = calls++;
    if (n == target) hit = true;
    return fault == Fault::ShortWrite ? n > target : n == target;
  }
  int Errno() const {
    switch (fault) {
      case Fault::NoSpace: case Fault::ShortWrite: return ENOSPC;
      case Fault::Io: return EIO;
      case Fault::Permission: return EACCES;
    }
    return EIO;
  }
};
Injector g_injector;

const SaveFileCalls kFaulty{
    [](const char* path, int flags, mode_t mode) -> int {
      if (g_injector.Fails(Op::Open)) return errno = g_injector.Errno(), -1;
      return ::open(path, flags, mode);
    },
    [](int fd, const void* data, size_t size) -> ssize_t {
      if (g_injector.op == Op::Write && g_injector.fault == Fault::ShortWrite &&
          g_injector.calls == g_injector.target && size > 1) {
        g_injector.Fails(Op::Write);
        return ::write(fd, data, size / 2);  // part of it went down, the rest finds the disk full
      }
      if (g_injector.Fails(Op::Write)) return errno = g_injector.Errno(), -1;
      return ::write(fd, data, size);
    },
    [](int fd) -> int {
      if (g_injector.Fails(Op::Sync)) return errno = g_injector.Errno(), -1;
      return ::fsync(fd);
    },
    [](const char* from, const char* to) -> int {
      if (g_injector.Fails(Op::Rename)) return errno = g_injector.Errno(), -1;
      return ::rename(from, to);
    },
    [](int fd) -> int {
      if (g_injector.Fails(Op::Close)) {
        ::close(fd);  // the descriptor is gone either way
        return errno = g_injector.Errno(), -1;
      }
      return ::close(fd);
    },
};

class SaveFaultTest : public savetest::SaveStoreTest {
 protected:
  void TearDown() override {
    SaveFile::SetCalls(nullptr);
    SaveStoreTest::TearDown();
  }
  // The cash a fresh start would load from the files as they are (-1: nothing loads).
  static int CashOnDisk() {
    const auto sums = SaveFile::ReadChecksums(GameData::rootPath());
    std::vector<SaveReading> r;
    for (const std::string& path : {GameData::savePath(), GameData::backupPath()})
      r.push_back(ReadSaveFile(path, KeyMaterial::IdentifierByte(KeyMaterial::DeviceIdentifier()), sums));
    int i = ChooseSaveReading(r);
    if (i < 0) return -1;
    if (!r[i].sound()) return -2;
    const SaveValue* cash = r[i].data.Find("Cash");
    return cash ? std::get<int32_t>(*cash) : 0;
  }
  using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
  static Files Snapshot() {
    Files f;
    if (fs::exists(GameData::rootPath()))
      for (const auto& e : fs::directory_iterator(GameData::rootPath())) f.emplace_back(e.path(), ReadBytes(e.path()));
    return f;
  }
  static void Restore(const Files& f) {
    fs::remove_all(GameData::rootPath());
    for (const auto& [path, bytes] : f) WriteBytes(path, bytes);
  }
};

TEST_F(SaveFaultTest, EveryFailingCallLeavesTheOldSaveAndIsReported) {
  KeyMaterial::DeviceIdentifier();
  struct Start {
    const char* name;
    int saves;          // saves made before
    bool withoutList;   // the folder of a game that kept no checksums
  };
  const Start starts[] = {{"first save", 0, false}, {"second save", 1, false}, {"third save", 2, false},
                          {"folder without checksums", 2, true}};
  int failures[5] = {};
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    fs::remove_all(GameData::rootPath());
    for (int i = 1; i <= start.saves; ++i) {
      GameData::SetCash(100 * i);
      ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    }
    if (start.withoutList) fs::remove(GameData::rootPath() + "/checksums");
    const Files before = Snapshot();
    const int oldCash = start.saves == 0 ? -1 : 100 * start.saves;

    for (Op op : {Op::Open, Op::Write, Op::Sync, Op::Rename, Op::Close}) {
      for (Fault fault : {Fault::NoSpace, Fault::Io, Fault::Permission, Fault::ShortWrite}) {
        if (fault == Fault::ShortWrite && op != Op::Write) continue;
        for (int target = 0;; ++target) {
          SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " fault " +
                       std::to_string(static_cast<int>(fault)) + " call " + std::to_string(target));
          Restore(before);
          Restart();
          GameData::Load();
          GameData::SetCash(777);
          g_injector = Injector{op, fault, target};
          SaveFile::SetCalls(&kFaulty);
          LogCapture log;
          const DataActionResult result = GameData::Save();
          SaveFile::SetCalls(nullptr);
          if (!g_injector.hit) {
            ASSERT_EQ(result, DataActionResult::Success);
            break;  // every call of this kind has failed once
          }
          if (result == DataActionResult::Fail) {
            ++failures[static_cast<int>(op)];
            EXPECT_EQ(CashOnDisk(), oldCash);
            EXPECT_FALSE(GameData::saveProblem().empty());
            EXPECT_TRUE(log.Contains("Could not save the game")) << log.text();
            EXPECT_FALSE(GameData::playerNotice().empty());
            EXPECT_TRUE(GameData::isDirty());
          } else {
            // Only what follows the last rename may fail unseen: the new save is already whole.
            ASSERT_EQ(result, DataActionResult::Success);
            EXPECT_EQ(CashOnDisk(), 777);
          }
          ASSERT_EQ(GameData::Save(), result == DataActionResult::Fail ? DataActionResult::Success
                                                                         : DataActionResult::NoAction);
          EXPECT_TRUE(GameData::saveProblem().empty());
          EXPECT_FALSE(fs::exists(SaveFile::TempPathFor(GameData::savePath())));
          Restart();
          ASSERT_EQ(GameData::GetCash(), 777);
        }
      }
    }
  }
  for (int op = 0; op < 5; ++op) EXPECT_GT(failures[op], 0) << "op " << op << " never made a save fail";
}

TEST_F(SaveFaultTest, FoldersInTheWayAreReportedAndTheNextSaveTriesAgain) {
  struct Case {
    const char* name;
    std::function<void()> block, unblock;
    const char* cause;
  };
  const std::string root = GameData::rootPath();
  const Case cases[] = {
      {".save is a file", [&] { WriteBytes(root, {'x'}); }, [&] { fs::remove(root); }, "save folder"},
      {"save.qd is a folder", [&] { fs::create_directories(GameData::savePath() + "/x"); },
       [&] { fs::remove_all(GameData::savePath()); }, "Could not rename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    Restart();
    c.block();
    GameData::SetCash(55);
    LogCapture log;
    EXPECT_EQ(GameData::Save(), DataActionResult::Fail);
    EXPECT_NE(GameData::saveProblem().find(c.cause), std::string::npos) << GameData::saveProblem();
    EXPECT_TRUE(log.Contains("Could not save the game"));
    c.unblock();
    EXPECT_EQ(GameData::Save(), DataActionResult::Success);
    Restart();
    EXPECT_EQ(GameData::GetCash(), 55);
  }
}

}  // namespace
}  // namespace ovalon
