// Hostile saves: known keys of the wrong type, bit flips that still decode, lost key files, a file a link
// points the temporary file elsewhere. Each case says which data the store ends up with; none throws.
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "game/data/Nrbf.h"
#include "game/data/SaveKeyRules.h"
#include "game/data/Statistics.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

using savetest::ReadBytes;
using savetest::WriteBytes;
namespace fs = std::filesystem;

// Puts damaged or misleading files where the store looks for its own, restarts it, and checks
// which data wins: the save file, the backup or the defaults. WriteAsGame makes files that count
// as the game's own, so that wrong contents are tested apart from a wrong checksum. Good supplies
// a valid dictionary whose cash amount tells the save from the backup. The last tests cover keys
// that went missing, a link in the temporary file's place and counters at the ends of their range.
class SaveDamageTest : public savetest::SaveStoreTest {
 protected:
  void SetUp() override {
    SaveStoreTest::SetUp();
    // A fixed identifier, so that the key-loss test can expect the identifier byte 'k' after
    // recovery.
    Prefs::SetString(KeyMaterial::PREF_KEY, "k-device");
  }
  // Writes `d` as a file the game wrote (its checksum on the folder's list).
  static void WriteAsGame(const std::string& path, const SaveDictionary& d) {
    std::vector<uint8_t> bytes = SaveFile::Encode(d, KeyMaterial::ForThisDevice());
    WriteBytes(path, bytes);
    // Taken over the very bytes written above; encoding the dictionary a second time for this call
    // need not give the same bytes.
    SaveFile::RecordChecksum(GameData::rootPath(), bytes);
  }
  // Holds int, double and bool values under known keys, so that setting one key wrongly leaves
  // others to prove that the rest survived.
  static SaveDictionary Good(int cash) {
    SaveDictionary d;
    d.Add("Cash", cash);
    d.Add("HIGH_SCORE_DUSTARA", 900);
    d.Add("Stat.Overtakes", 12);
    d.Add("Stat.TimeRaced", 55.5);
    d.Add("OWNS_CAR_abc", true);
    d.Add("RookieCrates", 1);
    return d;
  }
  // Every known key reads through its own getter without an error.
  static void ExpectEveryKnownKeyReads() {
    for (const auto& [key, value] : GameData::Data()) EXPECT_EQ(CheckSaveEntry(key, value), "") << key;
    // AddCash changes the store, so callers compare the data before they call this. It also gives
    // the save that follows something new to write.
    EXPECT_NO_THROW({
      GameData::GetCash();
      GameData::GetHighScore(GameMode::Dustara);
      (void)Statistics::Overtakes.get();
      (void)Statistics::TimeRaced.get();
      GameData::AddCash(1);
    });
  }
  static std::vector<fs::path> KeptAside() {
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(GameData::rootPath()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) kept.push_back(e.path());
    return kept;
  }
};

TEST_F(SaveDamageTest, AKnownKeyOfTheWrongTypeIsDamageTheBackupRepairs) {
  struct Case {
    const char* key;
    SaveValue wrong;
  };
  // Many are near misses, such as 55 where a double belongs or 900.0f where an int does: a value
  // that could be converted still counts as the wrong type. Keys that Good() lacks are added by
  // Set.
  const Case cases[] = {
      {"Cash", std::string("lots")},          {"Cash", 5.0},
      {"HIGH_SCORE_DUSTARA", 900.0f},         {"Stat.Overtakes", std::string("12")},
      {"Stat.TimeRaced", 55},                 {"OWNS_CAR_abc", 1},
      {"RookieCrates", true},                 {"SelectedCar", false},
      {"PowerupUpgrades.Magnet.Duration", 1.0f}, {"Audio.Music.Volume", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (bool bothWrong : {false, true}) {
      SCOPED_TRACE(bothWrong ? "both files" : "save file only");
      // Also removes the files kept aside by the previous round, which would otherwise satisfy the
      // KeptAside check below.
      fs::remove_all(GameData::rootPath());
      SaveDictionary bad = Good(700);
      bad.Set(c.key, c.wrong);
      SaveDictionary backup = Good(500);
      // The backup differs in cash as well, 500 against 700, so the source of the loaded data can
      // be told in both rounds.
      if (bothWrong) backup.Set(c.key, c.wrong);
      WriteAsGame(GameData::backupPath(), backup);
      WriteAsGame(GameData::savePath(), bad);
      Restart();
      LogCapture log;
      ASSERT_EQ(GameData::Load(), DataActionResult::Success);
      EXPECT_TRUE(log.Contains("Failed to load data from path " + GameData::savePath()));
      if (!bothWrong) {
        // The backup is whole: it wins, and the save file with the bad value is kept aside.
        EXPECT_TRUE(savetest::SameEntries(GameData::Data(), backup));
        EXPECT_TRUE(log.Contains("Recovered data from backup"));
      } else {
        // Both hold it wrongly: the key reads as its default, everything else is the save file's.
        EXPECT_FALSE(GameData::HasKey(c.key));
        // Cash 700 and score 900 add up to 1600. Without the score 700 is left, without the cash
        // 900. Had the backup been used, its 500 would give other sums.
        EXPECT_EQ(GameData::GetInt("HIGH_SCORE_DUSTARA") + GameData::GetCash(),
                  std::string(c.key) == "HIGH_SCORE_DUSTARA" ? 700 : std::string(c.key) == "Cash" ? 900 : 1600);
        EXPECT_TRUE(log.Contains("Save key " + std::string(c.key) + " holds the wrong type"));
        // The dropped key makes memory differ from the files, so a save is due.
        EXPECT_TRUE(GameData::isDirty());
      }
      EXPECT_FALSE(KeptAside().empty());
      EXPECT_FALSE(GameData::playerNotice().empty());
      ExpectEveryKnownKeyReads();
      // A bad high score is never written back into the files.
      ASSERT_NE(GameData::Save(), DataActionResult::Fail);
      // Loads what was just saved, to show that the wrong type did not find its way back to disk.
      Restart();
      EXPECT_EQ(GameData::Load(), DataActionResult::Success);
      for (const auto& [key, value] : GameData::Data()) EXPECT_EQ(CheckSaveEntry(key, value), "") << key;
    }
  }
}

TEST_F(SaveDamageTest, ACloudCopyWithAKnownKeyOfTheWrongTypeIsRefused) {
  GameData::SetCash(10);
  SaveDictionary bad = Good(700);
  bad.Set("Stat.Overtakes", std::string("12"));
  // Refused as a whole: the copy also holds a valid Cash of 700, and cash still being 10 shows
  // that nothing of it was taken over.
  EXPECT_THROW(GameData::LoadFromBytes(WriteNrbfDictionary(bad)), NrbfError);
  EXPECT_EQ(GameData::GetCash(), 10);
}

TEST_F(SaveDamageTest, EveryBitFlipThatStillDecodesLosesToTheBackup) {
  GameData::Load();
  GameData::LoadFromBytes(WriteNrbfDictionary(Good(1)));  // the old save (becomes the backup)
  // Two changes that set the current save apart from the older one, so a load shows which file it
  // came from.
  GameData::SetCash(2);
  GameData::SetInt("ContenderCrates", 1);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  const std::vector<uint8_t> good = ReadBytes(GameData::savePath()), backupBytes = ReadBytes(GameData::backupPath());
  const SaveDictionary saved = GameData::Data();
  const SaveDictionary older = SaveFile::Decode(backupBytes, KeyMaterial::ForThisDevice());
  // The list as it stood before any flip. Every round puts it back, so it never learns the
  // checksum of a flipped file.
  const auto folder = ReadBytes(GameData::rootPath() + "/checksums");

  int decodingFlips = 0;
  for (size_t bit = 0; bit < good.size() * 8; ++bit) {
    std::vector<uint8_t> flipped = good;
    // Bit 19, for example, is bit 3 of byte 2, mask 0x08.
    flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    bool decodes = false;
    try {
      // Counts a flip only if it decodes to different entries. One that fails to decode, or
      // decodes to the same data, is skipped.
      decodes = !static_cast<bool>(savetest::SameEntries(SaveFile::Decode(flipped, KeyMaterial::ForThisDevice()), saved));
    } catch (const std::exception&) {
    }
    if (!decodes) continue;
    ++decodingFlips;
    SCOPED_TRACE("bit " + std::to_string(bit));
    // Each round starts from the same three files; the save and load of the round before have
    // changed the folder.
    fs::remove_all(GameData::rootPath());
    WriteBytes(GameData::savePath(), flipped);
    WriteBytes(GameData::backupPath(), backupBytes);
    WriteBytes(GameData::rootPath() + "/checksums", folder);
    Restart();
    LogCapture quiet;
    ASSERT_EQ(GameData::Load(), DataActionResult::Success);
    ASSERT_TRUE(savetest::SameEntries(GameData::Data(), older));
    // The next save does not copy the damage into the backup.
    GameData::SetInt("Cash", 3);
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    ASSERT_TRUE(savetest::SameEntries(SaveFile::Decode(ReadBytes(GameData::backupPath()), KeyMaterial::ForThisDevice()), older));
  }
  // The counts go into the test report, to show how many flips were put to the test.
  RecordProperty("flips", static_cast<int>(good.size() * 8));
  RecordProperty("decodingFlips", decodingFlips);
  EXPECT_GT(decodingFlips, 0) << "no flip decodes: the case shows nothing";
}

TEST_F(SaveDamageTest, ASaveStillOpensWhenItsKeyFilesAreLostOrItComesFromAnotherInstallation) {
  for (const char* lost : {"prefs and device id", "another identifier"}) {
    SCOPED_TRACE(lost);
    fs::remove_all(GameData::rootPath());
    // The first round deletes the preferences, so the identifier has to be set again for the
    // second.
    Prefs::SetString(KeyMaterial::PREF_KEY, "k-device");
    Restart();
    GameData::SetCash(4321);
    GameData::SetInt("Stat.Overtakes", 8);
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    GameData::SetCash(4444);
    // The second save moves 4321 to the backup, so both files exist before the key is lost.
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    if (std::string(lost) == "another identifier") {
      Prefs::SetString(KeyMaterial::PREF_KEY, "z-elsewhere");
    } else {
      // Both the values in memory and the files must go, or the old identifier could come back
      // from either.
      Prefs::DeleteAll();
      fs::remove(dir() + "/prefs.json");
      fs::remove(dir() + "/device-id");
    }
    Restart();
    ASSERT_EQ(GameData::Load(), DataActionResult::Success);
    EXPECT_EQ(GameData::GetCash(), 4444);
    EXPECT_EQ(KeyMaterial::IdentifierByte(KeyMaterial::DeviceIdentifier()), 'k');  // the files' own key
    // Saved and loaded again: the files stay good, the backup keeps the previous save.
    GameData::SetCash(5000);
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    Restart();
    // No Load call comes first: the value must be there after a restart without one.
    EXPECT_EQ(GameData::GetCash(), 5000);
    const SaveDictionary backup = SaveFile::Decode(ReadBytes(GameData::backupPath()), KeyMaterial::ForThisDevice());
    ASSERT_TRUE(backup.Find("Cash"));
    EXPECT_EQ(std::get<int32_t>(*backup.Find("Cash")), 4444);
  }
}

TEST_F(SaveDamageTest, TheTemporaryFileNeverWritesThroughALink) {
  // This save creates the folder that the link is placed in.
  GameData::SetCash(1);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  const std::string victim = dir() + "/victim.txt";
  WriteBytes(victim, {'k', 'e', 'e', 'p'});
  ASSERT_EQ(::symlink(victim.c_str(), SaveFile::TempPathFor(GameData::savePath()).c_str()), 0);
  GameData::SetCash(2);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  // Had the temporary file been opened through the link, these four bytes would be replaced by
  // save data. The check after the restart shows that the save itself still took place.
  EXPECT_EQ(ReadBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  Restart();
  EXPECT_EQ(GameData::GetCash(), 2);
}

TEST_F(SaveDamageTest, CashAndCountersStopAtTheirLimits) {
  GameData::SetCash(2147483000);
  // The sum would be 2147485050, which is 1403 above the int32 maximum, so cash stops at
  // 2147483647.
  GameData::AddCash(2050);
  EXPECT_EQ(GameData::GetCash(), std::numeric_limits<int32_t>::max());
  GameData::AddCash(5);
  EXPECT_EQ(GameData::GetCash(), std::numeric_limits<int32_t>::max());
  // The full amounts count as earned, 2050 + 5, although cash had room for just 647 of them.
  EXPECT_EQ(Statistics::MoneyEarned.get(), 2055);
  Statistics::Overtakes = std::numeric_limits<int32_t>::max() - 1;
  Statistics::Overtakes += 5;
  EXPECT_EQ(Statistics::Overtakes.get(), std::numeric_limits<int32_t>::max());
  GameData::SetInt("RookieCrates", std::numeric_limits<int32_t>::max());
  GameData::IncrementInt("RookieCrates");
  EXPECT_EQ(GameData::GetInt("RookieCrates"), std::numeric_limits<int32_t>::max());
  // Three above the minimum, so taking 10 off would wrap round to a large positive number if it
  // did not stop.
  Statistics::MoneyEarned = std::numeric_limits<int32_t>::min() + 3;
  GameData::RemoveCash(10);
  EXPECT_EQ(Statistics::MoneyEarned.get(), std::numeric_limits<int32_t>::min());
  // The price is exactly the cash left after the 10 removed above, so a purchase that empties the
  // purse is allowed.
  EXPECT_TRUE(GameData::MakePurchase(std::numeric_limits<int32_t>::max() - 10));
  Statistics::MoneySpent = std::numeric_limits<int32_t>::max();
  GameData::SetCash(10);
  // A full counter must not block the purchase; it just stays at its maximum.
  EXPECT_TRUE(GameData::MakePurchase(10));
  EXPECT_EQ(Statistics::MoneySpent.get(), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace ovalon
