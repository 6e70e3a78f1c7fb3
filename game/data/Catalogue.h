#pragma once
// The catalogues of unlockable things, read from the data assets: the car roster ("roster"), the race-number
// fonts ("fonts") and the sponsor profiles ("sponsors"). Ownership counts walk them, the garage sorts and
// shows the roster, the number editor draws the fonts, the sponsor menu shows the profiles. Each is read once,
// every value against its range; a missing or damaged asset, or an entry that repeats an identifier, is an
// AssetError naming the file and the key.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Color.h"

namespace ovalon {

class AssetReader;

// The series a car races in.
enum class CarType : int32_t { All = 0, Legends = 1, Truck = 2, SpecCar = 3 };

// One car model of the roster.
struct CarEntry {
  std::string Name;
  int Year = 0;
  CarType Type = CarType::All;
  std::string m_UUID;  // may be empty: the name identifies the car then
  Color BackgroundColor = Color::grey();
  std::string body;  // body style the car's body template is built from

  // The car's identifier in the save store.
  const std::string& UUID() const { return m_UUID.empty() ? Name : m_UUID; }
};

// One race-number font: its name and how its digit artwork is drawn from an installed font face.
struct NumberFontEntry {
  std::string name;
  std::string face;  // a font file of the installed font package
  float scaleX = 1.0f;
  float weight = 0.0f;
  float oblique = 0.0f;
};

// One sponsor's profile: its name (also its logo's and its deal's) and its menu texts.
struct SponsorEntry {
  std::string name;
  std::string summary;
  std::string bonusTitle;
  std::string bonusBody;
  std::array<Color, 3> colors{Color::white(), Color::black(), Color::grey()};
};

class Catalogue {
 public:
  // In the order of the assets.
  static const std::vector<CarEntry>& cars();
  static const std::vector<NumberFontEntry>& numberFonts();
  static const std::vector<SponsorEntry>& sponsors();

  // Readers of the asset documents (also used by tests and tools); throw AssetError naming `where`.
  static std::vector<CarEntry> ParseRoster(const nlohmann::json& doc, const std::string& where);
  static std::vector<NumberFontEntry> ParseFonts(const nlohmann::json& doc, const std::string& where);
  static std::vector<SponsorEntry> ParseSponsors(const nlohmann::json& doc, const std::string& where);

  // Forgets what was read, so that the next access reads the assets again.
  static void Reload();
};

// "#RRGGBB" or "#RRGGBBAA", or an array of three or four numbers in [0, 1]; false for anything else.
bool ParseColor(const nlohmann::json& value, Color& out);
// An asset's colour: "#RRGGBB", "#RRGGBBAA" or the list of numbers its row allows; throws AssetError.
Color ReadAssetColor(const AssetReader& reader, std::string_view key);

}  // namespace ovalon
