// Bad input never crashes: missing or malformed assets name the file (and the field); a damaged
// preferences file is reported in the log and read as empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestDataFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"

namespace ovalon::test {
namespace {

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(folder.path());
    Write(folder.File("tuning.json"),
          R"({"minSpeed": 12.5, "laps": 3, "name": "oval", "fast": true, "ratio": "x", "count": 2.5,
              "track": {"radius": 80, "lanes": [1, 2]}, "cars": [{"name": "a"}, {"name": 7}]})");
    Write(folder.File("broken.json"), R"({"minSpeed": 12.5,)");
    Write(folder.File("challenges/daily.json"), R"({"id": 4})");
  }
  void TearDown() override { Resources::SetRoot(""); }
  TestDataFolder folder;
};

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const AssetError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(AssetsTest, ReadsTypedFieldsAndCachesTheParse) {
  AssetReader r = AssetReader::Open("tuning");
  EXPECT_FLOAT_EQ(r.Float("minSpeed"), 12.5f);
  EXPECT_EQ(r.Int("laps"), 3);
  EXPECT_EQ(r.String("name"), "oval");
  EXPECT_TRUE(r.Bool("fast"));
  EXPECT_EQ(r.Int("absent", 9), 9);
  EXPECT_FLOAT_EQ(r.Object("track").Float("radius"), 80.0f);
  EXPECT_EQ(r.Object("track").Array("lanes").size(), 2u);
  EXPECT_EQ(&Resources::Load("tuning"), &Resources::Load("tuning"));
  EXPECT_EQ(AssetReader::Open("challenges/daily").Int("id"), 4);
}

TEST_F(AssetsTest, FailuresNameTheFileAndTheField) {
  AssetReader r = AssetReader::Open("tuning");
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { r.Float("ratio"); }, "assets/tuning.json: field \"ratio\" must be a number"},
      {[&] { r.Float("speed"); }, "assets/tuning.json: field \"speed\" is missing"},
      {[&] { r.Int("count"); }, "assets/tuning.json: field \"count\" must be an integer"},
      {[&] { r.Bool("name"); }, "assets/tuning.json: field \"name\" must be true or false"},
      {[&] { r.String("laps"); }, "assets/tuning.json: field \"laps\" must be a string"},
      {[&] { r.Int("ratio", 1); }, "assets/tuning.json: field \"ratio\" must be an integer"},
      {[&] { r.Object("track").Float("width"); }, "assets/tuning.json: field \"track.width\" is missing"},
      {[&] { r.Object("name"); }, "assets/tuning.json: field \"name\" must be an object"},
      {[&] { r.Objects("cars")[1].String("name"); }, "assets/tuning.json: field \"cars[1].name\" must be a string"},
  };
  for (const auto& [f, message] : cases) EXPECT_EQ(ErrorOf(f), message);

  EXPECT_NE(ErrorOf([] { Resources::Load("missing"); }).find("assets/missing.json: file not found"),
            std::string::npos);
  std::string malformed = ErrorOf([] { Resources::Load("broken"); });
  EXPECT_EQ(malformed.rfind("assets/broken.json: malformed JSON", 0), 0u) << malformed;
  EXPECT_FALSE(Resources::Exists("missing"));
  EXPECT_TRUE(Resources::Exists("broken"));
}

TEST(PrefsTest, DamagedFilesAreLoggedAndReadAsEmpty) {
  const std::string damaged[] = {"", "{\"a\": ", "\xff\xfe\x00garbage", "[1, 2, 3]", "null", "{\"a\": 1}}"};
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    TestDataFolder folder;
    Write(Prefs::filePath(), text);
    Prefs::Reload();
    LogCapture log;
    EXPECT_EQ(Prefs::GetInt("a", 7), 7);
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(log.Contains("damaged")) << log.text();
    EXPECT_TRUE(log.Contains(Prefs::filePath()));
    // The store works again after the damage.
    Prefs::SetInt("a", 3);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("a"), 3);
  }
}

TEST(PrefsTest, RoundTripKeepsTypesAndSkipsUnsupportedEntries) {
  TestDataFolder folder;
  Prefs::SetString("cryptoKey", std::string("k\xff\x01", 3));  // not UTF-8: stored, not a crash
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetInt("UserPrivacyAge", 16);
  Prefs::Reload();
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetInt("UserPrivacyAge"), 16);
  EXPECT_TRUE(Prefs::HasKey("cryptoKey"));
  EXPECT_EQ(Prefs::GetInt("volume", -1), -1);  // a float is not read as an int

  Write(Prefs::filePath(), R"({"list": [1], "big": 9999999999, "ok": 2})");
  Prefs::Reload();
  LogCapture log;
  EXPECT_EQ(Prefs::GetInt("ok"), 2);
  EXPECT_FALSE(Prefs::HasKey("list"));
  EXPECT_TRUE(log.Contains("\"list\""));
  EXPECT_EQ(Prefs::GetInt("big", -1), -1);  // too large for an int: kept as a float
  EXPECT_GT(Prefs::GetFloat("big"), 9.9e9f);
}

}  // namespace
}  // namespace ovalon::test
