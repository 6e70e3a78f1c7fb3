// Numbers as the game shows them, in the culture of the settings.
#include "game/data/NumberFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/Resources.h"
#include "support/TestDataFolder.h"

namespace ovalon {
namespace {

// Checks the text that numbers turn into: a table over cultures and formats, the ends of the
// integer ranges, and the culture taken from settings.json. The culture is state shared by all
// NumberFormat calls, so a test chooses or resets it before formatting, and TearDown resets it so
// that none leaks into the next test.
class NumberFormatTest : public ::testing::Test {
 protected:
  void TearDown() override { NumberFormat::ResetCulture(); }
};

TEST_F(NumberFormatTest, FormatsLikeThePlatformInEachCulture) {
  struct {
    const char* culture;
    double value;
    const char* format;
    const char* text;
  } cases[] = {
      {"en-US", 1234, "N0", "1,234"},
      {"en-US", 1234.5, "N1", "1,234.5"},
      {"en-US", 0.12, "P0", "12%"},
      {"en-US", 0.0123, "P2", "1.23%"},
      {"en-US", -0.5, "P0", "-50%"},
      {"en-US", 0, "N0", "0"},
      {"en-US", 999, "N0", "999"},
      {"en-US", 1000, "N0", "1,000"},
      {"en-US", 1234567890123.0, "N0", "1,234,567,890,123"},
      // Rounding is half away from zero on the value taken to 15 digits.
      {"en-US", 2.5, "N0", "3"},
      {"en-US", -2.5, "N0", "-3"},
      {"en-US", 0.05, "N1", "0.1"},
      {"en-US", 1.005, "N2", "1.01"},
      {"en-US", 0.125, "P0", "13%"},
      {"en-US", 0.145, "P0", "15%"},
      {"en-US", 999999.95, "N1", "1,000,000.0"},
      {"en-US", 9.5, "N0", "10"},
      // No negative zero.
      {"en-US", -0.3, "N0", "0"},
      {"en-US", -0.0001, "P2", "-0.01%"},
      {"en-US", -0.00001, "P2", "0.00%"},
      {"de-DE", 1234567.891, "N1", "1.234.567,9"},
      {"de-DE", 0.12, "P0", "12 %"},
      {"fr-FR", 1234.5, "N1", "1\u202F234,5"},
      {"invariant", 0.5, "P0", "50 %"},
      // An unknown format shows as N0.
      {"en-US", 1234.6, "X3", "1,235"},
  };
  for (const auto& c : cases) {
    // The result is dereferenced unchecked, so the table may name only cultures that ByName knows.
    NumberFormat::SetCulture(*NumberCulture::ByName(c.culture));
    EXPECT_EQ(NumberFormat::Format(c.value, c.format), c.text) << c.culture << " " << c.value << " " << c.format;
  }
}

TEST_F(NumberFormatTest, WholeNumbersAreExactAtTheEnds) {
  NumberFormat::SetCulture(*NumberCulture::ByName("en-US"));
  EXPECT_EQ(NumberFormat::N(int64_t{std::numeric_limits<int>::min()}), "-2,147,483,648");
  // A double cannot hold this value exactly, and the minimum below has no positive counterpart in
  // int64_t.
  EXPECT_EQ(NumberFormat::N(std::numeric_limits<int64_t>::max()), "9,223,372,036,854,775,807");
  EXPECT_EQ(NumberFormat::N(std::numeric_limits<int64_t>::min()), "-9,223,372,036,854,775,808");
}

TEST_F(NumberFormatTest, TheCultureComesFromTheSettingsAsset) {
  test::TestDataFolder assets;
  Resources::SetRoot(assets.path());

  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(assets.File("settings.json")) << R"({"culture": "de-DE"})";
  NumberFormat::ResetCulture();
  EXPECT_EQ(NumberFormat::N1(1234.5), "1.234,5");

  std::ofstream(assets.File("settings.json")) << R"({"culture": "xx-XX"})";
  // Dropping the culture alone is not enough: the settings already loaded must go too.
  Resources::ClearCache();
  NumberFormat::ResetCulture();
  EXPECT_EQ(NumberFormat::N1(1234.5), "1,234.5");  // unknown: en-US

  std::filesystem::remove(assets.File("settings.json"));
  Resources::ClearCache();
  NumberFormat::ResetCulture();
  EXPECT_EQ(NumberFormat::N1(1234.5), "1,234.5");

  // TearDown resets the culture but not the resource root, so the test does it.
  Resources::SetRoot("");
}

}  // namespace
}  // namespace ovalon
