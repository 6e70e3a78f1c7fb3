// Bad input never crashes: a missing, malformed, oversized or out-of-range asset is one line naming the file
// and the key; a damaged preferences file is reported in the log and read as empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestDataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/AssetReader.h"

namespace ovalon::test {
namespace {

// Makes the parent folders first, so a name such as challenges/daily.json works. The stream is a
// temporary that closes at the end of the statement, so the text is on file before anything loads
// it.
void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// In the Numbers rows the first pair bounds each value and the second the count of entries:
// track.lanes takes 2 to 3 numbers from 0 to 4. "[]" stands for an element of a list and "*" for
// any member name.
constexpr AssetRange kRows[] = {
    field::Number("minSpeed", 1, 100),
    field::Number("laps", 1, 10),
    field::Text("name", 1, 8),
    field::Flag("fast"),
    field::Number("ratio", 0, 1),
    field::Number("count", 0, 5),
    field::Number("absent", 0, 10, field::optional),
    field::Number("track.radius", 10, 1000),
    field::Numbers("track.lanes", 0, 4, 2, 3),
    field::Numbers("track.points", -5, 5, 1, 4),
    field::List("cars", 1, 4),
    field::Text("cars[].name", 1, 8),
    field::Number("modes.*.speed", 1, 50),
};

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(folder.path());
    // Good and bad values share this file on purpose: ratio is text, count is not whole, the
    // second car's name is a number and Mirrex's speed is over 50. Opening it must still succeed,
    // since these are reported only when they are read.
    Write(folder.File("tuning.json"),
          R"({"_comment": "read by nobody", "minSpeed": 12.5, "laps": 3, "name": "oval", "fast": true,
              "ratio": "x", "count": 2.5, "track": {"radius": 80, "lanes": [1, 2], "points": [[1, 2], [3, 4]]},
              "cars": [{"name": "a"}, {"name": 7}], "modes": {"Ovalon": {"speed": 20}, "Mirrex": {"speed": 90}}})");
    Write(folder.File("broken.json"), "{\"minSpeed\": 12.5,\n\"laps\": \x01");
    Write(folder.File("challenges/daily.json"), R"({"laps": 4})");
  }
  // The root is static and outlives the fixture, so it must not go on naming this test's folder.
  void TearDown() override { Resources::SetRoot(""); }
  TestDataFolder folder;
};

// Returns the message instead of throwing, so cases compare as plain text. A call that fails to
// throw gives "(no error)" and shows up as a mismatch; an exception of another type is not caught
// here.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const AssetError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(AssetsTest, ReadsTypedValuesWithinTheirRowsAndCachesTheParse) {
  AssetReader r = AssetReader::Open("tuning", kRows);
  EXPECT_FLOAT_EQ(r.Float("minSpeed"), 12.5f);
  EXPECT_EQ(r.Int("laps"), 3);
  EXPECT_EQ(r.String("name"), "oval");
  EXPECT_TRUE(r.Bool("fast"));
  // The key is not in the file, so the fallback 9 comes back.
  EXPECT_EQ(r.Int("absent", 9), 9);
  EXPECT_FLOAT_EQ(r.Object("track").Float("radius"), 80.0f);
  EXPECT_EQ(r.Object("track").Floats("lanes"), (std::vector<float>{1, 2}));
  EXPECT_EQ(r.Object("track").FloatLists("points", 2, 2)[1][0], 3.0f);
  // Reading the first car works although the second one's name is bad: an element is checked when
  // it is asked for.
  EXPECT_EQ(r.Objects("cars")[0].String("name"), "a");
  EXPECT_EQ(r.Members("modes")[1].first, "Ovalon");  // members come in name order
  EXPECT_EQ(r.Members("modes")[1].second.Int("speed"), 20);
  // Equal addresses show that the second load returns the parse already held.
  EXPECT_EQ(&Resources::Load("tuning"), &Resources::Load("tuning"));
  // This file has only laps; the other rows do not stop it from opening, because a missing key
  // matters only when it is read.
  EXPECT_EQ(AssetReader::Open("challenges/daily", kRows).Int("laps"), 4);
}

TEST_F(AssetsTest, EveryFailureIsOneLineNamingTheFileAndTheKey) {
  AssetReader r = AssetReader::Open("tuning", kRows);
  // The lambdas hold the reader by reference and run in the loop below, so it has to outlive the
  // table.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { r.Float("ratio"); }, "assets/tuning.json: ratio: must be a number"},
      {[&] { r.Int("count"); }, "assets/tuning.json: count: 2.5 is not a whole number"},
      {[&] { r.Object("track").Floats("points"); }, "assets/tuning.json: track.points[0]: must be a number"},
      {[&] { r.Object("track").FloatLists("points", 3, 3); }, "assets/tuning.json: track.points[0]: holds 2 entries (3 to 3)"},
      {[&] { r.Object("name"); }, "assets/tuning.json: name: must be an object"},
      {[&] { r.Objects("cars")[1].String("name"); }, "assets/tuning.json: cars[1].name: must be text"},
      {[&] { r.Object("modes").Object("Mirrex").Int("speed"); }, "assets/tuning.json: modes.Mirrex.speed: 90 is out of range (1 to 50)"},
  };
  for (const auto& [f, message] : cases) EXPECT_EQ(ErrorOf(f), message);

  // Values out of range, keys the game does not read, lists and texts of the wrong length; one per file.
  const std::pair<std::string, std::string> files[] = {
      {R"({"minSpeed": 2000000000})", "assets/t.json: minSpeed: 2000000000 is out of range (1 to 100)"},
      {R"({"minSpeed": 1e308})", "assets/t.json: minSpeed: 1e+308 is out of range (1 to 100)"},
      {R"({"minSpeed": -0.5})", "assets/t.json: minSpeed: -0.5 is out of range (1 to 100)"},
      {R"({"laps": 18446744073709551615})", "assets/t.json: laps: 18446744073709551616 is out of range (1 to 10)"},
      {R"({"minSpeeed": 12})", "assets/t.json: minSpeeed: is not a key the game reads"},
      {R"({"track": {"radius": 80, "lanes": [1]}})", "assets/t.json: track.lanes: holds 1 entry (2 to 3)"},
      {R"({"track": {"lanes": [1, 9]}})", "assets/t.json: track.lanes[1]: 9 is out of range (0 to 4)"},
      {R"({"track": {"radius": 80, "bend": 2}})", "assets/t.json: track.bend: is not a key the game reads"},
      {R"({"track": 5})", "assets/t.json: track: must be an object"},
      {R"({"cars": []})", "assets/t.json: cars: holds 0 entries (1 to 4)"},
      {R"({"cars": [{"name": "a"}, {"nmae": "b"}]})", "assets/t.json: cars[1].nmae: is not a key the game reads"},
      {R"({"name": "a very long name"})", "assets/t.json: name: is 16 bytes long (1 to 8)"},
      {"{\"name\": \"a\\nb\"}", "assets/t.json: name: must not hold control characters"},
      {R"({"modes": {"Ovalon": {"sped": 1}}})", "assets/t.json: modes.Ovalon.sped: is not a key the game reads"},
      {R"({"fast": "yes"})", "assets/t.json: fast: must be true or false"},
      {R"({"laps": 1})", "assets/t.json: minSpeed: is missing"},
      {R"([1, 2])", "assets/t.json: the top level must be an object"},
  };
  // The huge laps value, 2^64 - 1, has no exact double; the nearest is 2^64, so the expected
  // message ends in 616 where the file says 615.
  for (const auto& [text, message] : files) {
    SCOPED_TRACE(text);
    Write(folder.File("t.json"), text);
    // Each case reuses the name "t", so without this the cached parse of an earlier text would
    // answer.
    Resources::ClearCache();
    EXPECT_EQ(ErrorOf([] {
                AssetReader t = AssetReader::Open("t", kRows);
                // The guards let each file hold just the keys its case needs. minSpeed is read
                // last and without a guard: a fault in another key is met first, and {"laps": 1}
                // gets past laps to be told that minSpeed is missing.
                if (t.Has("laps")) t.Int("laps");
                if (t.Has("name")) t.String("name");
                if (t.Has("fast")) t.Bool("fast");
                if (t.Has("track")) t.Object("track").Floats("lanes");
                if (t.Has("cars")) t.Objects("cars");
                t.Float("minSpeed");
              }),
              message);
  }

  EXPECT_NE(ErrorOf([] { Resources::Load("missing"); }).find("assets/missing.json: file not found"),
            std::string::npos);
  EXPECT_EQ(ErrorOf([] { Resources::Load("broken"); }),
            "assets/broken.json: malformed JSON: parse error at line 2, column 9: syntax error while parsing value - "
            "invalid literal");
  EXPECT_FALSE(Resources::Exists("missing"));
  // Exists asks only for the file, so one that cannot be parsed still counts.
  EXPECT_TRUE(Resources::Exists("broken"));
}

TEST_F(AssetsTest, FilesThatCouldExhaustMemoryOrTheStackAreRefused) {
  std::filesystem::create_directories(folder.File("folder.json"));
  // /dev/zero never ends, so a loader that read it through the link to its end would not return.
  // The directory above has a fitting name but is no file either.
  std::filesystem::create_symlink("/dev/zero", folder.File("zero.json"));
  // A parser that calls itself for each level could run out of stack on 100000 brackets; the limit
  // is 32.
  Write(folder.File("deep.json"), std::string(100000, '[') + std::string(100000, ']'));
  // The x's alone fill the whole limit, and the 16 characters around them push the file over it.
  Write(folder.File("huge.json"), "{\"_comment\": \"" + std::string(Resources::kMaxAssetBytes, 'x') + "\"}");
  const std::pair<const char*, const char*> cases[] = {
      {"folder", "assets/folder.json: is not a regular file"},
      {"zero", "assets/zero.json: is not a regular file"},
      {"deep", "assets/deep.json: nests deeper than 32 levels"},
      {"huge", "assets/huge.json: is larger than the 4 MiB a data file may be"},
  };
  for (const auto& [name, message] : cases) {
    const std::string error = ErrorOf([name] { Resources::Load(name); });
    // Searching backwards from position 0 can match only at the start, so the message may go on
    // after the expected text, but not onto a second line.
    EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(PrefsTest, DamagedFilesAreLoggedAndReadAsEmpty) {
  // Some of these are valid JSON but not an object. The last has one brace too many, and its 1
  // must not be salvaged: the read below expects the fallback 7.
  const std::string damaged[] = {"", "{\"a\": ", "\xff\xfe\x00garbage", "[1, 2, 3]", "null", "{\"a\": 1}}"};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    TestDataFolder folder;
    Write(Prefs::filePath(), text);
    Prefs::Reload();
    // The capture starts after Reload, so the test relies on the damage being logged by the first
    // read that follows.
    LogCapture log;
    EXPECT_EQ(Prefs::GetInt("a", 7), 7);
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(log.Contains("damaged")) << log.text();
    EXPECT_TRUE(log.Contains(Prefs::filePath()));
    // The store works again after the damage.
    Prefs::SetInt("a", 3);
    // No separate save comes before this, so the 3 just set must survive a reload by itself.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("a"), 3);
  }
}

TEST(PrefsTest, RoundTripKeepsTypesAndSkipsUnsupportedEntries) {
  TestDataFolder folder;
  // The byte 0xff never occurs in valid UTF-8. Only the presence of the key is checked later, not
  // its text.
  Prefs::SetString("cryptoKey", std::string("k\xff\x01", 3));  // not UTF-8: stored, not a crash
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetInt("UserPrivacyAge", 16);
  Prefs::Reload();
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetInt("UserPrivacyAge"), 16);
  EXPECT_TRUE(Prefs::HasKey("cryptoKey"));
  EXPECT_EQ(Prefs::GetInt("volume", -1), -1);  // a float is not read as an int

  // One entry of an unsupported kind must not cost the others: the list is dropped and named in
  // the log, while ok still reads as 2.
  Write(Prefs::filePath(), R"({"list": [1], "big": 9999999999, "ok": 2})");
  Prefs::Reload();
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("ok"), 2);
  EXPECT_FALSE(Prefs::HasKey("list"));
  EXPECT_TRUE(log.Contains("\"list\""));
  EXPECT_EQ(Prefs::GetInt("big", -1), -1);  // too large for an int: kept as a float
  // 9999999999 is above the int limit of 2147483647, and as a float it rounds to 1e10, so the test
  // asks for a lower bound rather than the exact value.
  EXPECT_GT(Prefs::GetFloat("big"), 9.9e9f);
}

}  // namespace
}  // namespace ovalon::test
