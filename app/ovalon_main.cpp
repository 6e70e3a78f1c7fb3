// ovalon: the game. With a display it opens the window on the title scene, which hands over to the gameplay
// scene's main menu; without one, or with
// --headless, it runs headless: a demonstration drive (a simulator run: runs started at once and again after
// each wreck, the lane bot at the wheel) that prints its summary (a pure function of its mode, seed and frame
// dt), or, with --screenshot, the window's picture drawn on the CPU after --seconds. --race starts a run at
// once, --autopilot lets the demonstration finger drive, --mode picks the mode, --time-of-day the minute of
// the stadium's day to start at; --showcase shows the engine's showcase scene instead of the game; --screen
// opens a named screen at start (the list: --list-screens), and --verbose keeps the log the title switches
// off. Runs nobody plays (the demonstration, the autopilot, a screenshot) keep
// their save in a temporary folder unless --data names one; the player's own folder is left alone.
#include <CLI/CLI.hpp>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "DataFolder.h"
#include "GameShaders.h"
#include "HeadlessDemo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/StopSignals.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DemoScene.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "game/data/GameSettings.h"
#include "game/flow/GameplayManager.h"
#include "game/presentation/DaylightCycle.h"
#include "game/scenes/GameplayScene.h"
#include "game/scenes/MenuHub.h"
#include "game/scenes/ScreenRegistry.h"
#include "game/scenes/TitleScene.h"
#include "game/sim/SimInput.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "ovalon: %s\n", message.c_str());
  return 1;
}

struct GameOptions {
  bool showcase = false;
  bool race = false;
  bool autopilot = false;
  ovalon::GameMode mode = ovalon::GameMode::Ovalon;
  // The screen to open at start; empty: the title for the player, the main menu for a run started at once.
  std::string screen;
};

// The scene the window or the screenshot shows, with the run started and the autopilot on when asked.
void LoadScene(const GameOptions& game, ovalon::SimInput& input) {
  if (game.showcase) {
    ovalon::DemoScene::Load();
    return;
  }
  const bool startsAtOnce = game.race || game.autopilot || game.mode != ovalon::GameMode::Ovalon;
  if (game.screen == ovalon::ScreenRegistry::kTitle || (game.screen.empty() && !startsAtOnce)) {
    ovalon::TitleScene::Load();
    return;
  }
  if (game.screen != ovalon::ScreenRegistry::kMainMenu) ovalon::MenuHub::startScreen = game.screen;
  ovalon::GameplayScene::Load();
  if (game.race || game.autopilot || game.mode != ovalon::GameMode::Ovalon)
    ovalon::AddAutopilot(game.autopilot ? &input : nullptr, game.mode, game.race || game.autopilot, game.autopilot);
}

int RunWindow(const ovalon::PlatformOptions& options, const GameOptions& game, int seed, bool& opened) {
  ovalon::Window window;
  opened = window.Open(options);
  if (!opened) return 1;
  ovalon::RegisterGameShaders();
  ovalon::Random::InitState(seed);
  ovalon::GameSettings::applyFullscreen = [&window](bool on) { window.SetFullscreen(on); };
  ovalon::GameSettings::readFullscreen = [&window] { return window.fullscreen(); };
  // F11 changes the stored choice as the settings screen's button does; --fullscreen alone stores nothing.
  window.onFullscreenKey = [](bool on) { ovalon::GameSettings::FullscreenSwitched(on); };
  ovalon::SimInput input;
  LoadScene(game, input);
  int code = window.Run();
  ovalon::GameSettings::applyFullscreen = nullptr;
  ovalon::GameSettings::readFullscreen = nullptr;
  ovalon::Engine::Reset();
  window.Close();
  return code;
}

int RunHeadlessScreenshot(const ovalon::PlatformOptions& options, const GameOptions& game, int seed) {
  ovalon::Engine::Reset();
  ovalon::Random::InitState(seed);
  ovalon::SimInput input;
  LoadScene(game, input);
  ovalon::HeadlessBackend backend(options);
  int code = backend.Run();
  std::printf("ovalon headless: frames %d, game time %.3f s, screenshot %s%s\n", backend.frames(),
              ovalon::Time::unscaledTimeAsDouble(), options.screenshotPath.c_str(), code == 0 ? "" : " (not written)");
  if (!backend.error().empty()) std::fprintf(stderr, "ovalon: %s\n", backend.error().c_str());
  ovalon::Engine::Reset();
  ovalon::Input::SetSource(nullptr);
  return code;
}

int Main(int argc, char** argv) {
  CLI::App app{"Ovalon: one-touch arcade oval racing", "ovalon"};
  ovalon::cli::OneLineErrors(app);
  bool headless = false;
  double seconds = 10.0;
  int seed = 1;
  double dt = 1.0 / 60.0;
  std::string screenshot, dataDir;
  int width = 1280, height = 720;
  bool fullscreen = false, noVsync = false, mute = false;
  app.add_flag("--headless", headless, "Run without a window (the default when there is no display)");
  CLI::Option* secondsOption =
      app.add_option("--seconds", seconds,
                     "Game time to run, in seconds (headless default 10; the window runs until closed)")
          ->check(ovalon::cli::Number(0.001, 1.0e7));
  app.add_option("--seed", seed, "Seed of the random generator")->check(ovalon::cli::WholeNumber());
  app.add_option("--dt", dt, "Fixed frame time step of a headless run, in seconds")
      ->check(ovalon::cli::Number(1e-4, 0.3333));
  app.add_option("--screenshot", screenshot, "Save the frame at --seconds (default 1) to this PNG, then quit")
      ->check(ovalon::cli::OutputFile());
  app.add_option("--width", width, "Window width in pixels")->check(ovalon::cli::WholeNumber(64, 16384));
  app.add_option("--height", height, "Window height in pixels")->check(ovalon::cli::WholeNumber(64, 16384));
  app.add_flag("--fullscreen", fullscreen, "Start in fullscreen (F11 toggles)");
  app.add_flag("--no-vsync", noVsync, "Do not wait for the display's refresh");
  app.add_flag("--mute", mute, "No sound output");
  GameOptions game;
  std::string mode = "Ovalon";
  app.add_flag("--race", game.race, "Start a run at once, as the Race button does");
  app.add_flag("--autopilot", game.autopilot,
               "A demonstration finger drives (runs start at once and again after each wreck)");
  app.add_option("--mode", mode, "Game mode: Ovalon, Dustara or Mirrex (any case)")->transform(ovalon::cli::ModeName());
  app.add_flag("--showcase", game.showcase, "Show the engine's showcase scene instead of the game");
  double timeOfDay = 0;
  CLI::Option* timeOfDayOption =
      app.add_option("--time-of-day", timeOfDay,
                     "Minute of the stadium's day to start at, 0 to 1440 (0 dawn, 360 day, 720 dusk, 1080 "
                     "night); default: a random one")
          ->check(ovalon::cli::Number(0.0, ovalon::DaylightCycle::DAY_LENGTH));
  bool listScreens = false, verbose = false;
  const std::vector<std::string> screenNames = ovalon::ScreenRegistry::Names();
  app.add_option("--screen", game.screen, "Open this screen at start (see --list-screens; any case)")
      ->check(ovalon::cli::OneOf(screenNames, "screen"));
  app.add_flag("--list-screens", listScreens, "Name the screens --screen opens, one a line, and quit");
  app.add_flag("--verbose", verbose, "Keep the game's log on the error output (the title switches it off)");
  app.add_option("--data", dataDir,
                 "Folder of the save store (default: the player's own; a temporary folder, removed afterwards, "
                 "for the demonstration, the autopilot and screenshots)")
      ->check(ovalon::cli::NonEmpty());
  if (int code = ovalon::cli::Parse(app, argc, argv); code >= 0) return code;
  if (listScreens) {
    for (const std::string& name : screenNames) std::printf("%s\n", name.c_str());
    return 0;
  }
  ovalon::TitleScreen::keepLog = verbose;
  const bool secondsGiven = secondsOption->count() > 0;
  game.mode = ovalon::GameModes::FromName(mode).value_or(ovalon::GameMode::Ovalon);
  if (timeOfDayOption->count() > 0) ovalon::DaylightCycle::SetStartTime(static_cast<float>(timeOfDay));

  ovalon::PlatformOptions options;
  options.width = width;
  options.height = height;
  options.dt = dt;
  options.screenshotPath = screenshot;
  options.vsync = !noVsync;
  options.fullscreen = fullscreen;
  options.audio = !mute;
  options.seconds = secondsGiven ? seconds : !screenshot.empty() ? 1.0 : 0.0;

  // Nobody plays a run the autopilot drives or a screenshot takes: the player's save stays as it is.
  const bool unplayed = game.autopilot || !screenshot.empty();
  std::string error;
  if (!headless && ovalon::Platform::DisplayAvailable()) {
    ovalon::DataFolder data;
    if (!data.Use(dataDir, unplayed, &error)) return Fail(error);
    bool opened = false;
    int code = RunWindow(options, game, seed, opened);
    if (opened) return code;
    std::fprintf(stderr, "ovalon: the window could not be opened; running headless\n");
  }

  // Headless: a signal that asks to stop ends the run after its frame, and the temporary folder goes with it.
  ovalon::StopSignals::Install();
  if (!screenshot.empty()) {
    ovalon::DataFolder data;
    if (!data.Use(dataDir, true, &error)) return Fail(error);
    return RunHeadlessScreenshot(options, game, seed);
  }

  // The demonstration is a simulator run, in a temporary data folder of its own unless --data names one.
  ovalon::DemoSummary s;
  if (!ovalon::RunDemo({.mode = mode, .seed = seed, .dt = dt, .seconds = seconds}, dataDir, s, &error))
    return Fail(error);
  std::printf("ovalon headless: frames %d, fixed steps %" PRId64
              ", game time %.3f s, laps %d, seed %d, checksum %016" PRIx64 "\n",
              s.frames, s.fixedSteps, s.gameTime, s.laps, seed, s.checksum);
  ovalon::Engine::Reset();
  return 0;
}

}  // namespace

// Every error that stops the start (a missing or damaged asset, a folder that cannot be used) is one line
// on stderr and exit status 1.
// A signal that stopped a headless run ends the program as that signal would have, once it has cleaned up.
int main(int argc, char** argv) {
  int code = 1;
  try {
    code = Main(argc, argv);
  } catch (const std::exception& e) {
    code = Fail(e.what());
  }
  ovalon::StopSignals::EndIfReceived();
  return code;
}
