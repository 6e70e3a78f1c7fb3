// Every program meets a damaged data asset the same way: one line on stderr naming the file and the key, and
// exit status 1 (never an abort, never a run on nonsense values or a silently skipped catalogue).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

class AssetErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("ovalon-asset-errors-" + std::to_string(getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "xdg");
    fs::copy(fs::path(OVALON_SOURCE_DIR) / "assets", m_dir / "assets", fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  ovalon::test::CommandResult Run(const std::string& program) const {
    return ovalon::test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY OVALON_ASSETS=" + Path("assets") + " HOME=" +
                                        Path("xdg") + " XDG_DATA_HOME=" + Path("xdg") + " " + OVALON_BINARY_DIR +
                                        "/app/" + program,
                                    Path("stderr.txt"));
  }

 private:
  fs::path m_dir;
};

TEST_F(AssetErrors, EveryProgramSaysOneLineNamingTheFileAndTheKeyAndExitsWithStatusOne) {
  struct Damage {
    const char* file;
    const char* text;  // null: racerCount set far beyond the pool
    const char* line;
  } damages[] = {
      {"spawner", nullptr, "assets/spawner.json: racerCount: 100000000 is out of range (0 to 100)"},
      {"roster", R"({"cars": [{"na)", "assets/roster.json: malformed JSON: parse error at line 1, column 15: "
                                     "syntax error while parsing object key - invalid string: missing closing quote"},
  };
  const std::pair<std::string, std::string> programs[] = {
      {"ovalon-sim", "ovalon-sim --seconds 1"},
      {"ovalon", "ovalon --headless --seconds 1"},
      // A screenshot opens on the title, which loads the gameplay scene (and its assets) behind it.
      {"ovalon", "ovalon --headless --seconds 3 --screenshot " + Path("shot.png")},
  };
  for (const Damage& d : damages) {
    const std::string file = Path("assets/" + std::string(d.file) + ".json");
    const std::string shipped = ovalon::test::ReadWholeFile(file);
    if (d.text) {
      std::ofstream(file, std::ios::trunc) << d.text;
    } else {
      nlohmann::json j = nlohmann::json::parse(shipped);
      j["racerCount"] = 100000000;
      std::ofstream(file, std::ios::trunc) << j.dump();
    }
    for (const auto& [name, command] : programs) {
      SCOPED_TRACE(command);
      const auto r = Run(command);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.err, name + ": " + d.line + "\n");
    }
    std::ofstream(file, std::ios::trunc) << shipped;
  }
  // The save tool reads no data asset: a damaged one changes nothing for it.
  std::ofstream(Path("assets/tuning.json"), std::ios::trunc) << "{";
  std::filesystem::create_directories(Path("xdg/ovalon"));
  const auto check = Run("ovalon-save --data-dir " + Path("xdg/ovalon") + " check");
  EXPECT_EQ(check.exitCode, 1) << check.err;  // neither file of an empty folder loads
  EXPECT_EQ(check.err, "");
}

}  // namespace
