// An installed game (cmake --install into a folder of the test's own) and the build tree's programs, started
// from a folder that is neither the checkout nor the install: they find their assets (next to their bin
// folder, in the build tree), and a missing or damaged asset, wherever OVALON_ASSETS points, is one line on
// stderr and exit status 1, not an abort.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunCommand.h"
#include "engine/platform/ImageFile.h"

namespace {

namespace fs = std::filesystem;

using Result = ovalon::test::CommandResult;

std::string Read(const fs::path& path) { return ovalon::test::ReadWholeFile(path.string()); }

class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = fs::path(OVALON_BINARY_DIR) / ("install-test-" + std::to_string(getpid()));
    fs::remove_all(s_root);
    fs::create_directories(s_root / "elsewhere");
    const std::string command = std::string(OVALON_CMAKE) + " --install '" + OVALON_BINARY_DIR + "' --prefix '" +
                                (s_root / "prefix").string() + "' > '" + (s_root / "install.log").string() + "' 2>&1";
    s_installed = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(s_root, ec);
  }
  void SetUp() override { ASSERT_TRUE(s_installed) << Read(s_root / "install.log"); }

  static fs::path Prefix() { return s_root / "prefix"; }
  // Runs a program from <root>/elsewhere (an empty folder), without a display, with its own HOME and data
  // folder; `env` adds or removes variables ("OVALON_ASSETS=..." or "-u OVALON_ASSETS").
  static Result Run(const fs::path& program, const std::string& args, const std::string& env) {
    const fs::path errFile = s_root / "stderr.txt";
    const std::string command = "cd '" + (s_root / "elsewhere").string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + env + " HOME='" +
                                (s_root / "home").string() + "' XDG_DATA_HOME='" + (s_root / "data").string() + "' '" +
                                program.string() + "' " + args;
    return ovalon::test::RunCommand(command, errFile.string());
  }
  // The installed assets copied to `name`, for damaging.
  static fs::path AssetsCopy(const std::string& name) {
    const fs::path copy = s_root / name;
    fs::remove_all(copy);
    fs::copy(Prefix() / "share/ovalon/assets", copy, fs::copy_options::recursive);
    return copy;
  }

  static inline fs::path s_root;
  static inline bool s_installed = false;
};

TEST_F(Install, InstallsTheProgramsTheAssetsTheDesktopEntryAndItsIcon) {
  for (const char* program : {"ovalon", "ovalon-sim", "ovalon-save"}) {
    SCOPED_TRACE(program);
    EXPECT_EQ(access((Prefix() / "bin" / program).c_str(), X_OK), 0);
  }
  for (const auto& entry : fs::directory_iterator(fs::path(OVALON_SOURCE_DIR) / "assets")) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(Read(Prefix() / "share/ovalon/assets" / entry.path().filename()), Read(entry.path()));
  }
  const std::string desktop = Read(Prefix() / "share/applications/ovalon.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Ovalon\n", "\nExec=ovalon\n",
                           "\nIcon=ovalon\n", "\nCategories=Game;"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line << " in\n" << desktop;
  ovalon::PixelImage icon;
  ASSERT_TRUE(ovalon::ImageFile::ReadPng((Prefix() / "share/icons/hicolor/256x256/apps/ovalon.png").string(), icon));
  EXPECT_EQ(icon.width, 256);
  EXPECT_EQ(icon.height, 256);
  // Drawn, not blank: transparent corners round an opaque picture of several colours.
  EXPECT_EQ(icon.At(0, 0).a, 0);
  EXPECT_EQ(icon.At(128, 128).a, 255);
  EXPECT_NE(icon.At(128, 128).g, icon.At(128, 20).g);
}

TEST_F(Install, TheInstalledAndTheBuiltProgramsStartFromAnyFolder) {
  const fs::path built = fs::path(OVALON_BINARY_DIR) / "app";
  for (const fs::path& bin : {Prefix() / "bin", built}) {
    SCOPED_TRACE(bin.string());
    Result sim = Run(bin / "ovalon-sim", "--quiet --seconds 2", "-u OVALON_ASSETS");
    EXPECT_EQ(sim.exitCode, 0) << sim.err;
    EXPECT_NE(sim.out.find("{\"mode\":\"Ovalon\",\"seed\":1,\"seconds\":2.0,"), std::string::npos) << sim.out;
    Result game = Run(bin / "ovalon", "--headless --seconds 1", "-u OVALON_ASSETS");
    EXPECT_EQ(game.exitCode, 0) << game.err;
    EXPECT_NE(game.out.find("ovalon headless: frames 60,"), std::string::npos) << game.out;
  }
}

TEST_F(Install, AMissingOrDamagedAssetIsOneLineAndExitStatusOne) {
  struct Case {
    const char* name;
    const char* file;     // in the assets copy
    const char* content;  // null: removed
    const char* says;
  };
  const Case cases[] = {
      {"broken JSON", "tuning.json", "{\"modes\": [", "tuning.json: malformed JSON"},
      {"a field of the wrong type", "tuning.json", "{\"modes\": 5}", "tuning.json"},
      {"a missing file", "track.json", nullptr, "track.json: file not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path copy = AssetsCopy("damaged");
    if (c.content) std::ofstream(copy / c.file, std::ios::trunc) << c.content;
    else fs::remove(copy / c.file);
    for (const char* program : {"ovalon-sim", "ovalon"}) {
      SCOPED_TRACE(program);
      Result r = Run(Prefix() / "bin" / program, "--seconds 1", "OVALON_ASSETS='" + copy.string() + "'");
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind(std::string(program) + ": ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
  }
  // The installed assets themselves short of a file: the line says where the assets were looked for.
  fs::rename(Prefix() / "share/ovalon/assets/track.json", s_root / "track.json");
  Result r = Run(Prefix() / "bin/ovalon-sim", "--quiet --seconds 1", "-u OVALON_ASSETS");
  fs::rename(s_root / "track.json", Prefix() / "share/ovalon/assets/track.json");
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find((Prefix() / "share/ovalon/assets/track.json").string()), std::string::npos) << r.err;
}

}  // namespace
