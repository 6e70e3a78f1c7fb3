// One physics step of a run: the player's car driven by the lane bot through the engine's input, and the
// spawner's 20 AI racers spread round the oval (kept on the track), each frame exactly one 0.02 s physics
// step (and the frame's per-frame work, headless: no drawing). A racer that is knocked below its pace
// wrecks; in a run the player soon leaves it behind and the spawner takes it back, so here a racer wrecked
// for two seconds makes way for a fresh one on the far side of the oval (outside the timed step). The
// "wrecks_kept" case keeps every wreck instead: within a minute nearly the whole field lies wrecked
// against the walls, the worst a pile-up can do. Reports the median and 99th-percentile cost
// of a step, the heap allocations per step (goal: none) and the racers on the track on average. A scene
// without a spawner gets 20 racers placed by the benchmark on random lanes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Mathf.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/core/TrackManager.h"
#include "game/flow/GameplayManager.h"
#include "game/sim/SimTestTrack.h"
#include "game/sim/Simulator.h"
#include "game/spawning/ObstacleSpawner.h"
#include "support/AllocationCounter.h"

namespace ovalon {
namespace {

constexpr int kRacers = 20;
constexpr double kStep = 0.02;

// A run past "Go!" with the field placed and settled.
struct RunOnTrack {
  Simulator sim;
  std::vector<RacerController*> racers;
  bool ok = false;

  // Steps each spawned racer has lain wrecked (by pool slot).
  std::vector<std::pair<RacerController*, int>> wreckedFor;

  explicit RunOnTrack(const std::string& scene) {
    RegisterSimScenes();
    SimOptions options;
    options.scene = scene;
    options.bot = "lane:0.5";
    options.seconds = 1e6;
    options.dt = kStep;
    options.quiet = true;
    std::string error;
    if (!sim.Begin(options, &error)) {
      std::fprintf(stderr, "run_step: %s\n", error.c_str());
      return;
    }
    // Past "Go!".
    for (int i = 0; i < 5.0 / kStep; ++i) sim.Step();
    TrackManager* track = TrackManager::instance;
    Scene* active = SceneManager::GetActiveScene();
    if (!track || !active || !PlayerController::instance) return;
    if (ObstacleSpawner* spawner = ObstacleSpawner::instance) {
      // The spawner's whole pool on the track, spread round the oval, kept there for the benchmark.
      spawner->DisableDespawning();
      const float playerTheta = track->GetPlayerTheta(), speed = PlayerController::instance->minSpeed();
      for (int i = 0; i < kRacers; ++i)
        spawner->SpawnRacerAtTheta(playerTheta + 2 * Mathf::PI * (i + 1) / (kRacers + 1),
                                   speed * Random::Range(0.9f, 1.1f));
    } else {
      PlaceRacers(*track, *active);
    }
    // The run goes on whatever the racers do to the player's car.
    if (PlayerHealth::instance) PlayerHealth::instance->invincible = true;
    // Settle: new objects start, pools and contact caches reach their steady size, and the overlay's
    // labels have shown every digit (the UI font caches a glyph when it is first drawn).
    for (int i = 0; i < 12.0 / kStep; ++i) sim.Step();
    ok = GameplayManager::isPlaying();
  }
  // Racers wrecked for two seconds go back to the pool, and fresh ones come in on the far side of the oval.
  int RenewWrecks() {
    ObstacleSpawner* spawner = ObstacleSpawner::instance;
    TrackManager* track = TrackManager::instance;
    if (!spawner || !track || !PlayerController::instance) return 0;
    int wrecked = 0;
    for (size_t i = 0; i < spawner->spawnedRacers.size(); ++i) {
      RacerController* racer = spawner->spawnedRacers.at(i).value;
      if (!racer || !racer->m_carPhysics || !racer->m_carPhysics->isWrecked) continue;
      ++wrecked;
      auto it = std::find_if(wreckedFor.begin(), wreckedFor.end(), [&](const auto& w) { return w.first == racer; });
      if (it == wreckedFor.end()) it = wreckedFor.insert(wreckedFor.end(), {racer, 0});
      if (++it->second < 2.0 / kStep) continue;
      wreckedFor.erase(it);
      spawner->PoolRacer(racer->gameObject());
      const float theta = track->GetPlayerTheta() + Mathf::PI + Random::Range(-0.6f, 0.6f);
      spawner->SpawnRacerAtTheta(theta, PlayerController::instance->minSpeed() * Random::Range(0.9f, 1.1f));
      --i;  // the pool map moved its last racer into this slot
    }
    // Forget racers that are no longer wrecked or no longer out.
    std::erase_if(wreckedFor, [&](const auto& w) {
      return !spawner->isRacer(w.first->gameObject()) || !w.first->m_carPhysics->isWrecked;
    });
    return wrecked;
  }
  // The cars round the player's: the spawner's, or the benchmark's own.
  size_t fieldSize() const {
    return ObstacleSpawner::instance ? ObstacleSpawner::instance->spawnedRacers.size() : racers.size();
  }
  void PlaceRacers(TrackManager& track, Scene& active) {
    float playerTheta = track.GetPlayerTheta();
    float speed = PlayerController::instance->minSpeed();
    for (int i = 0; i < kRacers; ++i) {
      RacerController* racer = MakeSimTestRacer(active);
      if (!racer) return;
      // Spread round the oval, clear of the player and of each other, on random lanes.
      float theta = playerTheta + 2 * Mathf::PI * (i + 1) / (kRacers + 1) + Random::Range(-0.05f, 0.05f);
      Ellipse lane = track.GetRandomEllipse(0.1f, 0.9f);
      racer->poolable = false;
      racer->reversed = GameplayManager::isRightTurn();
      racer->Initialize();
      if (racer->m_carPhysics) racer->m_carPhysics->speed = speed * Random::Range(0.9f, 1.1f);
      racer->SetTheta(theta, lane.xRadius, lane.zRadius, true);
      racers.push_back(racer);
    }
  }
  ~RunOnTrack() { sim.Finish(nullptr); }
};

void BM_RunStep(benchmark::State& state, const char* scene, bool keepWrecks) {
  auto run = std::make_unique<RunOnTrack>(scene);
  if (!run->ok) {
    state.SkipWithError("the run did not start");
    return;
  }
  std::vector<double> micros;
  micros.reserve(1 << 20);
  long long allocations = 0;
  int64_t steps = 0;
  double fieldSum = 0, wreckSum = 0;
  int restarts = 0;
  const test::AllocationCounter::Scope counting;  // heap allocations of this thread are counted
  for (auto _ : state) {
    long long before = test::AllocationCounter::total();
    auto t0 = std::chrono::steady_clock::now();
    bool going = run->sim.Step();
    auto t1 = std::chrono::steady_clock::now();
    // The step in which the player's car wrecks ends the run (the save, the run-ended screen): not a
    // steady step either.
    going = going && GameplayManager::isPlaying();
    if (going) {
      allocations += test::AllocationCounter::total() - before;
      if (micros.size() < micros.capacity())
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      ++steps;
      fieldSum += static_cast<double>(run->fieldSize());
      if (!keepWrecks) {
        wreckSum += run->RenewWrecks();  // outside the timed step (the median and p99 are of the step alone)
      } else if (ObstacleSpawner* spawner = ObstacleSpawner::instance) {
        for (size_t i = 0; i < spawner->spawnedRacers.size(); ++i) {
          const RacerController* r = spawner->spawnedRacers.at(i).value;
          if (r && r->m_carPhysics && r->m_carPhysics->isWrecked) wreckSum += 1;
        }
      }
    } else {
      // The racers can push the player's car off the track or over: a step that ends the run is not a
      // steady one, so it is left out and a new run is set up outside the timing.
      state.PauseTiming();
      run.reset();
      run = std::make_unique<RunOnTrack>(scene);
      ++restarts;
      state.ResumeTiming();
      if (!run->ok) {
        state.SkipWithError("the run did not start again");
        break;
      }
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0;
  state.counters["racers"] = steps ? fieldSum / static_cast<double>(steps) : 0;  // on average
  state.counters["new_runs"] = restarts;
  state.counters["wrecked"] = steps ? wreckSum / static_cast<double>(steps) : 0;  // racers lying wrecked, on average
}
// The gameplay scene, the same with every wreck kept, and the bare test oval (flat road, box cars) for comparison.
BENCHMARK_CAPTURE(BM_RunStep, gameplay, "Gameplay", false)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_RunStep, gameplay_wrecks_kept, "Gameplay", true)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_RunStep, test_oval, kSimTestTrackScene, false)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
}  // namespace ovalon

BENCHMARK_MAIN();
