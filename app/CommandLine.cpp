/*
 * Turns command-line text into checked values or one plain error line. Each validator gets an
 * argument's text and returns an empty string to accept it or the reason to refuse it, which CLI11
 * throws out of app.parse. Parse catches it, Describe rewords a missing value, and ErrorLine adds
 * the program's name and the help hint. A negative result from Parse means go on; 0 and 1 are exit
 * codes.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "engine/core/FileOutput.h"
#include "game/core/GameMode.h"

namespace ovalon::cli {

namespace {

// The text as a whole finite number, or false.
bool ReadNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod reads the longest numeric start, so the end pointer must reach the end of the text:
  // "12x" stops after 12 and fails. isfinite refuses "inf", "nan" and an overflowing "1e999".
  // value is written even when the result is false.
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string Limits(double lo, double hi) {
  std::ostringstream s;
  // Twelve digits print 2147483647 in full; the stream's default of six would give 2.14748e+09.
  s << std::setprecision(12) << lo << " to " << hi;
  return s.str();
}

}  // namespace

CLI::Validator Number(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        double v = 0;
        if (!ReadNumber(text, v)) return "\"" + text + "\" is not a number";
        if (v < lo || v > hi) return text + " is out of range (" + Limits(lo, hi) + ")";
        return "";
      },
      "NUMBER in [" + Limits(lo, hi) + "]");
}

CLI::Validator WholeNumber(double lo, double hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        long long v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // Text that is not an integer to its end is read again as a double just to choose the
        // message: with the default limits "1e30" is out of range, while "2.5" and "1e3" are not
        // whole numbers.
        if (text.empty() || end != text.data() + text.size()) {
          double d = 0;
          if (!ReadNumber(text, d)) return "\"" + text + "\" is not a number";
          if (d == std::floor(d) && (d < lo || d > hi)) return text + " is out of range (" + Limits(lo, hi) + ")";
          return "\"" + text + "\" is not a whole number";
        }
        // An integer too big for long long still consumes all its digits but leaves v at 0, so ec
        // must be tested or that 0 could pass the limits.
        if (ec != std::errc() || static_cast<double>(v) < lo || static_cast<double>(v) > hi)
          return text + " is out of range (" + Limits(lo, hi) + ")";
        return "";
      },
      "");
}

CLI::Validator NonEmpty() {
  return CLI::Validator([](std::string& text) -> std::string { return text.empty() ? "needs a name, not \"\"" : ""; },
                        "");
}

CLI::Validator OutputFile() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "needs a file name, not \"\"";
        std::string error;
        return FileOutput::CheckTarget(text, &error) ? "" : error;
      },
      "FILE");
}

CLI::Validator ModeName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        for (GameMode mode : {GameMode::Ovalon, GameMode::Dustara, GameMode::Mirrex}) {
          std::string name(GameModes::Name(mode));
          if (CLI::detail::to_lower(name) == CLI::detail::to_lower(text)) {
            text = name;
            return "";
          }
        }
        return "unknown mode \"" + text + "\" (Ovalon, Dustara or Mirrex, in any case)";
      },
      "Ovalon|Dustara|Mirrex");
}

CLI::Validator OneOf(std::vector<std::string> names, std::string what) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return CLI::Validator(
      [names, what, list](std::string& text) -> std::string {
        for (const std::string& name : names)
          if (CLI::detail::to_lower(name) == CLI::detail::to_lower(text)) {
            text = name;
            return "";
          }
        return "unknown " + what + " \"" + text + "\" (" + list + ")";
      },
      what);
}

// CLI11's words for an option given without its value ("--seconds: 1 required FLOAT missing") made plain.
std::string Describe(const CLI::Error& e) {
  std::string what = e.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && what.find(" required ") != std::string::npos &&
      what.find(':') != std::string::npos)
    return what.substr(0, what.find(':')) + ": needs a value";
  return what;
}

std::string ErrorLine(const CLI::App& app, const std::string& what) {
  const CLI::App* top = &app;
  while (top->get_parent()) top = top->get_parent();
  return top->get_name() + ": " + what + "; see " + top->get_name() + " --help";
}

void OneLineErrors(CLI::App& app) {
  // CLI11 copies this function into a subcommand when it is created, so call this before adding
  // any.
  app.failure_message([](const CLI::App* a, const CLI::Error& e) { return ErrorLine(*a, Describe(e)) + "\n"; });
}

int Parse(CLI::App& app, int argc, char** argv) {
  try {
    // Both help requests derive from ParseError in CLI11, so their handlers must stand before the
    // general one, or --help would end as an error with 1.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << ErrorLine(app, Describe(e)) << "\n";
    return 1;
  }
  return -1;
}

}  // namespace ovalon::cli
