// The roster, font and sponsor catalogues: what the shipped assets hold, and that a damaged entry stops the load.
#include "game/data/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Resources.h"
#include "game/data/UnlockableData.h"

namespace ovalon {
namespace {

// Compares with UUID(), which gives the name for an entry without an id of its own, so an id asked
// for here may be a plain car name.
bool HasUuid(const std::string& uuid) {
  const auto& cars = Catalogue::cars();
  return std::any_of(cars.begin(), cars.end(), [&](const CarEntry& c) { return c.UUID() == uuid; });
}

TEST(CatalogueTest, TheShippedRosterHoldsEveryCarTheGameNames) {
  const auto& cars = Catalogue::cars();
  // A lower limit, so the roster can grow without a change here, unlike the sponsors, whose number
  // is fixed below.
  ASSERT_GE(cars.size(), 43u);
  std::set<std::string> ids;
  for (const auto& c : cars) {
    EXPECT_FALSE(c.Name.empty());
    EXPECT_TRUE(c.Type == CarType::Legends || c.Type == CarType::Truck || c.Type == CarType::SpecCar) << c.Name;
    EXPECT_GE(c.Year, 1930) << c.Name;
    // insert reports false in second when the id is already in the set, which catches two cars
    // that share one. As the name stands in for a missing id, a clash between a name and another
    // car's id counts too.
    EXPECT_TRUE(ids.insert(c.UUID()).second) << c.UUID();
  }
  // The cars the sponsor deals and the garage refer to.
  for (const char* id : {"Muscle Sedan", "Crown", "Crown SAD", "Blizzard", "Blizzard15", "Blizzard05"})
    EXPECT_TRUE(HasUuid(id)) << id;
  // A starter car must exist (the first crate draws a Legends car), and each decade from 1930 has one.
  std::set<int> legendDecades;
  // Integer division cuts the year down to its decade: 1987 / 10 * 10 = 1980. Years from 2030 on
  // count towards 2020, the last decade the loop below asks for.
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

  // The exact number goes with the list of deals at the end of this test: a new sponsor needs a
  // change in both places.
  const auto& sponsors = Catalogue::sponsors();
  ASSERT_EQ(sponsors.size(), 31u);
  std::set<std::string> names, deals;
  for (const auto& s : sponsors) {
    names.insert(s.name);
    // The deal class: "Bonus" + the name without spaces, commas, apostrophes, full stops and exclamation marks.
    std::string deal = "Bonus";
    // So "Bro's" gives BonusBros and "Past Gas" gives BonusPastGas. Other characters stay as they
    // are, and then fail against the list below.
    for (char ch : s.name)
      if (ch != ' ' && ch != ',' && ch != '\'' && ch != '.' && ch != '!') deal += ch;
    // Two names that differ only in the dropped characters would fall together here and leave the
    // set one short of the expected deals.
    deals.insert(deal);
    EXPECT_FALSE(s.summary.empty()) << s.name;
    EXPECT_FALSE(s.bonusTitle.empty()) << s.name;
    EXPECT_FALSE(s.bonusBody.empty()) << s.name;
  }
  // The starters are looked up by their exact names, so renaming a sponsor in the assets without
  // changing the constants fails here.
  for (const auto& starter : UnlockableData::STARTER_SPONSORS) EXPECT_TRUE(names.count(std::string(starter)));
  // Names other deals look for on racers.
  for (const char* n : {"BoredVPN", "Bro's", "Jorvane", "Past Gas"}) EXPECT_TRUE(names.count(n)) << n;
  // Written out by hand and not worked out from the assets, so that a changed sponsor name shows
  // up. The order of the entries does not matter in a set.
  const std::set<std::string> expected = {
      "BonusAccess",        "BonusAssetFlipGames",    "BonusAtlasAuto",          "BonusBisonBrotherhood",
      "BonusBoredVPN",      "BonusBrenco",            "BonusBros",               "BonusCongo",
      "BonusDeepState",     "BonusEgofeed",           "BonusFastLane",           "BonusGoodWear",
      "BonusHighDeliveryRange", "BonusHilbertHotel",  "BonusHydrontChemicals",   "BonusJorvane",
      "BonusDivoruv",       "BonusOvalon",            "BonusMrBeamers",          "BonusMyopicEntertainment",
      "BonusOverbookedAirlines", "BonusPaneStreet",   "BonusPastGas",            "BonusPods",
      "BonusQuickPic",      "BonusQuitcoin",          "BonusRacistMotorsports",  "BonusRecession",
      "BonusSAD",           "BonusTLM10sRacing",      "BonusXorbitant"};
  // Compares in both directions: a missing deal fails as much as one that is not listed.
  EXPECT_EQ(deals, expected);
}

TEST(CatalogueTest, ColoursComeAsHexOrNumbersAndADamagedEntryIsAnErrorNamingItsKey) {
  // The two entries cover both colour forms. In #FF8000 the green byte is 0x80 = 128, hence 128 /
  // 255 below, while the list form already holds fractions from 0 to 1. The second entry has no
  // uuid and gets its name as its id.
  auto cars = Catalogue::ParseRoster(nlohmann::json::parse(R"({"cars": [
      {"name": "Good", "year": 1987, "type": 1, "uuid": "g-1", "backgroundColor": "#FF8000"},
      {"name": "Nameless Id", "year": 2001, "type": 3, "backgroundColor": [0.1, 0.2, 0.3]}]})"),
                                     "assets/roster.json");
  // Stops the test when an entry is lost, since the lines below index both.
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_FLOAT_EQ(cars[0].BackgroundColor.g, 128.0f / 255.0f);
  EXPECT_EQ(cars[1].UUID(), "Nameless Id");
  EXPECT_FLOAT_EQ(cars[1].BackgroundColor.b, 0.3f);

  // Puts the text between the brackets of the list, so a case can pass one entry, two separated by
  // a comma, or something that is not an object. The path is given only for the start of the
  // message; the JSON comes from the text.
  const auto roster = [](const char* entry) {
    return Catalogue::ParseRoster(nlohmann::json::parse(std::string(R"({"cars": [)") + entry + "]}"), "assets/roster.json");
  };
  const auto fonts = [](const char* entry) {
    return Catalogue::ParseFonts(nlohmann::json::parse(std::string(R"({"fonts": [)") + entry + "]}"), "assets/fonts.json");
  };
  const auto sponsors = [](const char* entry) {
    return Catalogue::ParseSponsors(nlohmann::json::parse(std::string(R"({"sponsors": [)") + entry + "]}"),
                                    "assets/sponsors.json");
  };
  // Each case pairs a parse, run later in the loop, with the full message expected from it: the
  // file, the path of the key and what is wrong. Positions count from 0, so a duplicate is
  // reported at the second entry, [1]. The last two break the outer shape of the document and
  // therefore call the parsers directly.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { roster(R"({"name": "", "year": 1987, "type": 1})"); }, "assets/roster.json: cars[0].name: is 0 bytes long (1 to 48)"},
      {[&] { roster(R"({"name": "A", "type": 1})"); }, "assets/roster.json: cars[0].year: is missing"},
      {[&] { roster(R"({"name": "A", "year": "x", "type": 1})"); }, "assets/roster.json: cars[0].year: must be a whole number"},
      {[&] { roster(R"({"name": "A", "year": 1987, "type": 0})"); }, "assets/roster.json: cars[0].type: 0 is out of range (1 to 3)"},
      {[&] { roster(R"({"name": "A", "year": 1987, "type": 1, "uuid": "u"}, {"name": "B", "year": 1990, "type": 2, "uuid": "u"})"); },
       "assets/roster.json: cars[1].uuid: \"u\" is used by another entry"},
      {[&] { roster(R"({"name": "A", "year": 1987, "type": 1, "backgroundColor": [2, 0, 0]})"); },
       "assets/roster.json: cars[0].backgroundColor[0]: 2 is out of range (0 to 1)"},
      {[&] { roster(R"("not an object")"); }, "assets/roster.json: cars[0]: must be an object"},
      {[&] { roster(R"({"name": "A", "year": 1987, "type": 1, "colour": "#FFFFFF"})"); },
       "assets/roster.json: cars[0].colour: is not a key the game reads"},
      {[&] { fonts(R"({"name": "A", "scaleX": 0})"); }, "assets/fonts.json: fonts[0].scaleX: 0 is out of range (0.25 to 4)"},
      {[&] { fonts(R"({"name": "A", "face": "../../etc/passwd"})"); },
       "assets/fonts.json: fonts[0].face: must be a file name, without a folder"},
      {[&] { fonts(R"({"name": "A"}, {"name": "A"})"); }, "assets/fonts.json: fonts[1].name: \"A\" is used by another entry"},
      {[&] { sponsors(R"({"name": "S", "colors": ["#000000", "red"]})"); },
       "assets/sponsors.json: sponsors[0].colors[1]: is not a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1)"},
      {[&] { sponsors(R"({"name": "S", "colors": ["#000000", "#000000", "#000000", "#000000"]})"); },
       "assets/sponsors.json: sponsors[0].colors: holds 4 entries (0 to 3)"},
      {[] { Catalogue::ParseFonts(nlohmann::json::parse(R"({"fonts": {"name": "x"}})"), "assets/fonts.json"); },
       "assets/fonts.json: fonts: must be a list"},
      {[] { Catalogue::ParseRoster(nlohmann::json::array(), "assets/roster.json"); },
       "assets/roster.json: the top level must be an object"},
  };
  for (const auto& [parse, message] : cases) {
    // A parse that goes through is recorded as a failure without ending the loop, so one run shows
    // all the cases that went wrong. An exception of another type is not caught here and fails the
    // test by itself.
    try {
      parse();
      ADD_FAILURE() << "accepted; expected " << message;
    } catch (const AssetError& e) {
      // The message is a std::string, so this compares the text and not two pointers.
      EXPECT_EQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace ovalon
