// ovalon-sim: headless runs of the gameplay scene for tests, benchmarks and balancing. The scene loads, a
// run starts at once (as the "Race" button would), a bot drives the player's car by touching the screen
// (or a recorded input timeline replays a run), and the run goes on until the car is wrecked or --seconds
// of game time have passed. The last line on stdout sums the run up as one JSON object:
//   {"mode":"Ovalon","seed":1,"seconds":300.0,"score":0,"laps":0,"coins":0,"cash":0,"wreck":null}
// With --restart the next run starts after each wreck (as "Race" again would, once the game is back in the
// menu) until --seconds; the summary then describes the last run and adds "runs". With --resume-once the
// first wreck takes the resume offer (--cash sets the cash to pay it with) and the run drives on to its
// next wreck; the summary adds "resumes". The same binary, mode, seed, bot, dt and duration give
// byte-identical --events logs, and --replay of a --record file gives the recorded run's log again. With
// --audio the run's sound is mixed offline at the fixed frame step into a WAV file (the same run, the same
// bytes); without it nothing is mixed. The save store lives in a temporary folder unless --data names one
// (a run never touches the player's save).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <iostream>

#include "CommandLine.h"
#include "game/sim/Bot.h"
#include "game/sim/Simulator.h"

namespace {

// The process's peak and current resident set, from /proc/self/status, on stderr.
void PrintMemory(const char* when) {
  std::ifstream status("/proc/self/status");
  std::string line, peak = "?", now = "?";
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) peak = line.substr(6);
    if (line.rfind("VmRSS:", 0) == 0) now = line.substr(6);
  }
  auto trim = [](std::string v) {
    v.erase(0, v.find_first_not_of(" \t"));
    return v;
  };
  std::fprintf(stderr, "ovalon-sim: memory at %s: peak %s, resident %s\n", when, trim(peak).c_str(), trim(now).c_str());
}

int Main(int argc, char** argv) {
  CLI::App app{"Ovalon headless simulator: bots, records and replays, JSON-lines event logs", "ovalon-sim"};
  ovalon::SimOptions options;
  ovalon::cli::OneLineErrors(app);
  app.add_option("--mode", options.mode, "Game mode: Ovalon, Dustara or Mirrex (any case)")
      ->transform(ovalon::cli::ModeName());
  app.add_option("--seed", options.seed, "Seed of the game's random generator (and of the random bot)")
      ->check(ovalon::cli::WholeNumber());
  app.add_option("--seconds", options.seconds, "Game time to simulate at most, in seconds (default 300)")
      ->check(ovalon::cli::Number(0.0, 1.0e7));
  app.add_option("--bot", options.bot, std::string("Who drives: ") + ovalon::Bot::Help() + " (default idle)")
      ->check([](const std::string& choice) {
        std::string error;
        return ovalon::Bot::Create(choice, 1, &error) ? std::string() : error;
      });
  app.add_option("--dt", options.dt, "Fixed frame time step, in seconds (default 1/60)")
      ->check(ovalon::cli::Number(1e-4, 0.3333));
  app.add_option("--record", options.recordPath, "Write the run's input timeline to this file");
  auto* replay = app.add_option("--replay", options.replayPath,
                                "Replay an input timeline (its mode, seed, dt, duration and restarts are used)");
  app.add_option("--events", options.eventsPath, "Write the run's events to this file as JSON lines");
  app.add_option("--data", options.dataDir, "Folder of the save store (default: a temporary folder, removed)");
  app.add_option("--audio", options.audioPath,
                 "Mix the run's sound into this WAV file (16-bit stereo, 44.1 kHz), as a player would hear it");
  app.add_flag("--restart", options.restart, "Start a new run after each wreck and go on to --seconds");
  app.add_flag("--resume-once", options.resumeOnce,
               "At the first wreck take the resume offer (when the cash covers it) and drive on to the next wreck");
  app.add_option("--cash", options.cash, "Cash in the save store when the run starts (default: what it holds)")
      ->check(ovalon::cli::WholeNumber(0, 2000000000));
  bool memory = false;
  app.add_flag("--memory", memory,
               "Print the peak memory (resident set) to stderr after 60 s of game time, every 600 s and at the end");
  app.add_flag("--quiet", options.quiet, "Switch the engine log (stderr) off");
  app.add_option("--scene", options.scene, "Scene to load (default: the gameplay scene)")->group("");
  app.add_option("--audio-solo", options.audioSolo, "With --audio, hear only: player, crowd or music")->group("");
  for (const char* name : {"--mode", "--seed", "--seconds", "--bot", "--dt", "--restart", "--resume-once", "--cash"})
    replay->excludes(app.get_option(name));
  app.footer(
      "The last line on stdout is the run's summary as JSON: mode, seed, seconds (game time simulated), score,\n"
      "laps, coins, cash, wreck (the cause, or null while the run was still going), with --restart runs and\n"
      "with --resume-once resumes (offers taken).");
  if (int code = ovalon::cli::Parse(app, argc, argv); code >= 0) return code;
  if (!options.recordPath.empty() && options.recordPath == options.eventsPath) {
    std::cerr << ovalon::cli::ErrorLine(app, "--record and --events need different files") << "\n";
    return 1;
  }
  if (!options.audioPath.empty() &&
      (options.audioPath == options.eventsPath || options.audioPath == options.recordPath)) {
    std::cerr << ovalon::cli::ErrorLine(app, "--audio needs a file of its own") << "\n";
    return 1;
  }

  ovalon::RegisterSimScenes();
  std::string error;
  ovalon::Simulator sim;
  if (!sim.Begin(options, &error)) {
    std::cerr << "ovalon-sim: " << error << "\n";
    return 1;
  }
  // After the first minute of game time, then every ten minutes.
  double nextMemory = 60.0;
  while (sim.Step())
    if (memory && sim.summary().seconds >= nextMemory) {
      PrintMemory((std::to_string(static_cast<int>(nextMemory)) + " s").c_str());
      nextMemory = nextMemory < 600.0 ? 600.0 : nextMemory + 600.0;
    }
  if (memory) PrintMemory("end");
  if (!sim.Finish(&error)) {
    std::cerr << "ovalon-sim: " << error << "\n";
    return 1;
  }
  std::printf("%s\n", sim.summary().ToJson().c_str());
  return 0;
}

}  // namespace

// A missing or damaged asset, or any other error that stops the run, is one line on stderr and exit status 1.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ovalon-sim: %s\n", e.what());
    return 1;
  }
}
