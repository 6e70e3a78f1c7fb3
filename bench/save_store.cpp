// The save store with 5,000 keys of mixed types: Save and Load through the real files, the in-memory
// encode and decode, and the same work done by the platform runtime (its binary formatter plus DES, under
// mono) for the ratio. Run: bench_save_store [benchmark flags]; the comparison prints at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/data/GameData.h"
#include "game/data/KeyMaterial.h"
#include "game/data/Nrbf.h"
#include "game/data/SaveFile.h"

namespace ovalon {
namespace {

// Times saving and loading a store of mixed entries, through real files and in memory. main points
// the engine at a fresh temporary directory and sets the identifier before anything runs, because
// the benchmarks share the one static GameData store. Each benchmark calls FillStore first, so it
// does not build on what the one before left. After the registered benchmarks, Compare takes its
// own medians, has MonoFigures run a C# program with the same counts, and prints both with their
// ratio.
constexpr int KEYS = 5000;
// An odd count leaves one middle sample: with 31 sorted times the median is index 15.
constexpr int ROUNDS = 31;
// Goes into the preferences, the in-memory key and the mono command line alike, so the figures
// stay comparable.
const char* const IDENTIFIER = "bench-device";

std::string g_dir;

// The same dictionary the C# side builds (SaveInterop.cs, "bench").
void FillStore() {
  GameData::ResetForTesting();
  GameData::Load();
  for (int i = 0; i < KEYS; ++i) {
    std::string n = std::to_string(i);
    // Each type gets 1,000 of the 5,000 entries. For example, 5 stores the int 35, 6 the bool
    // true, 7 the float 1.75, 8 the double 12 and 9 the string "value-9".
    switch (i % 5) {
      case 0: GameData::SetInt("Stat.Counter." + n, i * 7); break;
      case 1: GameData::SetBool("OWNS_CAR_" + n, i % 2 == 0); break;
      case 2: GameData::SetFloat("Livery." + n + "_0", static_cast<float>(i) * 0.25f); break;
      case 3: GameData::SetDouble("Stat.Time." + n, i * 1.5); break;
      default: GameData::SetString("Text." + n, "value-" + n); break;
    }
  }
  GameData::Save();
}

void BM_Save(benchmark::State& state) {
  FillStore();
  int i = 0;
  for (auto _ : state) {
    // FillStore already made this key, so the value differs on every pass while the number of
    // entries stays the same.
    GameData::SetInt("Stat.Counter.0", ++i);  // something changed
    if (GameData::Save() != DataActionResult::Success) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  FillStore();
  for (auto _ : state) {
    // The reset sits inside the timed loop, so its cost counts as part of the load.
    GameData::ResetForTesting();
    if (GameData::Load() != DataActionResult::Success) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_EncodeInMemory(benchmark::State& state) {
  FillStore();
  KeyMaterial key = KeyMaterial::FromIdentifier(IDENTIFIER);
  for (auto _ : state) benchmark::DoNotOptimize(SaveFile::Encode(GameData::Data(), key));
}
BENCHMARK(BM_EncodeInMemory)->Unit(benchmark::kMillisecond);

void BM_DecodeInMemory(benchmark::State& state) {
  FillStore();
  KeyMaterial key = KeyMaterial::FromIdentifier(IDENTIFIER);
  std::vector<uint8_t> bytes = SaveFile::Encode(GameData::Data(), key);
  for (auto _ : state) benchmark::DoNotOptimize(SaveFile::Decode(bytes, key));
}
BENCHMARK(BM_DecodeInMemory)->Unit(benchmark::kMillisecond);

// Calls f 34 times, drops the first three as warm-up and returns the middle of the 31 left, which
// one slow round cannot shift far.
template <typename F>
double MedianMs(F&& f) {
  std::vector<double> times;
  for (int r = 0; r < ROUNDS + 3; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (r >= 3) times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

// Runs the C# program's bench and reads "save_ms" and "load_ms"; false when mono is not there.
bool MonoFigures(double& saveMs, double& loadMs) {
  std::string exe = g_dir + "/save_interop.exe";
  std::string src = std::string(OVALON_SOURCE_DIR) + "/tests/game/data/mono/SaveInterop.cs";
  if (std::system(("mcs -nologo -out:'" + exe + "' '" + src + "' >/dev/null 2>&1").c_str()) != 0) return false;
  const SaveCipherSettings& s = SaveCipherSettings::Current();
  std::string cmd = "mono '" + exe + "' bench " + std::to_string(KEYS) + " " + std::to_string(ROUNDS) + " '" +
                    g_dir + "' " + Hex(s.keyTable.data(), 8) + " " + Hex(s.ivTable.data(), 10) + " " + IDENTIFIER;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return false;
  char line[256];
  // Adds up what sscanf converted: the line "save_ms 12.5" gives 1 from the first call and 0 from
  // the second, so a full report ends at 2.
  int found = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    found += std::sscanf(line, "save_ms %lf", &saveMs);
    found += std::sscanf(line, "load_ms %lf", &loadMs);
  }
  // pclose stands first so that the pipe is closed and the child waited for even when a figure is
  // missing.
  return ::pclose(pipe) == 0 && found == 2;
}

void Compare() {
  FillStore();
  int i = 0;
  double save = MedianMs([&] {
    GameData::SetInt("Stat.Counter.0", ++i);
    GameData::Save();
  });
  double load = MedianMs([] {
    GameData::ResetForTesting();
    GameData::Load();
  });
  size_t bytes = SaveFile::ReadAll(GameData::savePath()).size();
  std::printf("\nSave store, %d keys of mixed types, %zu-byte save file, median of %d rounds:\n", KEYS, bytes,
              ROUNDS);
  std::printf("  ours  Save %8.3f ms (temp file, fsync, backup rename, rename)   Load %8.3f ms\n", save, load);
  double monoSave = 0, monoLoad = 0;
  if (!MonoFigures(monoSave, monoLoad)) {
    std::printf("  mono  not available (mcs/mono missing): no ratio\n");
    return;
  }
  std::printf("  mono  Save %8.3f ms (binary formatter + DES crypto stream)     Load %8.3f ms\n", monoSave,
              monoLoad);
  std::printf("  ratio Save %8.1fx faster                                         Load %8.1fx faster\n",
              monoSave / save, monoLoad / load);
}

}  // namespace
}  // namespace ovalon

int main(int argc, char** argv) {
  using namespace ovalon;
  std::string pattern = (std::filesystem::temp_directory_path() / "ovalon-bench-XXXXXX").string();
  // mkdtemp writes the final name over the six X characters in place, so pattern holds the real
  // path only after this call.
  if (!::mkdtemp(pattern.data())) return 1;
  g_dir = pattern;
  Log::SetEnabled(false);
  Application::SetPersistentDataPath(g_dir);
  Prefs::Reload();
  Prefs::SetString(KeyMaterial::PREF_KEY, IDENTIFIER);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Compare();

  GameData::ResetForTesting();
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a failed clean-up leaves the exit
  // code at 0.
  std::filesystem::remove_all(g_dir, ec);
  return 0;
}
