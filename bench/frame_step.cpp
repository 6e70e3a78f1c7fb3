// One frame of a run on the gameplay scene with a full field: the player's car driven by the lane bot
// through the engine's input at 60 frames per second, the spawner keeping racers, coins, powerup rows,
// crates and oil coming and going, and each frame's physics steps (one or two at 0.02 s) with the frame's
// per-frame work (headless: no drawing). Reports the median and 99th-percentile cost of a frame, the heap
// allocations per frame (goal: none) and the racers and pickups on the track on average. A car its
// physics gave up on (or that a pile-up turned round) is put back on the track outside the timing, so every
// timed frame is a run being played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/core/TrackManager.h"
#include "game/flow/GameplayManager.h"
#include "game/sim/Simulator.h"
#include "game/spawning/ObstacleSpawner.h"
#include "support/AllocationCounter.h"

namespace ovalon {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Game seconds played before the timing starts: every pool has been used and the field is full.
constexpr double kWarmUp = 60.0;

struct FullFieldRun {
  Simulator sim;
  bool ok = false;
  int stalled = 0, backwards = 0;

  explicit FullFieldRun(const char* mode) {
    RegisterSimScenes();
    SimOptions options;
    options.mode = mode;
    options.bot = "lane:0.5";
    options.seconds = 1e7;
    options.dt = kFrame;
    options.quiet = true;
    std::string error;
    if (!sim.Begin(options, &error)) {
      std::fprintf(stderr, "frame_step: %s\n", error.c_str());
      return;
    }
    // The run goes on whatever the racers do to the player's car.
    while (Time::timeAsDouble() < 4.5 && sim.Step()) {
    }
    if (PlayerHealth::instance) PlayerHealth::instance->invincible = true;
    while (Time::timeAsDouble() < kWarmUp && sim.Step()) KeepDriving();
    ok = GameplayManager::isPlaying() && ObstacleSpawner::instance;
    if (!ok) std::fprintf(stderr, "frame_step: the run ended in the warm-up: %s\n", sim.summary().ToJson().c_str());
  }
  ~FullFieldRun() { sim.Finish(nullptr); }

  // True when the car had to be put back on the track (a frame not to time).
  bool KeepDriving() {
    PlayerController* player = PlayerController::instance;
    GameplayManager* flow = GameplayManager::instance;
    if (!player || !flow || !flow->m_playerCarAI || !player->m_rigidbody) return false;
    // (A metal powerup's end takes the protection away again.)
    if (PlayerHealth::instance) PlayerHealth::instance->invincible = true;
    CarPhysics* physics = player->m_carPhysics;
    TrackManager* track = TrackManager::instance;
    const Transform* car = player->transform();
    const Vector3 ahead =
        track->GetDirectionAhead(car->position(), GameplayManager::isRightTurn() ? -0.1f : 0.1f, true);
    stalled = player->m_rigidbody->velocity().magnitude() < 3.0f ? stalled + 1 : 0;
    backwards = Vector3::Dot(car->forward(), ahead) < 0.0f ? backwards + 1 : 0;
    if (!physics->isWrecked && stalled < 60 && backwards < 60) return false;
    physics->isWrecked = false;
    physics->wreckCause = WreckCause::None;
    flow->m_playerCarAI->reversed = GameplayManager::isRightTurn();
    flow->m_playerCarAI->SetTheta(track->GetPlayerTheta(), track->avgXRadius, track->avgZRadius, true);
    stalled = backwards = 0;
    return true;
  }
};

void BM_Frame(benchmark::State& state, const char* mode) {
  auto run = std::make_unique<FullFieldRun>(mode);
  if (!run->ok) {
    state.SkipWithError("the run did not start");
    return;
  }
  std::vector<double> micros;
  micros.reserve(1 << 20);
  long long allocations = 0;
  int64_t frames = 0, steps = 0, putBack = 0, newRuns = 0;
  double racers = 0, pickups = 0;
  const test::AllocationCounter::Scope counting;  // heap allocations of this thread are counted
  for (auto _ : state) {
    const int64_t stepCount = Time::fixedStepCount();
    const long long before = test::AllocationCounter::total();
    const auto t0 = std::chrono::steady_clock::now();
    const bool going = run->sim.Step();
    const auto t1 = std::chrono::steady_clock::now();
    const long long allocated = test::AllocationCounter::total() - before;
    state.PauseTiming();
    if (going) {
      allocations += allocated;
      if (micros.size() < micros.capacity())
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      ++frames;
      steps += Time::fixedStepCount() - stepCount;
      const ObstacleSpawner* spawner = ObstacleSpawner::instance;
      racers += static_cast<double>(spawner->spawnedRacers.size());
      pickups += static_cast<double>(spawner->spawnedCoins.size() + spawner->spawnedPowerups.size() +
                                     spawner->spawnedCrates.size());
      putBack += run->KeepDriving();
    } else {
      // A car that fell off the world ends its run: a new one is set up, outside the timing.
      run.reset();
      run = std::make_unique<FullFieldRun>(mode);
      ++newRuns;
    }
    state.ResumeTiming();
    if (!run->ok) {
      state.SkipWithError("the run did not start again");
      break;
    }
  }
  std::sort(micros.begin(), micros.end());
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
  state.counters["steps_per_frame"] = static_cast<double>(steps) / n;
  state.counters["racers"] = racers / n;
  state.counters["pickups"] = pickups / n;
  state.counters["put_back"] = static_cast<double>(putBack);
  state.counters["new_runs"] = static_cast<double>(newRuns);
}
BENCHMARK_CAPTURE(BM_Frame, Ovalon, "Ovalon")->Unit(benchmark::kMicrosecond)->MinTime(5.0);
BENCHMARK_CAPTURE(BM_Frame, Dustara, "Dustara")->Unit(benchmark::kMicrosecond)->MinTime(5.0);
BENCHMARK_CAPTURE(BM_Frame, Mirrex, "Mirrex")->Unit(benchmark::kMicrosecond)->MinTime(5.0);

}  // namespace
}  // namespace ovalon

BENCHMARK_MAIN();
