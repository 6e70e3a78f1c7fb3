#include "game/sim/Simulator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StopSignals.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"
#include "game/data/GameData.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/presentation/CrowdSounds.h"
#include "game/presentation/MusicPlayer.h"
#include "game/scenes/GameplayScene.h"
#include "game/scoring/ScoreManager.h"
#include "game/sim/Bot.h"
#include "game/sim/BotSight.h"
#include "game/sim/SimTestTrack.h"
#include "game/spawning/GroundDecals.h"
#include "game/spawning/ObstacleSpawner.h"

namespace ovalon {

const char* Simulator::kGameplayScene = GameplayScene::kName.data();

namespace {

// Slack for clocks summed from a fixed dt.
constexpr double kClockSlack = 1e-9;
// How long the unscaled clock may run past the limit while game time stands still (paused, frozen for a
// resume countdown) before the simulation gives up.
constexpr double kFrozenClockSeconds = 60.0;
// Game seconds between two reports of what is on the track.
constexpr double kFieldReportSeconds = 10.0;
// How long a restarting simulation waits after a wreck for the game to return to the menu.
constexpr double kRestartWaitSeconds = 10.0;
// The offline mix: stereo at this rate, with as many voices as every car's loops and the pools could want.
constexpr int kMixRate = 44100;
constexpr int kMixVoices = 128;
// The frames a recording reserves up front (about eighteen minutes at 60 frames per second, so that the usual
// runs never grow it); a longer run grows it as it goes.
constexpr int64_t kRecordReserveFrames = 65536;

bool ParseMode(const std::string& name, GameMode& mode) {
  const std::optional<GameMode> m = GameModes::FromName(name);
  if (m) mode = *m;
  return m.has_value();
}

// Seconds with at least one decimal and no more than needed ("300.0", "12.35").
std::string Seconds(double s) {
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 3);
  std::string text(buf, r.ptr);
  while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

// The feat a bonus of that name scores, or nothing.
std::string_view FeatOfBonus(std::string_view bonus) {
  if (bonus == "Overtake") return "overtake";
  if (bonus == "Dodge") return "dodge";
  if (bonus == "Takedown") return "takedown";
  return {};
}

// The nearest racer on the track ahead of the car at `p` (at angle `playerTheta` round the track) in the
// driving direction, within the bot's range.
void SeeRacerAhead(const TrackManager& track, Vector3 p, float playerTheta, BotView& view) {
  const ObstacleSpawner* spawner = ObstacleSpawner::instance;
  if (!spawner) return;
  const float direction = GameplayManager::isRightTurn() ? -1.0f : 1.0f;
  float nearest = GameplayManager::isRightTurn() ? BotView::kOncomingRange : BotView::kRacerRange;
  for (const auto& entry : spawner->spawnedRacers) {
    if (!entry.key->activeInHierarchy()) continue;
    const Vector3 at = entry.key->transform()->position();
    // The cheap test first: most of the field is further away than the nearest racer seen so far.
    const float distance = (at - p).magnitude();
    if (distance >= nearest) continue;
    const RacerController* racer = entry.value;
    const float theta =
        racer && racer->m_transform == entry.key->transform() ? racer->trackTheta(track) : track.GetTheta(at);
    const float width = track.GetWidth(at, theta);
    if (width < 0.0f || width > 1.0f) continue;  // in the pits or off the road
    const float ahead = MathExtension::mod(direction * (theta - playerTheta), 2.0f * Mathf::PI);
    if (ahead > Mathf::PI / 2) continue;
    nearest = distance;
    view.racerAhead = true;
    view.racerWidth = width;
    view.racerDistance = distance;
  }
}

}  // namespace

// Hears every event: writes the log and notes the wreck cause of the run.
struct Simulator::Watcher : RunEventSink {
  RunEventLog log;
  std::string lastWreck;
  bool wrecked = false;
  void OnRunEvent(const RunEvent& event) override {
    log.OnRunEvent(event);
    // The feats scored as bonuses also get a line of their own, right after their bonus.
    if (event.type == "bonus") {
      for (const RunEventField& f : event.fields)
        if (f.key == "name")
          if (std::string_view feat = FeatOfBonus(f.s); !feat.empty()) {
            RunEvent typed = event;
            typed.type = feat;
            typed.fields = {};
            log.OnRunEvent(typed);
          }
    }
    if (event.type == "wreck") {
      wrecked = true;
      lastWreck.clear();
      for (const RunEventField& f : event.fields)
        if (f.key == "cause") lastWreck.assign(f.s);
    }
  }
};

std::string SimSummary::ToJson() const {
  std::string out = "{\"mode\":";
  RunEventLog::AppendString(mode, out);
  out += ",\"seed\":" + std::to_string(seed) + ",\"seconds\":" + Seconds(seconds) + ",\"score\":" +
         std::to_string(score) + ",\"laps\":" + std::to_string(laps) + ",\"coins\":" + std::to_string(coins) +
         ",\"cash\":" + std::to_string(cash) + ",\"wreck\":";
  if (wreck.empty()) out += "null";
  else RunEventLog::AppendString(wreck, out);
  if (restart) out += ",\"runs\":" + std::to_string(runs);
  if (resumeOnce) out += ",\"resumes\":" + std::to_string(resumes);
  out += "}";
  return out;
}

Simulator::Simulator() = default;

Simulator::~Simulator() {
  if (m_begun) {
    // Never finished (an error is on its way out): the scene goes, the run's files are not written.
    if (m_watcher) m_watcher->log.SetOutput(nullptr);
    m_eventsFile.Abandon();
    m_recording = false;
    Finish(nullptr);
  }
  Cleanup();
}

BotView ViewOfPlayerCar(int frame, bool roadAhead) {
  BotView view;
  view.time = Time::timeAsDouble();
  view.frame = frame;
  Transform* car = TrackManager::playerTransform;
  view.carActive = car && GameplayManager::playerActive();
  if (view.carActive && TrackManager::instance) {
    Vector3 p = car->position();
    const float theta = TrackManager::instance->GetTheta(p);
    view.width = TrackManager::instance->GetWidth(p, theta);
    Vector3 v = PlayerController::instance && PlayerController::instance->m_rigidbody
                    ? PlayerController::instance->m_rigidbody->velocity()
                    : Vector3{};
    view.widthAhead = TrackManager::instance->GetWidth(p + v * LaneBot::kLookAhead);
    SeeRacerAhead(*TrackManager::instance, p, theta, view);
    if (roadAhead) SeeTheRoadAhead(*TrackManager::instance, p, v, view);
  }
  return view;
}

uint8_t BotButtons(Bot& bot, int frame) {
  return bot.Press(ViewOfPlayerCar(frame, bot.readsTheRoadAhead())) && GameplayManager::isPlaying() ? SimButtons::Touch : 0;
}

bool Simulator::Begin(const SimOptions& options, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    Cleanup();
    return false;
  };
  m_options = options;
  m_summary = SimSummary{};
  m_frame = 0;
  m_lapsBefore = 0;
  m_lastOilRacer = nullptr;
  m_oiled = false;
  m_nextFieldReport = 0;
  m_restartPending = false;
  m_done = false;
  m_stopped = 0;

  if (!m_options.replayPath.empty()) {
    std::string message;
    if (!m_replay.Load(m_options.replayPath, &message)) return fail(message);
    // The recording decides how the run is played.
    static_cast<RunSetup&>(m_options) = m_replay.setup;
    m_replaying = true;
  }
  GameplayManager::GameMode mode;
  if (!ParseMode(m_options.mode, mode)) return fail("unknown mode \"" + m_options.mode + "\" (Ovalon, Dustara, Mirrex)");
  if (!(m_options.dt >= 1e-4 && m_options.dt <= 0.3333)) return fail("the frame dt must lie in [0.0001, 0.3333] s");
  if (!(m_options.seconds >= 0 && m_options.seconds <= RunSetup::kMaxSeconds))
    return fail("seconds must lie in [0, 10000000]");
  m_frameLimit = static_cast<int64_t>(std::ceil((m_options.seconds + kFrozenClockSeconds) / m_options.dt));
  m_recording = !m_options.recordPath.empty();
  if (m_recording && m_frameLimit >= InputTimeline::kMaxFrames)
    return fail("a recording holds at most " + std::to_string(InputTimeline::kMaxFrames) +
                " frames: ask for fewer seconds or a longer frame dt");
  // The frame counter is 32-bit.
  if (m_frameLimit >= std::numeric_limits<int>::max())
    return fail("a run holds at most " + std::to_string(std::numeric_limits<int>::max()) +
                " frames: ask for fewer seconds or a longer frame dt");
  if (!m_options.audioSolo.empty() && m_options.audioSolo != "player" && m_options.audioSolo != "crowd" &&
      m_options.audioSolo != "music")
    return fail("unknown sound \"" + m_options.audioSolo + "\" to hear alone (player, crowd, music)");
  if (!m_options.audioSolo.empty() && m_options.audioPath.empty()) return fail("a sound heard alone needs --audio");
  if (!m_replaying) {
    std::string message;
    m_bot = Bot::Create(m_options.bot, static_cast<uint64_t>(static_cast<uint32_t>(m_options.seed)), &message);
    if (!m_bot) return fail(message);
  }
  if (m_options.scene.empty()) m_options.scene = kGameplayScene;
  if (!SceneManager::IsRegistered(m_options.scene)) return fail("no scene \"" + m_options.scene + "\" is registered");

  // The save store lives in a folder of this run's own unless one is given: a run never touches the
  // player's save.
  std::error_code ec;
  if (m_options.dataDir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "ovalon-sim-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return fail("cannot make a temporary data folder");
    m_tempDir = pattern;
    Application::SetPersistentDataPath(m_tempDir);
  } else {
    std::filesystem::create_directories(m_options.dataDir, ec);
    if (!std::filesystem::is_directory(m_options.dataDir)) return fail("cannot use data folder " + m_options.dataDir);
    Application::SetPersistentDataPath(m_options.dataDir);
  }
  Prefs::Reload();
  // One program at a time on a folder: a second one would overwrite the first one's progress.
  if (std::string message; !m_lock.Acquire(Application::persistentDataPath(), &message)) return fail(message);

  // The log goes to a new file beside the one named, which takes its place once the run is over.
  if (!m_options.eventsPath.empty()) {
    std::string message;
    if (!m_eventsFile.Open(m_options.eventsPath, &message)) return fail(message);
  }
  if (m_recording) {
    m_record = InputTimeline{};
    m_record.setup = static_cast<const RunSetup&>(m_options);
    m_record.bot = m_bot ? m_bot->name() : m_replay.bot;
    m_record.frames.reserve(static_cast<size_t>(std::min(m_frameLimit + 1, kRecordReserveFrames)));
  }

  if (m_options.quiet) Log::SetEnabled(false);
  m_watcher = std::make_unique<Watcher>();
  m_watcher->log.SetOutput(m_eventsFile.stream());

  Engine::Reset();
  // Nobody watches a headless run: what only shows is left alone.
  Engine::SetWatched(false);
  // Asked to, the run is heard: its sound is mixed offline, frame by frame, into the file. The output is
  // open before the scene loads, so the scene's sounds are made to be heard.
  if (!m_options.audioPath.empty()) {
    std::string message;
    std::unique_ptr<OpenALDevice> mixer = OpenALDevice::Loopback(kMixRate, kMixVoices, &message);
    if (!mixer) return fail("cannot mix the sound: " + message);
    if (!m_wav.Open(m_options.audioPath, 2, kMixRate, &message)) return fail(message);
    m_mixer = mixer.get();
    AudioSystem::instance().SetDevice(std::move(mixer));
    m_mixBuffer.assign(2 * (static_cast<size_t>(std::ceil(m_options.dt * kMixRate)) + 2), 0.0f);
    m_mixClock = 0;
    m_mixedFrames = 0;
  }
  Random::InitState(m_options.seed);
  Screen::SetSize(1280, 720);
  m_input.Reset();
  m_input.SetTouchPoint({Screen::width() * 0.5f, Screen::height() * 0.5f});
  Input::SetSource(&m_input);
  m_lines = std::make_unique<RunEventLines>(m_watcher.get());
  m_begun = true;

  SceneManager::LoadScene(m_options.scene);
  // The scene's first frame: its components start and the managers initialise.
  Engine::Frame(m_options.dt);
  MixFrameSound();
  ++m_frame;
  if (m_recording) m_record.frames.push_back(0);
  GameplayManager* flow = GameplayManager::instance;
  if (!flow) {
    std::string name = m_options.scene;
    Finish(nullptr);
    return fail("scene \"" + name + "\" has no game flow");
  }
  if (mode != RunState::mode()) flow->SetGameMode(mode);
  if (m_options.cash >= 0) GameData::SetCash(m_options.cash);
  // Then the run, as the "Race" button starts it.
  StartRun();
  UpdateSummary();
  return true;
}

void Simulator::StartRun() {
  if (!GameplayManager::instance) return;
  m_watcher->wrecked = false;
  m_watcher->lastWreck.clear();
  m_resumeOffered = false;
  m_resumePending = false;
  // The laps of the run that ended count before the new run resets the score.
  m_lapsBefore = m_summary.totalLaps;
  GameplayManager::instance->StartNewRun();
  m_runLive = true;
  ++m_summary.runs;
}

bool Simulator::Step() {
  if (!m_begun || m_done) return false;
  if (StopSignals::received()) {
    m_stopped = StopSignals::received();
    m_done = true;
    return false;
  }
  if (Time::timeAsDouble() + kClockSlack >= m_options.seconds || m_frame >= m_frameLimit) {
    m_done = true;
    return false;
  }
  uint8_t buttons = 0;
  if (m_replaying) {
    buttons = m_replay.At(static_cast<size_t>(m_frame));
  } else {
    buttons = BotButtons(*m_bot, m_frame);
  }
  if (m_recording) m_record.frames.push_back(buttons);
  m_input.Set(buttons);
  Engine::Frame(m_options.dt);
  MixFrameSound();
  ++m_frame;

  ReportField();
  bool ended = m_runLive && GameplayManager::isEnded();
  if (ended) {
    m_runLive = false;
    if (m_watcher->lastWreck.empty() && PlayerHealth::instance)
      m_watcher->lastWreck = WreckCauseName(PlayerHealth::instance->lastWreckCause);
    if (m_watcher->lastWreck.empty()) m_watcher->lastWreck = "unknown";
  }
  // The first wreck of a run with --resume-once: the offer is taken, and the run is live again at "Go!".
  if (ended && m_options.resumeOnce && !m_resumeOffered) {
    m_resumeOffered = true;
    if (TakeResumeOffer()) {
      m_resumePending = true;
      ended = false;
    }
  }
  if (m_resumePending && GameplayManager::isPlaying()) {
    m_resumePending = false;
    m_runLive = true;
    m_watcher->wrecked = false;
    m_watcher->lastWreck.clear();
  }
  UpdateSummary();
  if (ended) {
    if (!m_options.restart) {
      m_done = true;
      return false;
    }
    m_restartPending = true;
    m_wreckTime = Time::timeAsDouble();
  }
  // The next run starts from the menu, as a player would press "Race" again once the game is back there
  // (or from the end of the run if the scene stays there).
  if (m_restartPending && (RunState::state() == GameplayManager::GameState::MainMenu ||
                           Time::timeAsDouble() + kClockSlack >= m_wreckTime + kRestartWaitSeconds)) {
    m_restartPending = false;
    StartRun();
  }
  return true;
}

void Simulator::ReportField() {
  const ObstacleSpawner* spawner = ObstacleSpawner::instance;
  if (!spawner || !GameplayManager::isPlaying()) return;
  // A new oil racer, and the player's car sliding into oil.
  if (spawner->oilRacer && spawner->oilRacer != m_lastOilRacer) m_lines->Emit("oil_racer");
  m_lastOilRacer = spawner->oilRacer;
  const PlayerController* player = PlayerController::instance;
  const bool oiled = player && player->m_carPhysics && player->m_carPhysics->oilAmount > 0;
  if (oiled && !m_oiled) m_lines->Emit("oil");
  m_oiled = oiled;
  // What is on the track, every ten seconds of game time.
  const double t = Time::timeAsDouble();
  if (t + kClockSlack < m_nextFieldReport) return;
  m_nextFieldReport = (std::floor(t / kFieldReportSeconds + kClockSlack) + 1) * kFieldReportSeconds;
  int oil = 0, cracks = 0;
  if (const GroundDecals* decals = GroundDecals::instance)
    for (const DecalData& d : decals->UsedDecals()) (d.decalType == DecalTypes::Oil ? oil : cracks) += 1;
  m_lines->Emit("field", {{"racers", static_cast<int>(spawner->spawnedRacers.size())},
                             {"coins", static_cast<int>(spawner->spawnedCoins.size())},
                             {"boxes", static_cast<int>(spawner->spawnedPowerups.size())},
                             {"crates", static_cast<int>(spawner->spawnedCrates.size())},
                             {"oil", oil},
                             {"cracks", cracks}});
}

bool Simulator::TakeResumeOffer() {
  ResumeRunHelper* offer = ResumeRunHelper::instance;
  if (!offer || !offer->canResume) return false;
  // What the run-ended screen shows: the price, the payout the resume takes back, the cash. A "resume"
  // line follows when the offer is taken.
  m_lines->Emit("resume_offer",
                   {{"price", ResumeRunHelper::price()},
                    {"payout", GameplayManager::instance ? GameplayManager::instance->temporaryEarnings() : 0},
                    {"cash", GameData::GetCash()}});
  offer->ResumeWithCoins();
  // Taken: the offer is used up and the game flow counts the resume down.
  const bool taken = !offer->canResume;
  if (taken) ++m_summary.resumes;
  return taken;
}

void Simulator::MixFrameSound() {
  if (!m_mixer) return;
  // Heard alone: every other source is muted and the frame's voices are worked out again.
  if (!m_options.audioSolo.empty()) {
    const std::string& solo = m_options.audioSolo;
    const GameObject* car = PlayerController::instance ? PlayerController::instance->gameObject() : nullptr;
    const AudioSource* crowd = CrowdSounds::instance ? CrowdSounds::instance->m_audioSource : nullptr;
    const AudioSource* music = MusicPlayer::instance ? MusicPlayer::instance->audioSource : nullptr;
    for (AudioSource* source : AudioSystem::instance().sources()) {
      const bool heard = solo == "player" ? car && source->gameObject() == car
                         : solo == "crowd" ? source == crowd
                                           : source == music;
      source->mute = !heard;
    }
    AudioSystem::instance().Mix();
  }
  m_mixClock += m_options.dt * kMixRate;
  const int64_t due = static_cast<int64_t>(std::floor(m_mixClock + kClockSlack)) - m_mixedFrames;
  if (due <= 0) return;
  const size_t samples = std::min(m_mixBuffer.size(), static_cast<size_t>(due) * 2);
  std::span<float> out(m_mixBuffer.data(), samples);
  m_mixer->Render(out);
  m_wav.Write(out);
  m_mixedFrames += static_cast<int64_t>(samples / 2);
}

void Simulator::RunToEnd() {
  while (Step()) {
  }
}

void Simulator::UpdateSummary() {
  SimSummary& s = m_summary;
  s.mode = m_options.mode;
  s.seed = m_options.seed;
  s.restart = m_options.restart;
  s.resumeOnce = m_options.resumeOnce;
  s.seconds = Time::timeAsDouble();
  s.frames = m_frame;
  s.fixedSteps = Time::fixedStepCount();
  // The run's score, completed laps and coins, from the score manager (0 in a scene without one).
  const ScoreManager* score = ScoreManager::instance;
  s.score = score ? score->ScoreInt() : 0;
  s.laps = score ? std::max(0, score->lap - 1) : 0;
  s.totalLaps = m_lapsBefore + s.laps;
  s.coins = score ? score->coins : 0;
  s.cash = GameData::GetCash();
  s.wreck = m_runLive ? std::string() : m_watcher->lastWreck;
  s.events = m_watcher->log.lineCount();
}

bool Simulator::Finish(std::string* error) {
  if (!m_begun) return true;
  m_begun = false;
  m_done = true;
  UpdateSummary();
  m_lines.reset();
  m_watcher->log.SetOutput(nullptr);
  // The run ends as the game does when it is closed (the managers save the store), and a run still going
  // is paid as the menu pays it: the summary's cash is what the save keeps.
  Engine::SendApplicationQuit();
  m_summary.cash = GameData::GetCash();
  // Every problem is told, the save's first.
  std::string problems;
  auto problem = [&](const std::string& text) { problems += (problems.empty() ? "" : "; ") + text; };
  // A save that failed is the run's failure: nothing of its progress was kept.
  if (!GameData::saveProblem().empty()) problem("the game could not be saved: " + GameData::saveProblem());
  Engine::Reset();
  Input::SetSource(nullptr);
  // The run's files, each whole or not at all; a run stopped by a signal writes none.
  std::string message;
  if (m_stopped) {
    problem(std::string("stopped by signal ") + std::to_string(m_stopped) + " (" + strsignal(m_stopped) +
            "); nothing was written");
    m_eventsFile.Abandon();
    m_wav.Abandon();
  } else {
    if (m_recording && !m_record.Save(m_options.recordPath, &message)) problem(message);
    if (m_eventsFile.isOpen() && !m_eventsFile.Commit(&message)) problem(message);
    if (m_wav.isOpen() && !m_wav.Close(&message)) problem(message);
  }
  m_recording = false;
  const bool ok = problems.empty();
  if (!ok && error) *error = problems;
  Cleanup();
  return ok;
}

void Simulator::Cleanup() {
  if (m_mixer) {
    AudioSystem::instance().SetDevice(nullptr);
    m_mixer = nullptr;
  }
  m_wav.Abandon();
  m_lock.Release();
  Engine::SetWatched(true);
  m_lines.reset();
  if (m_watcher) m_watcher->log.SetOutput(nullptr);
  m_eventsFile.Abandon();
  if (!m_tempDir.empty()) {
    Application::SetPersistentDataPath("");
    Prefs::Reload();
    std::error_code ec;
    std::filesystem::remove_all(m_tempDir, ec);
    m_tempDir.clear();
  }
}

bool RunSimulation(const SimOptions& options, SimSummary& summary, std::string* error) {
  Simulator sim;
  if (!sim.Begin(options, error)) return false;
  sim.RunToEnd();
  bool ok = sim.Finish(error);
  summary = sim.summary();
  return ok;
}

}  // namespace ovalon

namespace ovalon {

void RegisterSimScenes() {
  GameplayScene::Register();
  RegisterSimTestTrack();
}

}  // namespace ovalon
