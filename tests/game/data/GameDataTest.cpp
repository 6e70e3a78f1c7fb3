// The save store: loading and saving with the backup, the typed accessors and their one-type-per-key rule,
// the composite forms, cash and high scores.
#include <sys/stat.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/data/DesCipher.h"
#include "game/data/Nrbf.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

using savetest::ReadBytes;
using savetest::WriteBytes;
namespace fs = std::filesystem;

// Adds a quick way to get a save file on disk to the shared store fixture, whose Restart drops
// what is in memory so that the next access reads the file again.
class GameDataTest : public savetest::SaveStoreTest {
 protected:
  // A store with a few values saved to disk, then forgotten as by a restart.
  void SaveSome(int cash) {
    // The car's name carries the amount, so stores saved with different amounts differ in a text
    // value as well.
    GameData::SetInt("Cash", cash);
    GameData::SetString("SelectedCar", "car-" + std::to_string(cash));
    // A failed ASSERT ends this helper only, not the test that called it; that test runs on
    // without the restart.
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    Restart();
  }
};

TEST_F(GameDataTest, FirstStartReadsDefaultsAndTheFirstSaveMakesNoBackup) {
  EXPECT_FALSE(GameData::isLoaded());
  // No file is not an error: the store counts as loaded and empty, and the second call finds
  // nothing left to do.
  EXPECT_EQ(GameData::Load(), DataActionResult::NoAction);
  EXPECT_TRUE(GameData::isLoaded());
  EXPECT_EQ(GameData::Load(), DataActionResult::NoAction);
  EXPECT_FALSE(Prefs::GetString(KeyMaterial::PREF_KEY).empty());  // the identifier is made on the first load

  EXPECT_EQ(GameData::GetCash(), 0);
  // Without a stored value the getters give the caller's default, or else an empty value of their
  // type. The solid colour differs from the plain one in its alpha, which is 1 and not 0.
  EXPECT_EQ(GameData::GetInt("QualityLevel", 2), 2);
  EXPECT_TRUE(GameData::GetBool("CloudSave.Autosave", true));
  EXPECT_EQ(GameData::GetString("SelectedCar", ""), "");
  EXPECT_EQ(GameData::GetTime("LastDailyReward"), DateTime::MinValue());
  EXPECT_EQ(GameData::GetColor("c"), Color(0, 0, 0, 0));
  EXPECT_EQ(GameData::GetSolidColor("c"), Color(0, 0, 0, 1));
  EXPECT_EQ(GameData::GetVector3("v"), Vector3(0, 0, 0));
  float x, y;
  // The defaults are given per component, and both outputs are written even when nothing is
  // stored, so x and y need no values beforehand.
  GameData::GetFloat2("v", x, y, 3, 4);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);

  // Nothing changed: no save, no folder.
  EXPECT_EQ(GameData::Save(), DataActionResult::NoAction);
  EXPECT_FALSE(fs::exists(GameData::rootPath()));

  GameData::SetInt("Cash", 10);
  EXPECT_EQ(GameData::Save(), DataActionResult::Success);
  EXPECT_TRUE(fs::exists(GameData::savePath()));
  // There was no earlier file to keep. The backup appears with the second save, as the next test
  // shows.
  EXPECT_FALSE(fs::exists(GameData::backupPath()));
  EXPECT_FALSE(GameData::isDirty());
}

TEST_F(GameDataTest, EachSaveKeepsThePreviousFileAsTheBackup) {
  SaveSome(100);
  const std::vector<uint8_t> first = ReadBytes(GameData::savePath());
  // The helper ended with a restart, so this setter first loads the file; otherwise the second
  // save would lose the selected car.
  GameData::SetInt("Cash", 200);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  // The backup is the earlier file byte for byte, not the old values written again.
  EXPECT_EQ(ReadBytes(GameData::backupPath()), first);
  EXPECT_NE(ReadBytes(GameData::savePath()), first);

  // A save with nothing changed touches neither file.
  struct stat before{}, after{};
  ::stat(GameData::savePath().c_str(), &before);
  const std::vector<uint8_t> second = ReadBytes(GameData::savePath());
  EXPECT_EQ(GameData::Save(), DataActionResult::NoAction);
  ::stat(GameData::savePath().c_str(), &after);
  EXPECT_EQ(ReadBytes(GameData::savePath()), second);
  EXPECT_EQ(ReadBytes(GameData::backupPath()), first);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(GameDataTest, DamagedSaveIsRecoveredFromTheBackupAndRepaired) {
  // Two saves are needed: the backup then holds 100 and the save file 200, so the amount read
  // later tells which of the two was used.
  SaveSome(100);
  GameData::Load();
  GameData::SetInt("Cash", 200);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  Restart();

  // Damage of several kinds: garbage, a cut file, one flipped byte, an empty file.
  const std::vector<uint8_t> good = ReadBytes(GameData::savePath());
  std::vector<uint8_t> flipped = good;
  // Flips a single bit in the middle of the file. The length stays right, so the damage has to be
  // noticed from the contents.
  flipped[flipped.size() / 2] ^= 0x20;
  for (const auto& damaged : {std::vector<uint8_t>(64, 0xAB),
                              std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), flipped,
                              std::vector<uint8_t>()}) {
    // The rounds can follow one another because a recovery leaves the backup as it was and puts
    // its contents back into the save file, which this line then damages anew.
    WriteBytes(GameData::savePath(), damaged);
    Restart();
    LogCapture log;
    // A recovery counts as a success for the caller; that the latest save was lost is seen only in
    // the log and in the older amount.
    EXPECT_EQ(GameData::Load(), DataActionResult::Success);
    EXPECT_EQ(GameData::GetCash(), 100);
    EXPECT_TRUE(log.Contains("Failed to load data from path " + GameData::savePath()));
    EXPECT_TRUE(log.Contains("Recovered data from backup " + GameData::backupPath()));
    EXPECT_EQ(ReadBytes(GameData::savePath()), ReadBytes(GameData::backupPath()));
  }
}

TEST_F(GameDataTest, BothDamagedStartsEmptyAndKeepsBothFilesAside) {
  SaveSome(100);
  // The two differ in content and length, so each can be recognised among the files kept later.
  const std::vector<uint8_t> junk(40, 0x11), junk2(16, 0x22);
  WriteBytes(GameData::savePath(), junk);
  WriteBytes(GameData::backupPath(), junk2);
  LogCapture log;
  // The load fails, yet the store is left loaded, empty and unchanged. The game can go on, and a
  // second load does not try the same files again.
  EXPECT_EQ(GameData::Load(), DataActionResult::Fail);
  EXPECT_TRUE(GameData::isLoaded());
  EXPECT_FALSE(GameData::isDirty());
  EXPECT_TRUE(GameData::Data().empty());
  EXPECT_TRUE(log.Contains("Failed to load data from path " + GameData::savePath()));
  EXPECT_TRUE(log.Contains("Failed to load data from path " + GameData::backupPath()));
  EXPECT_NE(GameData::playerNotice().find("could not be read"), std::string::npos) << GameData::playerNotice();
  EXPECT_EQ(GameData::Load(), DataActionResult::NoAction);

  // The unreadable files are kept under dated names; the next saves never touch them.
  GameData::SetInt("Cash", 5);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  GameData::SetInt("Cash", 6);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  std::vector<std::vector<uint8_t>> kept;
  for (const auto& entry : std::filesystem::directory_iterator(GameData::rootPath()))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) kept.push_back(ReadBytes(entry.path()));
  // A directory is listed in no fixed order. Sorted by content, the 0x11 bytes come before the
  // 0x22 bytes.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::vector<uint8_t>>{junk, junk2}));
  Restart();
  EXPECT_EQ(GameData::GetCash(), 6);
}

TEST_F(GameDataTest, KeyMaterialReplacesTheThirdKeyByteAndTheSixthIvByte) {
  SaveCipherSettings s;
  // The identifier's first character, Q, goes into both tables, at index 2 of the key and index 5
  // of the iv. The loop checks that the seven other bytes of each keep the values from the
  // settings.
  KeyMaterial km = KeyMaterial::FromIdentifier("Q-device", s);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(km.key[i], i == 2 ? 'Q' : s.keyTable[i]) << i;
    EXPECT_EQ(km.iv[i], i == 5 ? 'Q' : s.ivTable[i]) << i;
  }
  // The two bytes C3 A9 are one accented letter in UTF-8. It lies outside ASCII and is replaced by
  // a question mark, so such identifiers give the same key as one that starts with "?". Existing
  // saves depend on this staying so.
  EXPECT_EQ(KeyMaterial::FromIdentifier("\xC3\xA9t\xC3\xA9", s).key[2], '?');
  EXPECT_EQ(KeyMaterial::FromIdentifier("\xC3\xA9", s).key, KeyMaterial::FromIdentifier("?", s).key);
}

TEST_F(GameDataTest, ValuesSurviveARestartWithTheirTypes) {
  SaveDictionary expected = savetest::EveryTypeDictionary();
  for (const auto& [key, value] : expected) {
    // Picks the setter from the type the value has in the dictionary. The last branch takes
    // whatever is not a number or a bool, so a new type in the dictionary needs a branch of its
    // own unless SetString accepts it.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int32_t>) GameData::SetInt(key, v);
          else if constexpr (std::is_same_v<T, bool>) GameData::SetBool(key, v);
          else if constexpr (std::is_same_v<T, float>) GameData::SetFloat(key, v);
          else if constexpr (std::is_same_v<T, double>) GameData::SetDouble(key, v);
          else GameData::SetString(key, v);
        },
        value);
  }
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  Restart();
  EXPECT_EQ(GameData::Load(), DataActionResult::Success);
  // Compares what was read from disk with the dictionary itself, so a value that came back under
  // another type would not match.
  EXPECT_TRUE(savetest::SameEntries(GameData::Data(), expected));
}

TEST_F(GameDataTest, AKeyKeepsItsTypeAndAWrongTypeChangesNothing) {
  GameData::SetInt("k", 7);
  GameData::SetFloat("f", 1.5f);
  GameData::SetString("s", "text");
  GameData::SetBool("b", true);
  // Saved so that the store starts out unchanged: the check of isDirty further down then proves
  // that none of the refused calls marked it.
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);

  // There is no conversion between types, not even from a whole number to a double, and the
  // getters are as strict as the setters.
  EXPECT_THROW(GameData::SetFloat("k", 2.0f), InvalidCastError);
  EXPECT_THROW(GameData::SetDouble("k", 2.0), InvalidCastError);
  EXPECT_THROW(GameData::SetBool("k", true), InvalidCastError);
  EXPECT_THROW(GameData::SetString("k", "7"), InvalidCastError);
  EXPECT_THROW(GameData::SetInt("f", 1), InvalidCastError);
  // Times are stored as text, so for this rule SetTime writes a string.
  EXPECT_THROW(GameData::SetTime("b", DateTime::UtcNow()), InvalidCastError);
  EXPECT_THROW(GameData::IncrementInt("s"), InvalidCastError);
  EXPECT_THROW(GameData::GetFloat("k"), InvalidCastError);
  EXPECT_THROW(GameData::GetInt("s"), InvalidCastError);
  EXPECT_THROW(GameData::GetDouble("f"), InvalidCastError);
  EXPECT_EQ(GameData::GetInt("k"), 7);
  EXPECT_EQ(GameData::GetFloat("f"), 1.5f);
  EXPECT_FALSE(GameData::isDirty());

  // A composite value: one wrong component stops the whole write.
  GameData::SetColor("paint", Color(0.1f, 0.2f, 0.3f, 0.4f));
  GameData::Save();
  // The key has to be deleted first, as a float key would refuse the whole number. The colour is
  // now spread over paint_0 to paint_3 with the wrong type in the third place.
  GameData::DeleteKey("paint_2");
  GameData::SetInt("paint_2", 9);
  EXPECT_THROW(GameData::SetColor("paint", Color(1, 1, 1, 1)), InvalidCastError);
  // The first component would come before the faulty one. That it still holds 0.1 shows that all
  // the types are checked before anything is written.
  EXPECT_EQ(GameData::GetFloat("paint_0"), 0.1f);
  EXPECT_EQ(GameData::GetFloat("paint_3"), 0.4f);
}

TEST_F(GameDataTest, SettersMarkDirtyAndSaveWhenAsked) {
  GameData::SetInt("k", 1);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  GameData::SetInt("k", 1);  // the same value still counts as a change
  EXPECT_TRUE(GameData::isDirty());
  GameData::Save();

  // The last argument asks for a save at once, which is why the store is clean right after the
  // call.
  GameData::SetInt("k", 2, true);
  EXPECT_FALSE(GameData::isDirty());
  GameData::SetFloat3("pos", 1, 2, 3, true);
  EXPECT_FALSE(GameData::isDirty());
  GameData::IncrementInt("k", true);
  // Not saved, and the restart drops it, while the increment before it was saved and brings k from
  // 2 to 3.
  GameData::IncrementInt("fresh");
  Restart();
  EXPECT_EQ(GameData::GetInt("k"), 3);
  EXPECT_EQ(GameData::GetVector3("pos"), Vector3(1, 2, 3));
  EXPECT_FALSE(GameData::HasKey("fresh"));
}

TEST_F(GameDataTest, DeletingKeys) {
  GameData::SetInt("a", 1);
  GameData::SetInt("b", 2);
  GameData::Save();
  // Caught by hand because the text of the message is checked too, which EXPECT_THROW does not do.
  try {
    GameData::DeleteKey("missing");
    ADD_FAILURE() << "no error";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Key missing was not found.");
  }
  // The failed delete must leave the store unmarked, or the next save would write the file again
  // for nothing.
  EXPECT_FALSE(GameData::isDirty());
  GameData::DeleteKey("a", true);
  Restart();
  EXPECT_FALSE(GameData::HasKey("a"));
  EXPECT_TRUE(GameData::HasKey("b"));
  GameData::DeleteAll(true);
  Restart();
  EXPECT_TRUE(GameData::Data().empty());
  // Data() in the line before has already loaded the store, so there is nothing left to load, even
  // though a file of an empty store exists.
  EXPECT_EQ(GameData::Load(), DataActionResult::NoAction);
  GameData::SetInt("a", 5);  // a deleted key may take another type
  // The type is bound to the key only while the key exists, so deleting it is the way to change a
  // type.
  GameData::DeleteKey("a");
  GameData::SetString("a", "now text");
  EXPECT_EQ(GameData::GetString("a"), "now text");
}

TEST_F(GameDataTest, CompositeForms) {
  GameData::SetColor("body", Color(0.1f, 0.2f, 0.3f, 0.5f));
  EXPECT_EQ(GameData::GetColor("body"), Color(0.1f, 0.2f, 0.3f, 0.5f));
  EXPECT_EQ(GameData::GetSolidColor("body"), Color(0.1f, 0.2f, 0.3f, 1.0f));
  // A solid colour stores three components and drops the alpha. Read back as a full colour, the
  // missing fourth part comes from the default, here 0.25.
  GameData::SetSolidColor("rim", Color(0.9f, 0.8f, 0.7f, 0.0f));
  EXPECT_FALSE(GameData::HasKey("rim_3"));
  EXPECT_EQ(GameData::GetColor("rim", Color(0, 0, 0, 0.25f)), Color(0.9f, 0.8f, 0.7f, 0.25f));
  GameData::SetVector2("decal.pos", Vector2(4, -5));
  EXPECT_FLOAT_EQ(GameData::GetFloat("decal.pos_1"), -5);
  // The parts are stored as separate keys, _0 and _1 for two of them, so a longer vector can be
  // read from the same name. The parts that were not stored come from the default, the two nines.
  EXPECT_EQ(GameData::GetVector4("decal.pos", Vector4(9, 9, 9, 9)), Vector4(4, -5, 9, 9));
}

TEST_F(GameDataTest, TimesKeepTheirKind) {
  DateTime utc = DateTime::FromParts(2024, 1, 1, 12, 0, 0, 0, DateTimeKind::Utc);
  // A tick is 100 ns, so these are 0.1234567 s, the seven decimals seen in the text below.
  utc.ticks += 1234567;  // sub-second ticks survive
  DateTime plain = DateTime::FromParts(2023, 12, 31, 23, 59, 59, 999);
  DateTime local = DateTime::FromParts(2024, 7, 14, 9, 30, 0, 0, DateTimeKind::Local);
  GameData::SetTime("utc", utc);
  GameData::SetTime("plain", plain);
  GameData::SetTime("local", local);
  // The end of the text carries the kind: Z for UTC, nothing for an unspecified time, an offset
  // for a local one.
  EXPECT_EQ(GameData::GetString("utc"), "2024-01-01T12:00:00.1234567Z");
  EXPECT_EQ(GameData::GetString("plain"), "2023-12-31T23:59:59.9990000");
  const std::string localText = GameData::GetString("local");
  EXPECT_EQ(localText.substr(0, 27), "2024-07-14T09:30:00.0000000");
  // 27 characters of date and time are followed by six such as +02:00, 33 in all. The offset
  // depends on the machine that runs the test, so only its sign is looked at.
  EXPECT_TRUE(localText.size() == 33 && (localText[27] == '+' || localText[27] == '-')) << localText;

  GameData::Save();
  Restart();
  for (auto [key, expected] : {std::pair{"utc", utc}, {"plain", plain}, {"local", local}}) {
    DateTime t = GameData::GetTime(key);
    EXPECT_EQ(t.ticks, expected.ticks) << key;
    EXPECT_EQ(t.kind, expected.kind) << key;
  }

  // An offset time written elsewhere reads as the same instant in this device's zone.
  GameData::SetString("remote", "2024-01-01T14:00:00.0000000+02:00");
  // 14:00 at +02:00 is 12:00 UTC. The comparison is made in UTC so that it holds in any zone the
  // test runs in.
  EXPECT_EQ(GameData::GetTime("remote").ToUniversalTime().ticks, DateTime::FromParts(2024, 1, 1, 12).ticks);
  EXPECT_EQ(GameData::GetTime("remote").kind, DateTimeKind::Local);

  DateTime fallback = DateTime::FromParts(2000, 1, 1);
  GameData::SetString("empty", "");
  EXPECT_EQ(GameData::GetTime("empty", fallback), fallback);
  EXPECT_EQ(GameData::GetTime("empty"), DateTime::MinValue());
  EXPECT_EQ(GameData::GetTime("absent", fallback), fallback);
  GameData::SetString("garbled", "yesterday");
  // Text that is no time is treated like an empty or a missing value: the default comes back and
  // no error is raised.
  EXPECT_EQ(GameData::GetTime("garbled", fallback), fallback);
}

TEST_F(GameDataTest, BytesForTheCloudCopy) {
  auto expectNotLoaded = [](const std::function<void()>& op) {
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const InvalidOperationError& e) {
      EXPECT_STREQ(e.what(), "Data must be loaded before any operations can be performed.");
    }
  };
  // Unlike the getters and setters, these two do not load the store by themselves, so they refuse
  // to work before something else has loaded it.
  expectNotLoaded([] { GameData::GetBytes(); });
  expectNotLoaded([] { GameData::LoadFromBytes(std::vector<uint8_t>{}); });

  GameData::SetInt("Cash", 300);
  GameData::Save();
  const std::vector<uint8_t> bytes = GameData::GetBytes();
  // The bytes can be read straight by ReadNrbfDictionary, with no decryption step in between.
  EXPECT_EQ(ReadNrbfDictionary(bytes), GameData::Data());

  // Undecodable bytes leave the store as it was.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_THROW(GameData::LoadFromBytes(cut), NrbfError);
  EXPECT_EQ(GameData::GetCash(), 300);
  EXPECT_FALSE(GameData::isDirty());

  // Another installation's copy replaces the store and reaches the disk at once.
  SaveDictionary other;
  other.Add("Cash", 999);
  other.Add("HIGH_SCORE_DUSTARA", 4242);
  GameData::LoadFromBytes(WriteNrbfDictionary(other));
  EXPECT_FALSE(GameData::isDirty());
  // Restarting without a call to Save proves that LoadFromBytes wrote the file itself.
  Restart();
  EXPECT_EQ(GameData::GetCash(), 999);
  EXPECT_EQ(GameData::GetHighScore(GameMode::Dustara), 4242);
  EXPECT_FALSE(GameData::HasKey("SelectedCar"));
}

TEST_F(GameDataTest, UnloadSavesThenForgets) {
  GameData::SetInt("Cash", 7);
  EXPECT_EQ(GameData::Unload(), DataActionResult::Success);
  EXPECT_FALSE(GameData::isLoaded());
  EXPECT_FALSE(GameData::isDirty());
  EXPECT_EQ(GameData::GetCash(), 7);  // loaded again from the file
  // The read above loaded the store again but changed nothing, so this time there is nothing to
  // save.
  EXPECT_EQ(GameData::Unload(), DataActionResult::NoAction);
}

TEST_F(GameDataTest, FailedSaveKeepsTheStoreDirty) {
  GameData::SetInt("Cash", 1);
  fs::create_directories(dir());
  // With a plain file under the folder's name the folder cannot be created, which makes the save
  // fail without depending on access rights.
  WriteBytes(GameData::rootPath(), {1, 2, 3});  // a file where the folder should be
  EXPECT_EQ(GameData::Save(), DataActionResult::Fail);
  // The mark has to survive the failure: if it were cleared, the next save would take the store as
  // unchanged and the amount would be lost.
  EXPECT_TRUE(GameData::isDirty());
  EXPECT_EQ(GameData::GetCash(), 1);
  fs::remove(GameData::rootPath());
  EXPECT_EQ(GameData::Save(), DataActionResult::Success);
}

TEST_F(GameDataTest, Cash) {
  GameData::AddCash(100);
  EXPECT_FALSE(GameData::isDirty());  // saved at once
  EXPECT_TRUE(GameData::CanBuy(100));
  EXPECT_FALSE(GameData::CanBuy(101));

  // The stored amount goes to 100 - 150 = -50, while GetCash shows no less than 0. The earnings go
  // down by the same 150.
  GameData::RemoveCash(150);  // taking back more than there is
  EXPECT_EQ(GameData::GetCash(), 0);
  EXPECT_EQ(GameData::GetInt("Cash"), -50);
  EXPECT_EQ(GameData::GetInt("Stat.MoneyEarned"), -50);
  GameData::AddCash(30);
  // Adding starts from the 0 that GetCash shows and not from the stored -50, so the result is 30.
  // The earnings have no such floor and go from -50 to -20.
  EXPECT_EQ(GameData::GetCash(), 30);
  EXPECT_EQ(GameData::GetInt("Stat.MoneyEarned"), -20);

  // A refused purchase writes nothing at all: the statistic is not even created and the store
  // stays clean.
  EXPECT_FALSE(GameData::MakePurchase(31));
  EXPECT_EQ(GameData::GetCash(), 30);
  EXPECT_FALSE(GameData::HasKey("Stat.MoneySpent"));
  EXPECT_FALSE(GameData::isDirty());
  EXPECT_TRUE(GameData::MakePurchase(30));
  EXPECT_EQ(GameData::GetCash(), 0);
  EXPECT_EQ(GameData::GetInt("Stat.MoneySpent"), 30);
  Restart();
  EXPECT_EQ(GameData::GetInt("Stat.MoneySpent"), 30);
  GameData::SetCash(12);
  // SetCash leaves the saving to the caller, unlike AddCash and MakePurchase, whose results are on
  // disk when they return.
  EXPECT_TRUE(GameData::isDirty());
}

TEST_F(GameDataTest, HighScoresReportBeforeStoringAndOnlyWhenBeaten) {
  std::vector<std::pair<int, int>> reported;
  // The reporter runs while the old score is still stored, so it can compare the new score with
  // the one before.
  GameData::SetLeaderboardReporter([&](GameMode mode, int score) {
    reported.emplace_back(static_cast<int>(mode), score);
    EXPECT_NE(GameData::GetCurrentHighScore(), score);  // not stored yet
  });
  int mode = 0;
  // Reads the local variable through a reference, so setting mode in the loop changes the current
  // game mode for the store.
  GameData::SetGameModeProvider([&] { return static_cast<GameMode>(mode); });

  struct Case {
    int mode;
    const char* key;
  };
  // 7 is none of the three modes with a key of their own here. It is treated as the first one,
  // both for the key and for the mode passed to the reporter.
  for (Case c : {Case{0, "HIGH_SCORE_OVALON"}, Case{1, "HIGH_SCORE_DUSTARA"}, Case{2, "HIGH_SCORE_MIRREX"},
                 Case{7, "HIGH_SCORE_OVALON"}}) {
    SCOPED_TRACE(c.key);
    mode = c.mode;
    reported.clear();
    // The last case shares its key with the first, whose 500 would keep the new score from
    // counting.
    GameData::SetInt(c.key, 0);
    GameData::SubmitCurrentScore(500);
    GameData::SubmitCurrentScore(500);  // equal: neither reported nor stored
    GameData::SubmitCurrentScore(20);
    EXPECT_EQ(GameData::GetInt(c.key), 500);
    EXPECT_EQ(GameData::GetCurrentHighScore(), 500);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], std::make_pair(c.mode == 7 ? 0 : c.mode, 500));
  }
  EXPECT_EQ(GameData::GetHighScore(GameMode::Ovalon), 500);
  GameData::SubmitScore(GameMode::Mirrex, 900);
  EXPECT_EQ(GameData::GetHighScore(GameMode::Mirrex), 900);
  // 3 is below the 500 stored in the loop. Unlike SubmitScore, SetHighScore does not compare, so
  // it can also lower a score.
  GameData::SetHighScore(GameMode::Dustara, 3);  // a set always reports and stores
  EXPECT_EQ(GameData::GetHighScore(GameMode::Dustara), 3);
  EXPECT_EQ(reported.back(), std::make_pair(1, 3));
}

TEST_F(GameDataTest, CipherRefusesWrongLengthsAndPadding) {
  KeyMaterial km = KeyMaterial::FromIdentifier("x");
  std::vector<uint8_t> c = DesCipher::Encrypt(km.key, km.iv, std::vector<uint8_t>(16, 7));
  // 16 bytes fill two blocks of 8, and the padding still adds a third. Without it the end of the
  // data could not be told from the padding when decrypting.
  EXPECT_EQ(c.size(), 24u);  // a whole block of padding after a whole number of blocks
  EXPECT_EQ(DesCipher::Decrypt(km.key, km.iv, c), std::vector<uint8_t>(16, 7));
  EXPECT_THROW(DesCipher::Decrypt(km.key, km.iv, std::vector<uint8_t>(c.begin(), c.end() - 1)), CipherError);
  // Zero is a multiple of the block length, but encrypted data holds at least one block of
  // padding, so an empty input is refused as well.
  EXPECT_THROW(DesCipher::Decrypt(km.key, km.iv, std::vector<uint8_t>{}), CipherError);
  // With eight bytes of 0x01 all the round keys of DES are the same, so encrypting twice gives the
  // plain text back. Encrypt refuses to work with such a key.
  std::array<uint8_t, 8> weak{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  EXPECT_THROW(DesCipher::Encrypt(weak, km.iv, c), CipherError);
}

}  // namespace
}  // namespace ovalon
