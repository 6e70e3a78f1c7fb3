#pragma once
// Numbers as the game shows them, in one culture for the whole game (the "culture" of the settings asset,
// en-US by default): "N0" and "N1" (group separators, no or one decimal), "P0" and "P2" (a percentage of the
// value with no or two decimals). Values are taken to 15 significant digits and then rounded half away from
// zero, so 2.5 shows as 3 and 0.125 as 13% with "P0"; a result that rounds to zero has no minus sign.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovalon {

struct NumberCulture {
  std::string name = "en-US";
  std::string groupSeparator = ",";
  std::string decimalSeparator = ".";
  std::string negativeSign = "-";
  std::string percentSymbol = "%";
  // Where the percent sign goes: 0 "n %", 1 "n%", 2 "%n", 3 "% n"; a negative value puts the sign first.
  int percentPattern = 1;

  // The cultures the game knows: "en-US", "en-GB", "de-DE", "fr-FR", "es-ES", "invariant".
  static std::optional<NumberCulture> ByName(std::string_view name);
};

class NumberFormat {
 public:
  // The culture in use: read from the settings asset on first use.
  static const NumberCulture& culture();
  static void SetCulture(NumberCulture culture);
  // Forgets the culture in use so that the next use reads the settings again.
  static void ResetCulture();

  // Group separators and `decimals` decimals ("N<decimals>").
  static std::string N(double value, int decimals);
  static std::string N(int64_t value);  // "N0" of a whole number, exactly
  static std::string N0(double value) { return N(value, 0); }
  static std::string N1(double value) { return N(value, 1); }
  // value x 100 with `decimals` decimals and the percent sign ("P<decimals>").
  static std::string P(double value, int decimals);
  // "N0", "N1", "N2", "P0", "P2", ... (any digit count up to 15); an unknown format gives N0.
  static std::string Format(double value, std::string_view format);
};

}  // namespace ovalon
