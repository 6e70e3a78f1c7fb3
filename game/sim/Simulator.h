#pragma once
// A headless run of the gameplay scene: the scene loads, a run starts at once (as the "Race" button would
// start it), a bot or a recorded input timeline drives the player's car through the engine's input at a
// fixed frame dt, and the run is played until the car is wrecked or the game-time limit is reached. The same
// binary, options and input give byte-identical event logs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/WavWriter.h"
#include "game/sim/Bot.h"
#include "game/sim/InputTimeline.h"
#include "game/sim/RunEventLog.h"
#include "game/sim/SimInput.h"

namespace ovalon {

class OpenALDevice;
class RacerController;

// The run's setup (a replay takes its timeline's instead), then who drives and where things go.
struct SimOptions : RunSetup {
  std::string bot = "idle";
  std::string recordPath;       // write the input timeline here
  std::string replayPath;       // drive from this timeline instead of a bot (its run setup wins)
  std::string eventsPath;       // JSON lines of the run's events ("-": stdout is not allowed, it holds the summary)
  std::string dataDir;          // the save store's folder; empty: a temporary folder removed afterwards
  std::string audioPath;        // mix the run's sound offline into this WAV file (nothing is mixed without)
  std::string audioSolo;        // with audioPath: only "player" (the player's car), "crowd" or "music" is heard
  bool quiet = false;           // switch the engine log off
  std::string scene;            // the scene to load; empty: the gameplay scene
};

struct SimSummary {
  std::string mode;
  int seed = 0;
  double seconds = 0;           // game time simulated
  int frames = 0;
  int64_t fixedSteps = 0;
  int score = 0;                // the run's score, rounded
  int laps = 0;                 // laps completed
  int totalLaps = 0;            // laps completed in all the runs
  int coins = 0;                // coins collected (cash)
  int cash = 0;
  std::string wreck;            // the last run's wreck cause; empty: it was still going
  int runs = 0;                 // runs started
  int resumes = 0;              // resume offers taken
  bool restart = false;
  bool resumeOnce = false;
  int events = 0;               // event lines reported

  // {"mode":"Ovalon","seed":1,"seconds":300.0,"score":0,"laps":0,"coins":0,"cash":0,"wreck":null}
  // (with "runs" when restarting, "resumes" with --resume-once).
  std::string ToJson() const;
};

class Simulator {
 public:
  Simulator();
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Checks the options, opens the files, loads the scene and starts the first run. False with a message.
  bool Begin(const SimOptions& options, std::string* error);
  // One frame: the bot or the timeline sets the buttons, the engine runs the frame; a wreck ends the run
  // (or starts the next one with restart). False once the run is over or the limit is reached.
  bool Step();
  // Plays the remaining frames.
  void RunToEnd();
  // Writes the recording, closes the log, tears the scene down and removes the temporary data folder.
  // False with a message when the recording could not be written.
  bool Finish(std::string* error);

  const SimSummary& summary() const { return m_summary; }
  bool finished() const { return m_done; }
  SimInput& input() { return m_input; }

  // The scene a run loads unless another is named: the gameplay scene.
  static const char* kGameplayScene;

 private:
  struct Watcher;
  void StartRun();
  // The first wreck with --resume-once: takes the offer; false when it was refused (the run is over).
  bool TakeResumeOffer();
  // While a run is played: a line when an oil racer appears and when the car slides into oil, and what is
  // on the track every ten seconds ("field").
  void ReportField();
  void UpdateSummary();
  // With --audio: mixes the sound of the frame just run (its dt of sound at the mix rate) into the file.
  void MixFrameSound();
  void Cleanup();

  SimOptions m_options;
  SimSummary m_summary;
  SimInput m_input;
  InputTimeline m_replay;
  InputTimeline m_record;
  bool m_replaying = false;
  bool m_recording = false;
  std::unique_ptr<Bot> m_bot;
  std::unique_ptr<Watcher> m_watcher;
  std::unique_ptr<RunEventLines> m_lines;
  std::FILE* m_events = nullptr;
  // The offline mix: the loopback output (owned by the audio system while the run lasts) and the file.
  OpenALDevice* m_mixer = nullptr;
  WavWriter m_wav;
  std::vector<float> m_mixBuffer;
  double m_mixClock = 0;          // sound frames the run's frames have asked for
  int64_t m_mixedFrames = 0;      // sound frames mixed so far
  std::string m_tempDir;
  int64_t m_frameLimit = 0;
  int m_frame = 0;
  int m_lapsBefore = 0;           // the laps of the runs before this one
  bool m_begun = false;
  bool m_done = false;
  bool m_runLive = false;
  bool m_restartPending = false;
  bool m_resumeOffered = false;   // this run's first wreck has seen the offer
  bool m_resumePending = false;   // the resume countdown runs; the run is live again at "Go!"
  const RacerController* m_lastOilRacer = nullptr;
  bool m_oiled = false;
  double m_nextFieldReport = 0;
  double m_wreckTime = 0;
};

// What a bot sees of the player's car in the loaded gameplay scene, as the last frame left it; `frame`: the
// frames run so far; `roadAhead`: also everything on the road ahead.
BotView ViewOfPlayerCar(int frame, bool roadAhead = false);
// The buttons a bot holds down for the next frame: its answer to that view, with the finger resting
// outside a run so that it never lands on the menu's controls.
uint8_t BotButtons(Bot& bot, int frame);

// Registers the scenes a simulation can load (the gameplay scene) with the scene manager; idempotent.
void RegisterSimScenes();

// The whole command: parses nothing, runs the options, prints nothing. False with a message.
bool RunSimulation(const SimOptions& options, SimSummary& summary, std::string* error);

}  // namespace ovalon
