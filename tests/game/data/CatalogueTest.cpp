// The roster, font and sponsor catalogues: what the shipped assets hold, and how bad entries are handled.
#include "game/data/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "game/data/UnlockableData.h"

namespace ovalon {
namespace {

bool HasUuid(const std::string& uuid) {
  const auto& cars = Catalogue::cars();
  return std::any_of(cars.begin(), cars.end(), [&](const CarEntry& c) { return c.UUID() == uuid; });
}

TEST(CatalogueTest, TheShippedRosterHoldsEveryCarTheGameNames) {
  const auto& cars = Catalogue::cars();
  ASSERT_GE(cars.size(), 43u);
  std::set<std::string> ids;
  for (const auto& c : cars) {
    EXPECT_FALSE(c.Name.empty());
    EXPECT_TRUE(c.Type == CarType::Legends || c.Type == CarType::Truck || c.Type == CarType::SpecCar) << c.Name;
    EXPECT_GE(c.Year, 1930) << c.Name;
    EXPECT_TRUE(ids.insert(c.UUID()).second) << c.UUID();
  }
  // The cars the sponsor deals and the garage refer to.
  for (const char* id : {"Muscle Sedan", "Crown", "Crown SAD", "Blizzard", "Blizzard15", "Blizzard05"})
    EXPECT_TRUE(HasUuid(id)) << id;
  // A starter car must exist (the first crate draws a Legends car), and each decade from 1930 has one.
  std::set<int> legendDecades;
  for (const auto& c : cars)
    if (c.Type == CarType::Legends) legendDecades.insert(std::min(c.Year / 10 * 10, 2020));
  for (int decade = 1930; decade <= 2020; decade += 10) EXPECT_TRUE(legendDecades.count(decade)) << decade;
}

TEST(CatalogueTest, TheShippedFontsAndSponsorsHoldTheStartersAndEveryDeal) {
  const auto& fonts = Catalogue::numberFonts();
  EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const auto& f) { return f.name == "Blocky"; }));
  // The artwork is drawn from the installed font package.
  for (const auto& f : fonts)
    EXPECT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu/" + f.face)) << f.name << ": " << f.face;

  const auto& sponsors = Catalogue::sponsors();
  ASSERT_EQ(sponsors.size(), 31u);
  std::set<std::string> names, deals;
  for (const auto& s : sponsors) {
    names.insert(s.name);
    // The deal class: "Bonus" + the name without spaces, commas, apostrophes, full stops and exclamation marks.
    std::string deal = "Bonus";
    for (char ch : s.name)
      if (ch != ' ' && ch != ',' && ch != '\'' && ch != '.' && ch != '!') deal += ch;
    deals.insert(deal);
    EXPECT_FALSE(s.summary.empty()) << s.name;
    EXPECT_FALSE(s.bonusTitle.empty()) << s.name;
    EXPECT_FALSE(s.bonusBody.empty()) << s.name;
  }
  for (const auto& starter : UnlockableData::STARTER_SPONSORS) EXPECT_TRUE(names.count(std::string(starter)));
  // Names other deals look for on racers.
  for (const char* n : {"BoredVPN", "Bro's", "Jorvane", "Past Gas"}) EXPECT_TRUE(names.count(n)) << n;
  const std::set<std::string> expected = {
      "BonusAccess",        "BonusAssetFlipGames",    "BonusAtlasAuto",          "BonusBisonBrotherhood",
      "BonusBoredVPN",      "BonusBrenco",            "BonusBros",               "BonusCongo",
      "BonusDeepState",     "BonusEgofeed",           "BonusFastLane",           "BonusGoodWear",
      "BonusHighDeliveryRange", "BonusHilbertHotel",  "BonusHydrontChemicals",   "BonusJorvane",
      "BonusDivoruv",       "BonusOvalon",            "BonusMrBeamers",          "BonusMyopicEntertainment",
      "BonusOverbookedAirlines", "BonusPaneStreet",   "BonusPastGas",            "BonusPods",
      "BonusQuickPic",      "BonusQuitcoin",          "BonusRacistMotorsports",  "BonusRecession",
      "BonusSAD",           "BonusTLM10sRacing",      "BonusXorbitant"};
  EXPECT_EQ(deals, expected);
}

TEST(CatalogueTest, BadEntriesAreSkippedWithAWarningAndTheRestKept) {
  LogCapture log;
  auto doc = nlohmann::json::parse(R"({"cars": [
      {"name": "Good", "year": 1987, "type": 1, "uuid": "g-1", "backgroundColor": "#FF8000"},
      {"name": "", "year": 1987, "type": 1},
      {"name": "No Year", "type": 1},
      {"name": "Bad Type", "year": 1987, "type": 0},
      {"name": "Twice", "year": 1990, "type": 2, "uuid": "g-1"},
      {"name": "Bad Colour", "year": 1990, "type": 2, "backgroundColor": [2, 0, 0]},
      "not an object",
      {"name": "Nameless Id", "year": 2001, "type": 3, "backgroundColor": [0.1, 0.2, 0.3]}
  ]})");
  auto cars = Catalogue::ParseRoster(doc, "roster.json");
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0].UUID(), "g-1");
  EXPECT_FLOAT_EQ(cars[0].BackgroundColor.g, 128.0f / 255.0f);
  EXPECT_EQ(cars[1].UUID(), "Nameless Id");
  EXPECT_FLOAT_EQ(cars[1].BackgroundColor.b, 0.3f);
  EXPECT_TRUE(log.Contains("roster.json: entry 4 skipped: \"g-1\" appears twice"));

  EXPECT_TRUE(Catalogue::ParseRoster(nlohmann::json::array(), "roster.json").empty());
  EXPECT_TRUE(Catalogue::ParseFonts(nlohmann::json::parse(R"({"fonts": {"name": "x"}})"), "f").empty());
  auto fonts = Catalogue::ParseFonts(
      nlohmann::json::parse(R"({"fonts": [{"name": "A", "scaleX": 0}, {"name": "B", "scaleX": 1.2}]})"), "f");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].name, "B");
  auto sponsors = Catalogue::ParseSponsors(
      nlohmann::json::parse(R"({"sponsors": [{"name": "S", "colors": ["#000000", "red"]}, {"name": "T"}]})"), "s");
  ASSERT_EQ(sponsors.size(), 1u);
  EXPECT_EQ(sponsors[0].name, "T");
}

}  // namespace
}  // namespace ovalon
