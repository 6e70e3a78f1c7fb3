/*
 * Tests derive from SaveStoreTest, whose SetUp points the global data path at a temporary
 * directory before resetting the static store, and whose TearDown undoes that and deletes the
 * directory. Path, preferences and store are process-wide, so a subclass that overrides either
 * method has to call the base version too. The byte helpers read and replace files without going
 * through the store, and SameEntries compares two dictionaries bit for bit. Mono turns
 * dictionaries and cipher settings into text and hands them through Run to a separate program.
 */
#pragma once
// Shared pieces of the save-store tests: a fresh data folder per test with a clean store, file helpers,
// a dictionary holding every value type, and the platform runtime's formatter driven through a small
// C# program compiled at test time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "game/data/GameData.h"
#include "game/data/KeyMaterial.h"
#include "game/data/SaveFile.h"

namespace ovalon::savetest {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, just as an empty file does. The
// stream-buffer iterators take raw bytes, so whitespace is kept.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Missing parent folders are created first, because an ofstream does not create them. An empty
// vector leaves a zero-length file, which is not the same as no file.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Captures stdout only, so a command whose error text matters has to carry its own 2>&1. If the
// pipe cannot be opened, `status` is left untouched, which is why callers start it at -1.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  // pclose waits for the child, so it comes after the output is read to its end; a child blocked
  // on a full pipe would never exit.
  int rc = ::pclose(pipe);
  // An exit code of 3 comes back as 3; a child ended by a signal gives -1.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return output;
}

// A fresh data folder and an unloaded, clean store for every test.
class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ovalon-save-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so the real folder name is known only
    // after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    // The path changes before the preferences and the store are reset, so nothing they read
    // afterwards comes from the previous folder.
    Application::SetPersistentDataPath(m_dir);
    Prefs::Reload();
    GameData::ResetForTesting();
    GameData::SetLeaderboardReporter({});
    GameData::SetGameModeProvider({});
    SaveFile::SetFaultBudget(std::nullopt);
  }
  void TearDown() override {
    SaveFile::SetFaultBudget(std::nullopt);
    GameData::ResetForTesting();
    Application::SetPersistentDataPath("");
    Prefs::Reload();
    std::error_code ec;
    // The error_code overload keeps a failed delete from throwing out of TearDown.
    fs::remove_all(m_dir, ec);
  }
  // What a new process would see: the files stay, the memory is gone.
  static void Restart() {
    // Nothing is saved here, so changes not yet written are lost, as they would be in a process
    // that ended.
    GameData::ResetForTesting();
    Prefs::Reload();
  }
  const std::string& dir() const { return m_dir; }

 private:
  std::string m_dir;
};

// Every value type, with the values that are easy to get wrong.
inline SaveDictionary EveryTypeDictionary() {
  SaveDictionary d;
  d.Add("Cash", 1234567);
  d.Add("Negative", std::numeric_limits<int32_t>::min());
  d.Add("Max", std::numeric_limits<int32_t>::max());
  d.Add("CloudSave.Autosave", true);
  d.Add("OWNS_CAR_x", false);
  d.Add("Audio.Music.Volume", -12.5f);
  d.Add("Tiny", std::numeric_limits<float>::denorm_min());
  // -0.0f == 0.0f holds, so only a comparison of the bits notices a lost sign.
  d.Add("NegZero", -0.0f);
  d.Add("Inf", std::numeric_limits<float>::infinity());
  d.Add("Stat.TimeRaced", 98765.4321);
  d.Add("NaN", std::numeric_limits<double>::quiet_NaN());
  d.Add("SelectedCar", std::string("5f0c8a2e-8c1b-4a7e-9d0f-1b2c3d4e5f60"));
  d.Add("Empty", std::string());
  d.Add("AlsoEmpty", std::string());
  d.Add("", std::string());
  d.Add("Unicode \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81", std::string("caf\xC3\xA9 \xF0\x9F\x9A\x97"));
  // 300 is 2 * 128 + 44, so its length prefix takes two bytes, AC 02.
  d.Add(std::string(200, 'k'), std::string(300, 'v'));  // lengths past one 7-bit group
  d.Add("Goal: Earn 1,000,000 cash", true);
  return d;
}

// Same keys in the same order with bit-identical values.
inline ::testing::AssertionResult SameEntries(const SaveDictionary& a, const SaveDictionary& b) {
  // Equal sizes are settled first, so that indexing `b` in the loop stays in range.
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    const auto& [ka, va] = a.entries()[i];
    const auto& [kb, vb] = b.entries()[i];
    if (ka != kb) return ::testing::AssertionFailure() << "entry " << i << ": key " << ka << " vs " << kb;
    // Checked before the visit, where std::get<T>(vb) would throw for a different alternative.
    if (va.index() != vb.index()) return ::testing::AssertionFailure() << "key " << ka << ": type differs";
    bool same = std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          const T& y = std::get<T>(vb);
          // Comparing bits lets a NaN match itself and tells -0.0 from 0.0; == would get both
          // wrong.
          if constexpr (std::is_same_v<T, float>) return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
          else if constexpr (std::is_same_v<T, double>) return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
          else return x == y;
        },
        va);
    if (!same) return ::testing::AssertionFailure() << "key " << ka << ": value differs";
  }
  return ::testing::AssertionSuccess();
}

// The C# side: SaveInterop.cs compiled with mcs into the build folder, run with mono.
class Mono {
 public:
  static bool Available() {
    return Run("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1 && echo yes") == "yes\n";
  }

  // Compiles once per process; concurrent test processes each build their own copy and rename it in place.
  static const std::string& Exe() {
    // The static runs the lambda once. A failed compile is remembered as an empty path and
    // reported only by the first caller.
    static const std::string exe = [] {
      std::string out = std::string(OVALON_BINARY_DIR) + "/tests/save_interop.exe";
      std::string temp = out + "." + std::to_string(::getpid()) + ".exe";
      std::string src = std::string(OVALON_SOURCE_DIR) + "/tests/game/data/mono/SaveInterop.cs";
      int status = -1;
      std::string log = Run("mcs -nologo -out:'" + temp + "' '" + src + "' 2>&1", &status);
      if (status != 0) {
        ADD_FAILURE() << "mcs failed: " << log;
        return std::string();
      }
      fs::rename(temp, out);
      return out;
    }();
    return exe;
  }

  // Runs a command of the helper; stdin from `input`; returns stdout. Fails the test on a non-zero exit.
  static std::string Call(const std::string& args, const std::string& input = "") {
    std::string inputFile = (fs::temp_directory_path() / ("ovalon-mono-in-" + std::to_string(::getpid()))).string();
    {
      // The inner block closes the stream, so the input is on disk before the helper starts
      // reading it.
      std::ofstream in(inputFile, std::ios::trunc);
      in << input;
    }
    int status = -1;
    std::string out = Run("mono '" + Exe() + "' " + args + " < '" + inputFile + "' 2>&1", &status);
    fs::remove(inputFile);
    EXPECT_EQ(status, 0) << "mono " << args << ": " << out;
    return out;
  }

  // An empty string becomes "-", so a field never vanishes from a space-separated line. The
  // unsigned loop variable keeps bytes from 0x80 up from giving a negative index.
  static std::string Hex(std::string_view bytes) {
    if (bytes.empty()) return "-";
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
      s += digits[c >> 4];
      s += digits[c & 15];
    }
    return s;
  }
  template <size_t N>
  static std::string Hex(const std::array<uint8_t, N>& a) {
    return Hex(std::string_view(reinterpret_cast<const char*>(a.data()), N));
  }

  // The helper's line form of a dictionary.
  static std::string Lines(const SaveDictionary& d) {
    // Cash = 1234567 becomes "i 43617368 1234567". Floating-point values go out as their bits,
    // -12.5f as c1480000, so no decimal rounding comes in between.
    std::ostringstream out;
    for (const auto& [key, value] : d) {
      char buf[32];
      switch (TypeOf(value)) {
        case SaveValueType::Int: out << "i " << Hex(key) << " " << std::get<int32_t>(value); break;
        case SaveValueType::Bool: out << "b " << Hex(key) << " " << (std::get<bool>(value) ? 1 : 0); break;
        case SaveValueType::Float:
          std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<uint32_t>(std::get<float>(value)));
          out << "f " << Hex(key) << " " << buf;
          break;
        case SaveValueType::Double:
          std::snprintf(buf, sizeof buf, "%016llx",
                        static_cast<unsigned long long>(std::bit_cast<uint64_t>(std::get<double>(value))));
          out << "d " << Hex(key) << " " << buf;
          break;
        case SaveValueType::String: out << "s " << Hex(key) << " " << Hex(std::get<std::string>(value)); break;
      }
      out << "\n";
    }
    return out.str();
  }

  static std::string CipherArgs(const std::string& identifier) {
    const SaveCipherSettings& s = SaveCipherSettings::Current();
    return Hex(s.keyTable) + " " + Hex(s.ivTable) + " '" + identifier + "'";
  }
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function the
// test itself would carry on.
#define OVALON_REQUIRE_MONO()                                                           \
  do {                                                                                  \
    if (!::ovalon::savetest::Mono::Available()) GTEST_SKIP() << "mcs and mono are not installed"; \
  } while (0)

}  // namespace ovalon::savetest
