// ovalon-save against real saves of the store: dump, pack back, check.
#include <nlohmann/json.hpp>

#include "game/data/Nrbf.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

using savetest::ReadBytes;
using savetest::WriteBytes;

// Runs the real executable as a separate process on the test's folder. It sees only what is on
// disk, so tests save before they call Tool.
class SaveToolTest : public savetest::SaveStoreTest {
 protected:
  // Error text is merged into the result so that tests can search it. A successful dump therefore
  // has to print nothing but JSON, or parsing it fails.
  std::string Tool(const std::string& args, int* status) {
    return savetest::Run(std::string(OVALON_BINARY_DIR) + "/app/ovalon-save --data-dir '" + dir() + "' " + args + " 2>&1",
               status);
  }
  void SetUp() override {
    SaveStoreTest::SetUp();
    // Has to follow the base SetUp, which switches the folder and reloads the preferences. The
    // fixed first character matters to the test that passes 'z-device'.
    Prefs::SetString(KeyMaterial::PREF_KEY, "q-device");
  }
  void MakeSave() {
    // The visit passes each value with its own type, so overload resolution picks the setter that
    // stores that same type.
    for (const auto& [key, value] : savetest::EveryTypeDictionary()) {
      std::visit([&](const auto& v) { SetTyped(key, v); }, value);
    }
    // These bytes are not valid UTF-8, so JSON cannot carry them as text; the dump test expects
    // them in hex.
    GameData::SetString("Broken text", std::string("\xFF\xFEok"));
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  }
  static void SetTyped(const std::string& k, int32_t v) { GameData::SetInt(k, v); }
  static void SetTyped(const std::string& k, bool v) { GameData::SetBool(k, v); }
  static void SetTyped(const std::string& k, float v) { GameData::SetFloat(k, v); }
  static void SetTyped(const std::string& k, double v) { GameData::SetDouble(k, v); }
  static void SetTyped(const std::string& k, const std::string& v) { GameData::SetString(k, v); }
};

TEST_F(SaveToolTest, DumpPrintsTheSaveAndPackMakesItAgain) {
  MakeSave();
  int status = -1;
  std::string json = Tool("dump", &status);
  ASSERT_EQ(status, 0) << json;
  auto entries = nlohmann::json::parse(json);
  ASSERT_TRUE(entries.is_array());
  // An unknown key gives a null value, so the comparisons below fail instead of crashing.
  auto find = [&](const std::string& key) {
    for (const auto& e : entries)
      if (e.value("key", "") == key) return e;
    return nlohmann::json();
  };
  // Comparing the whole object also catches an extra or missing field.
  EXPECT_EQ(find("Cash"), nlohmann::json({{"key", "Cash"}, {"type", "int"}, {"value", 1234567}}));
  EXPECT_EQ(find("Audio.Music.Volume")["type"], "float");
  // -12.5 is exact in binary, so passing through float and text does not change it.
  EXPECT_EQ(find("Audio.Music.Volume")["value"], -12.5);
  EXPECT_EQ(find("Stat.TimeRaced")["type"], "double");
  // JSON has no number for NaN, hence the string.
  EXPECT_EQ(find("NaN")["value"], "NaN");
  EXPECT_EQ(find("Broken text")["value_hex"], "fffe6f6b");

  // Back to a save file: the very same bytes, since the stream is written the same way every time.
  std::string jsonFile = dir() + "/dump.json", packed = dir() + "/packed.qd";
  {
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before the tool opens it.
    std::ofstream(jsonFile) << json;
  }
  std::string out = Tool("pack '" + jsonFile + "' -o '" + packed + "'", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(ReadBytes(packed), ReadBytes(GameData::savePath()));

  // The plain (cloud) form both ways.
  std::string plain = dir() + "/cloud.bin";
  WriteBytes(plain, GameData::GetBytes());
  // The same text is expected as from the encrypted save, so the two forms differ only in their
  // wrapping.
  EXPECT_EQ(Tool("dump --plain '" + plain + "'", &status), json);
  Tool("pack --plain '" + jsonFile + "' -o '" + dir() + "/cloud2.bin'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(dir() + "/cloud2.bin"), GameData::GetBytes());
}

TEST_F(SaveToolTest, CheckTellsWhichFileLoads) {
  int status = -1;
  std::string out = Tool("check", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("save " + GameData::savePath() + ": missing"), std::string::npos) << out;

  // The value changes between the two saves because a save with nothing new to write takes no
  // action, and both the save and the backup are wanted here.
  GameData::SetInt("Cash", 1);
  GameData::Save();
  GameData::SetInt("Cash", 2);
  GameData::Save();
  out = Tool("check", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("save " + GameData::savePath() + ": loads (1 keys)"), std::string::npos) << out;
  EXPECT_NE(out.find("backup " + GameData::backupPath() + ": loads (1 keys)"), std::string::npos) << out;

  // Damages only the main file. The exit code stays 0 because the backup still loads.
  WriteBytes(GameData::savePath(), std::vector<uint8_t>(24, 3));
  out = Tool("check", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("damaged"), std::string::npos) << out;
  // An empty list leaves a zero-length file, so now neither file loads and the exit code turns to
  // 1.
  WriteBytes(GameData::backupPath(), {});
  out = Tool("check", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("neither file loads"), std::string::npos) << out;
}

TEST_F(SaveToolTest, ClearMessagesForMissingAndForeignFiles) {
  int status = -1;
  std::string out = Tool("dump '" + dir() + "/nothing.qd'", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("no file at " + dir() + "/nothing.qd"), std::string::npos) << out;

  GameData::SetInt("Cash", 1);
  GameData::Save();
  out = Tool("--identifier 'z-device' dump", &status);  // another first character: another key
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("does not decode as a save"), std::string::npos) << out;
  // The file in the folder is encrypted, so reading it as the plain form has to fail with its own
  // message.
  out = Tool("dump --plain", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("is not a plain save dictionary"), std::string::npos) << out;

  std::string bad = dir() + "/bad.json";
  // "long" is not one of the type names a dump uses; pack has to refuse it rather than store the 1
  // as an int.
  std::ofstream(bad) << R"([{"key": "Cash", "type": "long", "value": 1}])";
  out = Tool("pack '" + bad + "' -o '" + dir() + "/x.qd'", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("unknown type \"long\""), std::string::npos) << out;
}

}  // namespace
}  // namespace ovalon
