// What a player hears, from ovalon-sim --audio: the run's sound mixed offline into a WAV file and taken
// apart here. The engine climbs through its gears and glides to silence after the wreck, the crowd is louder
// near the stands and leans towards them, the music plays under it all, and the same run gives the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.141592653589793;
constexpr int kRate = 44100;

// A 16-bit stereo WAV as the simulator writes it.
struct Wav {
  std::vector<float> left, right;
  double seconds() const { return static_cast<double>(left.size()) / kRate; }
  size_t At(double t) const { return std::min(left.size(), static_cast<size_t>(std::max(0.0, t) * kRate)); }
  // RMS of a channel (0 left, 1 right, 2 both) over [from, to) seconds.
  double Rms(double from, double to, int channel = 2) const {
    double sum = 0;
    size_t n = 0;
    for (size_t i = At(from); i < At(to); ++i, ++n) {
      if (channel != 1) sum += left[i] * left[i];
      if (channel != 0) sum += right[i] * right[i];
    }
    return n ? std::sqrt(sum / static_cast<double>(n * (channel == 2 ? 2 : 1))) : 0.0;
  }
};

Wav ReadWav(const std::string& bytes) {
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return w;
  const size_t frames = (bytes.size() - 44) / 4;
  w.left.resize(frames);
  w.right.resize(frames);
  auto sample = [&](size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(bytes[at])) |
                                static_cast<uint16_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  for (size_t i = 0; i < frames; ++i) {
    w.left[i] = sample(44 + 4 * i) / 32768.0f;
    w.right[i] = sample(46 + 4 * i) / 32768.0f;
  }
  return w;
}

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The note an engine sounds around time t: the fundamental whose first four harmonics are strongest in a
// window of a third of a second (0 when it is silent).
double EngineNoteAt(const Wav& w, double t) {
  constexpr size_t n = 16384;
  const size_t start = w.At(t - 0.5 * n / kRate);
  if (start + n > w.left.size()) return 0;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i)
    a[i] = (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / n)) * (w.left[start + i] + w.right[start + i]);
  Fft(a);
  const double binHz = static_cast<double>(kRate) / n;
  double best = 0, note = 0;
  for (double f = 50; f <= 420; f += 0.5) {
    double sum = 0;
    for (int k = 1; k <= 4; ++k) sum += std::abs(a[static_cast<size_t>(std::lround(k * f / binHz))]);
    if (sum > best) {
      best = sum;
      note = f;
    }
  }
  return best > 1.0 ? note : 0.0;
}

class SimAudio : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_scratch.File(name); }

  // Runs ovalon-sim with --audio into `name` and the given arguments; the WAV's bytes.
  std::string Mix(const std::string& name, const std::string& args) const {
    const ovalon::test::CommandResult r = ovalon::test::RunCommand(
        std::string(OVALON_BINARY_DIR) + "/app/ovalon-sim --quiet --audio '" + File(name) + "' " + args,
        File("stderr.txt"));
    EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.err;
    return ovalon::test::ReadWholeFile(File(name));
  }

  ovalon::test::ScratchFolder m_scratch{"ovalon-sim-audio"};
};

TEST_F(SimAudio, TheSameRunSoundsTheSameAndTheMusicPlaysUnderIt) {
  const std::string run = "--seconds 8 --seed 3";
  const std::string first = Mix("a.wav", run);
  const std::string second = Mix("b.wav", run);
  ASSERT_GT(first.size(), 44u + 7u * kRate * 4u);
  EXPECT_TRUE(first == second) << "the same run mixed twice differs";
  const Wav all = ReadWav(first);
  ASSERT_NEAR(all.seconds(), 8.0, 0.05);
  const Wav music = ReadWav(Mix("music.wav", run + " --audio-solo music"));
  ASSERT_EQ(music.left.size(), all.left.size());
  // The music is in the mix at its own level, the rest of the game's sound on top of it.
  double dot = 0, own = 0;
  for (size_t i = 0; i < all.left.size(); ++i) {
    dot += all.left[i] * music.left[i] + all.right[i] * music.right[i];
    own += music.left[i] * music.left[i] + music.right[i] * music.right[i];
  }
  ASSERT_GT(music.Rms(0, 8), 0.01);
  EXPECT_NEAR(dot / own, 1.0, 0.05);
  EXPECT_GT(all.Rms(0, 8), 1.2 * music.Rms(0, 8));
  // Nothing near clipping.
  for (const std::vector<float>* channel : {&all.left, &all.right})
    for (float s : *channel) ASSERT_LT(std::fabs(s), 0.99f);
}

TEST_F(SimAudio, TheEngineClimbsThroughItsGearsAndGlidesToSilenceAfterTheWreck) {
  // Left alone the car runs into the wall and is wrecked; the run then waits for the menu.
  const std::string events = File("events.jsonl");
  const Wav car = ReadWav(Mix("car.wav", "--seconds 32 --restart --audio-solo player --events '" + events + "'"));
  double wreckAt = -1;
  std::istringstream lines(ovalon::test::ReadWholeFile(events));
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json e = nlohmann::json::parse(line);
    if (e["type"] == "wreck" && wreckAt < 0) wreckAt = e["t"].get<double>();
  }
  ASSERT_GT(wreckAt, 8.0);
  ASSERT_LT(wreckAt + 6.0, car.seconds());

  // The player's engine note: the body's firing rate times the engine's pitch.
  const nlohmann::json tuning = nlohmann::json::parse(ovalon::test::ReadWholeFile(std::string(OVALON_SOURCE_DIR) + "/assets/tuning.json"));
  const nlohmann::json bodies = nlohmann::json::parse(ovalon::test::ReadWholeFile(std::string(OVALON_SOURCE_DIR) + "/assets/bodies.json"));
  double baseHz = 0;
  for (const nlohmann::json& b : bodies["bodies"])
    if (b["name"] == tuning["playerCar"]["body"]) baseHz = b["engine"]["baseHz"].get<double>();
  ASSERT_GT(baseHz, 0);

  // While it drives: notes in the gear's range that climb for seconds on end, and fall back between gears.
  std::vector<double> notes;
  for (double t = 1.0; t < wreckAt - 0.5; t += 0.5) notes.push_back(EngineNoteAt(car, t));
  int climbs = 0, falls = 0;
  for (size_t i = 1; i < notes.size(); ++i) {
    ASSERT_GT(notes[i], 0.5 * baseHz) << i;
    if (notes[i] > notes[i - 1] + 0.5) ++climbs;
    if (notes[i] < notes[i - 1] - 5.0) ++falls;
  }
  EXPECT_GT(climbs, static_cast<int>(notes.size()) / 2);
  EXPECT_GE(falls, 1);
  double longestRise = 0, riseFrom = notes.front();
  for (size_t i = 1; i < notes.size(); ++i) {
    if (notes[i] < notes[i - 1] - 0.5) riseFrom = notes[i];
    longestRise = std::max(longestRise, notes[i] - riseFrom);
  }
  EXPECT_GT(longestRise, 0.12 * baseHz);

  // Wrecked: the note slides down at half the firing rate a second, then the engine is silent.
  const double start = EngineNoteAt(car, wreckAt + 0.5), later = EngineNoteAt(car, wreckAt + 1.5);
  ASSERT_GT(later, 0);
  EXPECT_NEAR(start - later, 0.5 * baseHz, 0.15 * baseHz);
  const double driving = car.Rms(wreckAt - 3, wreckAt);
  EXPECT_LT(car.Rms(wreckAt + 5.0, wreckAt + 6.0), 0.01 * driving);
}

TEST_F(SimAudio, TheCrowdLeansTowardsTheStandsAndIsLouderNearThem) {
  // The same moments of a run driven on the outside lane, by the stands, and on the inside lane.
  const Wav outside = ReadWav(Mix("outside.wav", "--seconds 12 --bot lane:0.9 --audio-solo crowd"));
  const Wav inside = ReadWav(Mix("inside.wav", "--seconds 12 --bot lane:0.1 --audio-solo crowd"));
  ASSERT_EQ(outside.left.size(), inside.left.size());
  ASSERT_GT(inside.Rms(0, 12), 0.005);
  // Heard from the chase camera going round anticlockwise, the stands are on the right.
  EXPECT_GT(outside.Rms(0, 12, 1), 2 * outside.Rms(0, 12, 0));
  EXPECT_GT(inside.Rms(0, 12, 1), 2 * inside.Rms(0, 12, 0));
  // Once the cars are off the line, nearer the stands is louder, clearly so at times.
  double louder = 0;
  for (double t = 5; t < 12; t += 0.5) {
    const double ratio = outside.Rms(t, t + 0.5) / inside.Rms(t, t + 0.5);
    EXPECT_GT(ratio, 0.98) << t;
    louder = std::max(louder, ratio);
  }
  EXPECT_GT(louder, 1.15);
  EXPECT_GT(outside.Rms(5, 12), 1.05 * inside.Rms(5, 12));
}

}  // namespace

namespace {

TEST(SimAudioOptions, AFileThatCannotBeWrittenOrAnUnknownSoundIsOneLineAndStatusOne) {
  const std::string sim = std::string(OVALON_BINARY_DIR) + "/app/ovalon-sim --quiet --seconds 1 ";
  const std::string err = (fs::temp_directory_path() / ("ovalon-sim-audio-err-" + std::to_string(::getpid()))).string();
  struct Case {
    std::string args, says;
  } cases[] = {
      {"--audio /nonexistent-folder/run.wav", "/nonexistent-folder/run.wav"},
      {"--audio " + err + ".wav --audio-solo engines", "engines"},
      {"--audio-solo crowd", "--audio"},
      {"--audio " + err + ".jsonl --events " + err + ".jsonl", "--audio"},
  };
  for (const Case& c : cases) {
    const ovalon::test::CommandResult r = ovalon::test::RunCommand(sim + c.args, err);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  std::error_code ec;
  for (const char* suffix : {"", ".wav", ".jsonl"}) fs::remove(err + suffix, ec);
}

}  // namespace
