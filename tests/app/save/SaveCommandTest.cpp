// The ovalon-save command line: its options go before or after the subcommand alike; a bad one is one line
// with the hint to ask for --help and exit status 1; pack refuses what the game would not accept (negative
// cash, a key the game knows holding the wrong type), naming the key, and writes nothing then.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunCommand.h"
#include "engine/core/Prefs.h"
#include "game/data/GameData.h"
#include "game/data/KeyMaterial.h"
#include "game/data/SaveFile.h"
#include "support/TestDataFolder.h"

namespace ovalon::test {
namespace {

namespace fs = std::filesystem;

using Result = CommandResult;

// Runs the ovalon-save program as a separate process and checks its exit status, its output
// streams and the files it leaves behind. SetUp fills a fresh data folder through GameData in this
// process, so the two sides meet only on disk: a test must call GameData::Save before the tool can
// see a change. Run then starts the tool on that folder, with its output and errors kept apart.
// Most tests are tables of command lines; where a case must write nothing, the output file is
// removed first so that its absence proves something.
class SaveCommand : public ::testing::Test {
 protected:
  // The identifier is set before the save, because the later tests pass the same "q-device" to the
  // tool or to KeyMaterial and expect the files to open with it. The save holds exactly two keys,
  // Cash and OWNS_CAR_x, which is the count the check test looks for.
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
    // The search starts again from the front after each replacement until no DATA is left, so the
    // folder's own path must not contain that word. The quotes keep the path one shell argument.
    for (size_t at; (at = args.find("DATA")) != std::string::npos;) args.replace(at, 4, "'" + folder.path() + "'");
    const std::string errFile = Path("stderr.txt");
    return RunCommand(std::string(OVALON_BINARY_DIR) + "/app/ovalon-save " + args, errFile);
  }
  // Counts newlines, so the line must also be ended: "ovalon-save: x\n" gives 1 and passes, while
  // empty text or a message without its newline gives 0 and fails.
  static bool OneLine(const std::string& text) { return std::count(text.begin(), text.end(), '\n') == 1; }

  TestDataFolder folder;
};

// Builds the inputs first, a dump as JSON and a plain file packed from it, then runs each pair of
// commands and compares what they print.
TEST_F(SaveCommand, OptionsGoBeforeOrAfterTheSubcommand) {
  const std::string plain = Path("plain.bin");
  const Result dumped = Run("--data-dir DATA dump");
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  // Makes sure the dump really shows the saved cash; the comparisons below would mean little if
  // the output lacked the data.
  ASSERT_NE(dumped.out.find("321"), std::string::npos) << dumped.out;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next command reads it.
  std::ofstream(Path("save.json")) << dumped.out;
  ASSERT_EQ(Run("--data-dir DATA pack --plain " + Path("save.json") + " -o " + plain).exitCode, 0);

  struct Case {
    std::string args;
    std::string same;  // the command whose output it gives
  };
  // Naming q-device explicitly must change nothing, since it is the identifier SetUp stored. The
  // last two rows read the plain file by its path and need no data folder.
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
    // The reference command must succeed too; otherwise two runs failing alike would compare as
    // equal.
    EXPECT_EQ(expected.exitCode, 0) << expected.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
  }
  // Packed with --plain given after the subcommand or before it: the same bytes.
  ASSERT_EQ(Run("--plain --data-dir DATA pack " + Path("save.json") + " -o " + Path("p2.bin")).exitCode, 0);
  // Opened as binary so that the comparison covers the bytes exactly as they were written.
  std::ifstream a(plain, std::ios::binary), b(Path("p2.bin"), std::ios::binary);
  std::ostringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_EQ(sa.str(), sb.str());
}

TEST_F(SaveCommand, ABadOptionIsOneLineWithTheHint) {
  // In order: an unknown option, no arguments, an unknown subcommand, an unknown option after a
  // known one, pack without an input, pack without an output, and an option lacking its value.
  for (const char* args : {"--bogus", "", "fly", "dump --bogus", "pack", "pack in.json", "--data-dir"}) {
    SCOPED_TRACE(args);
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(r.err.rfind("ovalon-save: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("ovalon-save --help"), std::string::npos) << r.err;
  }
}

TEST_F(SaveCommand, PackRefusesWhatTheGameWouldNotAcceptNamingTheKey) {
  struct Case {
    const char* entry;  // one entry of the dump's JSON
    const char* key;    // the key the refusal names; null: packed
  };
  // Type and range are judged key by key. Cash as the double 5.0 is refused although it is a whole
  // number, and so is an int for Stat.TimeRaced; a negative int is refused for Cash but accepted
  // for Stat.Overtakes.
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
      {R"({"key":"Window.Fullscreen","type":"int","value":1})", "Window.Fullscreen"},
      {R"({"key":"Units.Speed","type":"bool","value":true})", "Units.Speed"},
      // What the game reads there, and keys it does not know, go in as they are.
      {R"({"key":"Cash","type":"int","value":0})", nullptr},
      {R"({"key":"Stat.Overtakes","type":"int","value":-2})", nullptr},
      {R"({"key":"Stat.TimeRaced","type":"double","value":12.5})", nullptr},
      {R"({"key":"Audio.Music.Volume","type":"float","value":-12.5})", nullptr},
      {R"({"key":"Window.Fullscreen","type":"bool","value":true})", nullptr},
      {R"({"key":"Units.Speed","type":"int","value":1})", nullptr},
      {R"({"key":"Something new","type":"double","value":-1.0})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The tool reads an array of entries, so the single entry is wrapped in brackets.
    std::ofstream(Path("in.json")) << "[" << c.entry << "]";
    const std::string out = Path("out.qd");
    // An accepted case leaves this file behind; without the removal a later refusal would seem to
    // have written it.
    fs::remove(out);
    const Result r = Run("--data-dir DATA pack " + Path("in.json") + " -o " + out);
    if (!c.key) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(fs::exists(out));
      continue;
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(OneLine(r.err)) << r.err;
    // The quotes around the key are part of the match, so a longer key that merely contains the
    // name does not pass.
    EXPECT_NE(r.err.find("key \"" + std::string(c.key) + "\""), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << "nothing is written";
  }
}

TEST_F(SaveCommand, HostileInputIsOneLineAndTouchesNothing) {
  struct Case {
    const char* name;
    // A function rather than a string, because two cases write the same in.json: each must prepare
    // it just before its own run, or the later text would replace the earlier.
    std::function<std::string()> args;  // prepares the input, gives the arguments
    const char* says;
  };
  const std::string out = Path("out.qd");
  // Writes the input and returns the pack command that reads it, so a case is a single expression.
  auto writeInput = [&](const std::string& text) {
    std::ofstream(Path("in.json"), std::ios::binary) << text;
    return "--data-dir DATA pack " + Path("in.json") + " -o " + out;
  };
  // The deep input is 100,000 opening brackets and as many closing ones. The large one holds a
  // string of 17 << 20, that is 17,825,792 characters.
  const Case cases[] = {
      {"JSON nested 100,000 deep", [&] { return writeInput(std::string(100000, '[') + std::string(100000, ']')); },
       "nested more than"},
      {"a folder as the input", [&] { return "--data-dir DATA pack " + folder.path() + " -o " + out; }, "no file at"},
      {"a save larger than the game reads",
       [&] { return writeInput(R"([{"key":"Big","type":"string","value":")" + std::string(17u << 20, 'x') + "\"}]"); },
       "more than"},
      {"a data folder that is not there", [&] { return "--data-dir " + Path("nothing") + " check"; },
       "no data folder at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out);
    const Result r = Run(c.args());
    EXPECT_EQ(r.exitCode, 1);
    // Only the first 300 characters go into a failure message, in case the error text repeats the
    // huge input.
    EXPECT_TRUE(OneLine(r.err)) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
    EXPECT_FALSE(fs::exists(out));
    // Checking a missing folder must not create it as a side effect.
    EXPECT_FALSE(fs::exists(Path("nothing")));
  }
}

TEST_F(SaveCommand, CheckJudgesTheFilesAsTheGameDoes) {
  // Overwrites an existing key, so the new save still holds two keys like the one from SetUp.
  GameData::SetCash(400);
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  // Without the preferences file the game still opens both files: so does check.
  fs::remove(Path("prefs.json"));
  Result r = Run("--data-dir DATA check");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("save " + GameData::savePath() + ": loads (2 keys)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("backup " + GameData::backupPath() + ": loads (2 keys)"), std::string::npos) << r.out;

  // A known key of the wrong type is damage, in the tool as in the game.
  SaveDictionary bad = GameData::Data();
  bad.Set("Cash", std::string("lots"));
  // Encoded with the right identifier, so the file itself opens and the type of Cash is the only
  // thing wrong with it.
  std::vector<uint8_t> bytes = SaveFile::Encode(bad, KeyMaterial::FromIdentifier("q-device"));
  // Replaces the save alone; the backup stays as it was and is what the verdict below falls back
  // on.
  std::ofstream(GameData::savePath(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  r = Run("--data-dir DATA check");
  // A damaged save is reported in the text, not by the exit status, as long as the backup still
  // loads.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("save " + GameData::savePath() + ": damaged"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the game loads the backup"), std::string::npos) << r.out;
}

TEST_F(SaveCommand, DumpAndPackKeepEveryNumberBitForBit) {
  // Quiet and signalling NaNs of both signs, some with a payload, then negative zero, the smallest
  // and largest subnormals, and the infinities. These are the values a conversion through decimal
  // text loses most easily.
  const uint32_t floats[] = {0x7FC00000, 0xFFC00000, 0x7FC0BEEF, 0xFF800001, 0x7F800001, 0x80000000,
                             0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000};
  const uint64_t doubles[] = {0x7FF8000000000000, 0xFFF8000000000000, 0x7FF80000DEADBEEF, 0xFFF0000000000001,
                              0x8000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF, 0xFFF0000000000000};
  // The bits in decimal form the key, so each value gets its own entry: 0x80000000 is stored as
  // f.2147483648.
  for (uint32_t bits : floats) GameData::SetFloat("f." + std::to_string(bits), std::bit_cast<float>(bits));
  for (uint64_t bits : doubles) GameData::SetDouble("d." + std::to_string(bits), std::bit_cast<double>(bits));
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  const Result dumped = Run("--data-dir DATA dump");
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  std::ofstream(Path("all.json")) << dumped.out;
  ASSERT_EQ(Run("--data-dir DATA pack " + Path("all.json") + " -o " + Path("again.qd")).exitCode, 0);
  // Compares whole files because a NaN never equals itself as a number. It also requires pack to
  // keep the entries' order and to encode exactly as the game does.
  EXPECT_EQ(ReadWholeFile(Path("again.qd")), ReadWholeFile(GameData::savePath()));
}

}  // namespace
}  // namespace ovalon::test
