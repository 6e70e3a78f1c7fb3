// The ovalon-save command line: its options go before or after the subcommand alike; a bad one is one line
// with the hint to ask for --help and exit status 1; pack refuses what the game would not accept (negative
// cash, a key the game knows holding the wrong type), naming the key, and writes nothing then.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunCommand.h"
#include "engine/core/Prefs.h"
#include "game/data/GameData.h"
#include "game/data/KeyMaterial.h"
#include "support/TestDataFolder.h"

namespace ovalon::test {
namespace {

namespace fs = std::filesystem;

using Result = CommandResult;

class SaveCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    GameData::ResetForTesting();
    Prefs::SetString(KeyMaterial::PREF_KEY, "q-device");
    GameData::SetCash(321);
    GameData::SetBool("OWNS_CAR_x", true);
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  }
  void TearDown() override { GameData::ResetForTesting(); }

  std::string Path(const std::string& name) const { return folder.File(name); }
  // Runs ovalon-save; "DATA" in the arguments stands for this test's data folder.
  Result Run(std::string args) const {
    for (size_t at; (at = args.find("DATA")) != std::string::npos;) args.replace(at, 4, "'" + folder.path() + "'");
    const std::string errFile = Path("stderr.txt");
    return RunCommand(std::string(OVALON_BINARY_DIR) + "/app/ovalon-save " + args, errFile);
  }
  static bool OneLine(const std::string& text) { return std::count(text.begin(), text.end(), '\n') == 1; }

  TestDataFolder folder;
};

TEST_F(SaveCommand, OptionsGoBeforeOrAfterTheSubcommand) {
  const std::string plain = Path("plain.bin");
  const Result dumped = Run("--data-dir DATA dump");
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  ASSERT_NE(dumped.out.find("321"), std::string::npos) << dumped.out;
  std::ofstream(Path("save.json")) << dumped.out;
  ASSERT_EQ(Run("--data-dir DATA pack --plain " + Path("save.json") + " -o " + plain).exitCode, 0);

  struct Case {
    std::string args;
    std::string same;  // the command whose output it gives
  };
  const Case cases[] = {
      {"dump --data-dir DATA", "--data-dir DATA dump"},
      {"--identifier q-device dump --data-dir DATA", "--data-dir DATA dump"},
      {"dump --identifier q-device --data-dir DATA", "--data-dir DATA dump"},
      {"check --data-dir DATA", "--data-dir DATA check"},
      {"--plain dump " + plain, "dump --plain " + plain},
      {"dump " + plain + " --plain", "dump --plain " + plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    const Result expected = Run(c.same);
    EXPECT_EQ(expected.exitCode, 0) << expected.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
  }
  // Packed with --plain given after the subcommand or before it: the same bytes.
  ASSERT_EQ(Run("--plain --data-dir DATA pack " + Path("save.json") + " -o " + Path("p2.bin")).exitCode, 0);
  std::ifstream a(plain, std::ios::binary), b(Path("p2.bin"), std::ios::binary);
  std::ostringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_EQ(sa.str(), sb.str());
}

TEST_F(SaveCommand, ABadOptionIsOneLineWithTheHint) {
  for (const char* args : {"--bogus", "", "fly", "dump --bogus", "pack", "pack in.json", "--data-dir"}) {
    SCOPED_TRACE(args);
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_EQ(r.err.rfind("ovalon-save: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("ovalon-save --help"), std::string::npos) << r.err;
  }
}

TEST_F(SaveCommand, PackRefusesWhatTheGameWouldNotAcceptNamingTheKey) {
  struct Case {
    const char* entry;  // one entry of the dump's JSON
    const char* key;    // the key the refusal names; null: packed
  };
  const Case cases[] = {
      {R"({"key":"Cash","type":"int","value":-5})", "Cash"},
      {R"({"key":"Cash","type":"string","value":"lots"})", "Cash"},
      {R"({"key":"Cash","type":"double","value":5.0})", "Cash"},
      {R"({"key":"HIGH_SCORE_DUSTARA","type":"float","value":10.0})", "HIGH_SCORE_DUSTARA"},
      {R"({"key":"RookieCrates","type":"int","value":-1})", "RookieCrates"},
      {R"({"key":"OWNS_CAR_abc","type":"int","value":1})", "OWNS_CAR_abc"},
      {R"({"key":"Stat.TimeRaced","type":"int","value":3})", "Stat.TimeRaced"},
      {R"({"key":"Stat.Overtakes","type":"string","value":"3"})", "Stat.Overtakes"},
      {R"({"key":"SelectedCar","type":"bool","value":true})", "SelectedCar"},
      {R"({"key":"PowerupUpgrades.Magnet.Duration","type":"float","value":1.0})", "PowerupUpgrades.Magnet.Duration"},
      {R"({"key":"Audio.Music.Volume","type":"double","value":0.5})", "Audio.Music.Volume"},
      // What the game reads there, and keys it does not know, go in as they are.
      {R"({"key":"Cash","type":"int","value":0})", nullptr},
      {R"({"key":"Stat.Overtakes","type":"int","value":-2})", nullptr},
      {R"({"key":"Stat.TimeRaced","type":"double","value":12.5})", nullptr},
      {R"({"key":"Audio.Music.Volume","type":"float","value":-12.5})", nullptr},
      {R"({"key":"Something new","type":"double","value":-1.0})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::ofstream(Path("in.json")) << "[" << c.entry << "]";
    const std::string out = Path("out.qd");
    fs::remove(out);
    const Result r = Run("--data-dir DATA pack " + Path("in.json") + " -o " + out);
    if (!c.key) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(fs::exists(out));
      continue;
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("key \"" + std::string(c.key) + "\""), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << "nothing is written";
  }
}

}  // namespace
}  // namespace ovalon::test
