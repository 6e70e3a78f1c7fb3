// ovalon: the game. Until the window exists it runs a headless demonstration and prints a summary;
// a headless run is a pure function of its seed and frame dt.
#include <CLI/CLI.hpp>
#include <cinttypes>
#include <cstdio>
#include <iostream>

#include "HeadlessDemo.h"
#include "engine/core/Engine.h"

int main(int argc, char** argv) {
  CLI::App app{"Ovalon: one-touch arcade oval racing", "ovalon"};
  bool headless = false;
  double seconds = 10.0;
  int seed = 1;
  double dt = 1.0 / 60.0;
  app.add_flag("--headless", headless, "Run without a window (also the default while there is no window)");
  app.add_option("--seconds", seconds, "Game time to run, in seconds")->check(CLI::Range(0.001, 1.0e7));
  app.add_option("--seed", seed, "Seed of the random generator");
  app.add_option("--dt", dt, "Fixed frame time step of a headless run, in seconds")->check(CLI::Range(1e-4, 0.3333));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "ovalon: " << e.what() << "\n\n" << app.help();
    return 2;
  }

  ovalon::DemoSummary s = ovalon::RunDemo(seconds, dt, seed);
  std::printf("ovalon headless: frames %d, fixed steps %" PRId64 ", game time %.3f s, laps %d, seed %d, checksum %016" PRIx64 "\n",
              s.frames, s.fixedSteps, s.gameTime, s.laps, seed, s.checksum);
  ovalon::Engine::Reset();
  return 0;
}
