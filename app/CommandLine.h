#pragma once
// What the three programs' command lines share: checks that name the problem ("--seed: \"x\" is not a
// number"), the game mode in any case, and errors as one line with the hint to ask for --help.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace ovalon::cli {

// A number, within [lo, hi].
CLI::Validator Number(double lo, double hi);
// A whole number, within [lo, hi] (the limits of a 32-bit int by default).
CLI::Validator WholeNumber(double lo = -2147483648.0, double hi = 2147483647.0);
// Any text but the empty one (a file or folder name: "" would quietly mean "none").
CLI::Validator NonEmpty();
// A file the program writes: a name, and not something that exists and is not a regular file (a device, a
// folder, a fifo), which the program would refuse at the end of its run.
CLI::Validator OutputFile();
// A game mode's name in any case, turned into its own spelling ("dustara" -> "Dustara").
CLI::Validator ModeName();
// One of `names` in any case, turned into its own spelling.
CLI::Validator OneOf(std::vector<std::string> names, std::string what);

// Makes every error of `app` (and its subcommands) one line: "<name>: <what>; see <name> --help".
void OneLineErrors(CLI::App& app);
// Parses; --help prints the help on stdout and gives 0, an error prints its one line on stderr and gives 1;
// -1: parsed, go on.
int Parse(CLI::App& app, int argc, char** argv);
// The line an error prints (without the newline).
std::string ErrorLine(const CLI::App& app, const std::string& what);

}  // namespace ovalon::cli
