/*
 * Formats numbers and percentages as text with the separators and percent layout of a culture. N
 * for doubles and P pass the value through Round, which works on decimal digits, and then through
 * Number and Grouped; Format picks one of the two from a short format string. The culture is
 * shared by all calls: it is read from the settings on first use and kept until it is set or
 * reset.
 */
#include "game/data/NumberFormat.h"

#include <utility>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/services/AssetJson.h"

namespace ovalon {

namespace {

// Null means not loaded yet; culture() fills it.
std::unique_ptr<NumberCulture> g_culture;

// The decimal digits of |value| rounded half away from zero to `decimals` places, after taking the value to
// 15 significant digits: the integer part's digits and the fraction's digits.
struct Digits {
  std::string integer;
  std::string fraction;
  bool negative = false;
};

// `shift` moves the decimal point right (2 for a percentage) after the value is taken to 15 digits.
Digits Round(double value, int decimals, int shift = 0) {
  Digits d;
  if (!std::isfinite(value)) value = 0;  // the game never shows these; keep the text sane
  d.negative = std::signbit(value);
  double a = std::fabs(value);

  // 15 significant digits: "d.dddddddddddddde±x".
  char buf[64];
  // Going through 15 digits hides binary noise: 1.005 is stored slightly below that value, but its
  // digits read 100500000000000, so two decimals give 1.01.
  std::snprintf(buf, sizeof buf, "%.14e", a);
  std::string mantissa;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') mantissa.push_back(*p);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  if (a == 0) exponent = 0;
  exponent += shift;

  // Digits as a fixed-point number: position of the decimal point within `all`.
  std::string all = mantissa;
  int point = exponent + 1;  // digits before the point
  // A value below 1 gets leading zeros so that one digit stands before the point: 0.125 has point
  // 0 and becomes "0125..." with point 1.
  if (point <= 0) {
    all.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  } else if (point > static_cast<int>(all.size())) {
    all.append(static_cast<size_t>(point) - all.size(), '0');
  }
  // Keep `decimals` fraction digits, rounding on the next one.
  size_t keep = static_cast<size_t>(point + decimals);
  // Makes sure the digit that decides the rounding exists.
  if (all.size() < keep + 1) all.append(keep + 1 - all.size(), '0');
  bool up = all[keep] >= '5';
  all.resize(keep);
  if (up) {
    // The carry runs left over nines. 9.996 to two decimals keeps "999", which turns into "000";
    // the 1 put in front moves the point, giving 10.00.
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++all[static_cast<size_t>(i)];
    } else {
      all.insert(all.begin(), '1');
      ++point;
    }
  }
  d.integer = all.substr(0, static_cast<size_t>(point));
  d.fraction = all.substr(static_cast<size_t>(point));
  size_t nz = d.integer.find_first_not_of('0');
  d.integer = nz == std::string::npos ? "0" : d.integer.substr(nz);
  // The sign is dropped only after rounding, so -0.004 to two decimals is "0.00" and not "-0.00".
  if (d.integer == "0" && d.fraction.find_first_not_of('0') == std::string::npos) d.negative = false;
  return d;
}

std::string Grouped(const std::string& integer, const NumberCulture& c) {
  std::string out;
  size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes where the number of digits left is a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (i > 0 && (n - i) % 3 == 0) out += c.groupSeparator;
    out.push_back(integer[i]);
  }
  return out;
}

std::string Number(const Digits& d, const NumberCulture& c) {
  std::string out = Grouped(d.integer, c);
  if (!d.fraction.empty()) out += c.decimalSeparator + d.fraction;
  return out;
}

// The negative sign and percent symbol keep the defaults of NumberCulture.
NumberCulture Make(std::string name, std::string group, std::string decimal, int percentPattern) {
  NumberCulture c;
  c.name = std::move(name);
  c.groupSeparator = std::move(group);
  c.decimalSeparator = std::move(decimal);
  c.percentPattern = percentPattern;
  return c;
}

}  // namespace

std::optional<NumberCulture> NumberCulture::ByName(std::string_view name) {
  if (name == "en-US" || name == "en-GB") return Make(std::string(name), ",", ".", 1);
  if (name == "de-DE") return Make("de-DE", ".", ",", 0);
  if (name == "es-ES") return Make("es-ES", ".", ",", 0);
  if (name == "fr-FR") return Make("fr-FR", "\u202F", ",", 0);
  // An empty name selects the invariant culture; other names must match exactly, including case.
  if (name == "invariant" || name.empty()) return Make("invariant", ",", ".", 0);
  return std::nullopt;
}

// The reference is valid only until SetCulture or ResetCulture replaces the object. A missing
// culture setting keeps the default without a warning, while an unknown or non-text one is logged.
const NumberCulture& NumberFormat::culture() {
  if (!g_culture) {
    NumberCulture c;
    if (auto doc = LoadJsonAsset("settings"); doc && doc->is_object() && doc->contains("culture")) {
      const auto& v = (*doc)["culture"];
      auto known = v.is_string() ? NumberCulture::ByName(v.get<std::string>()) : std::nullopt;
      if (known) c = *known;
      else Log::Warning("Unknown culture in the settings; en-US is used");
    }
    g_culture = std::make_unique<NumberCulture>(c);
  }
  return *g_culture;
}

void NumberFormat::SetCulture(NumberCulture culture) { g_culture = std::make_unique<NumberCulture>(std::move(culture)); }

void NumberFormat::ResetCulture() { g_culture.reset(); }

std::string NumberFormat::N(double value, int decimals) {
  const NumberCulture& c = culture();
  // Round needs a count that is not negative, hence the clamp.
  Digits d = Round(value, std::clamp(decimals, 0, 15));
  return (d.negative ? c.negativeSign : std::string()) + Number(d, c);
}

std::string NumberFormat::N(int64_t value) {
  const NumberCulture& c = culture();
  std::string digits = std::to_string(value);
  bool negative = value < 0;
  // The minus is cut from the text instead of negating the value, which would overflow for the
  // smallest int64_t. All digits stay exact, as Round is not involved.
  if (negative) digits.erase(0, 1);
  return (negative ? c.negativeSign : std::string()) + Grouped(digits, c);
}

std::string NumberFormat::P(double value, int decimals) {
  const NumberCulture& c = culture();
  // The shift of 2 moves the decimal point instead of multiplying by 100, so 0.256 gives the
  // digits of 25.6 without a new binary error.
  Digits d = Round(value, std::clamp(decimals, 0, 15), 2);
  std::string n = Number(d, c);
  std::string sign = d.negative ? c.negativeSign : std::string();
  switch (c.percentPattern) {
    case 0: return sign + n + " " + c.percentSymbol;
    case 2: return sign + c.percentSymbol + n;
    case 3: return sign + c.percentSymbol + " " + n;
    default: return sign + n + c.percentSymbol;
  }
}

std::string NumberFormat::Format(double value, std::string_view format) {
  // One letter and one or two digits, such as "N2" or "P12". Anything else, including "N", "n2" or
  // a count above 15, is formatted as a plain number without decimals.
  if (format.size() >= 2 && format.size() <= 3 && (format[0] == 'N' || format[0] == 'P')) {
    int decimals = 0;
    for (char ch : format.substr(1)) {
      if (ch < '0' || ch > '9') return N(value, 0);
      decimals = decimals * 10 + (ch - '0');
    }
    if (decimals <= 15) return format[0] == 'N' ? N(value, decimals) : P(value, decimals);
  }
  return N(value, 0);
}

}  // namespace ovalon
