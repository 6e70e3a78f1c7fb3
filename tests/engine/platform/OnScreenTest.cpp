// The ovalon executable in a window on a virtual display: it opens on the demo scene (--showcase), captures the frame
// at one second to a PNG and quits cleanly; the picture shows the scene the right way round.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "PlatformTestSupport.h"

namespace ovalon::test {
namespace {

std::string OvalonExe() {
  const char* exe = std::getenv("OVALON_OVALON_EXE");
  return exe ? exe : std::string(OVALON_BINARY_DIR) + "/app/ovalon";
}

TEST(OnScreen, WindowCapturesTheDemoScene) {
  if (!GLTestsEnabled()) GTEST_SKIP() << "runs in the Xvfb test (OVALON_GL_TESTS=1)";
  std::string shot = std::string(OVALON_BINARY_DIR) + "/shot.png";
  std::filesystem::remove(shot);
  std::string data = (std::filesystem::temp_directory_path() / ("ovalon-shot-" + std::to_string(getpid()))).string();
  std::string command = "XDG_DATA_HOME=" + data + " " + OvalonExe() + " --showcase --screenshot " + shot + " --seconds 1 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int status = pclose(pipe);
  std::filesystem::remove_all(data);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  ASSERT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("OpenGL"), std::string::npos) << "it ran in the window, not headless: " << out;
  PixelImage img;
  ASSERT_TRUE(ImageFile::ReadPng(shot, img)) << out;
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);
  ExpectDemoScenePicture(img);
}

// Every screen the game names opens in the window for a screenshot, drawn by the GL renderer: a picture of
// the window's size that is not one flat colour.
TEST(OnScreen, WindowTakesAScreenshotOfEveryScreen) {
  if (!GLTestsEnabled()) GTEST_SKIP() << "runs in the Xvfb test (OVALON_GL_TESTS=1)";
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("ovalon-window-screens-" + std::to_string(getpid()));
  fs::create_directories(root);
  FILE* list = popen((OvalonExe() + " --list-screens").c_str(), "r");
  ASSERT_TRUE(list);
  std::string names;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, list)) names.append(buf, n);
  ASSERT_EQ(pclose(list), 0);
  size_t count = 0;
  for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string name = names.substr(at, end - at);
    SCOPED_TRACE(name);
    ++count;
    const std::string shot = (root / (name + ".png")).string();
    const std::string command = "XDG_DATA_HOME=" + (root / "xdg").string() + " " + OvalonExe() + " --mute --screen " +
                                name + " --screenshot " + shot + " --seconds 1.5 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    PixelImage img;
    ASSERT_TRUE(ImageFile::ReadPng(shot, img)) << out;
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    bool varied = false;
    for (size_t i = 1; i < img.pixels.size() && !varied; ++i)
      varied = img.pixels[i].r != img.pixels[0].r || img.pixels[i].g != img.pixels[0].g || img.pixels[i].b != img.pixels[0].b;
    EXPECT_TRUE(varied) << "a flat picture";
  }
  EXPECT_GE(count, 4u);
  fs::remove_all(root);
}

// In the window too, a run the autopilot drives or a screenshot takes keeps its save out of the player's
// data folder; --data names where it goes instead.
TEST(OnScreen, WindowRunsNobodyPlaysLeaveThePlayersDataFolderAlone) {
  if (!GLTestsEnabled()) GTEST_SKIP() << "runs in the Xvfb test (OVALON_GL_TESTS=1)";
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("ovalon-window-data-" + std::to_string(getpid()));
  const std::string shot = (root / "shot.png").string();
  for (const std::string& args : {std::string("--autopilot --seconds 1"), "--race --screenshot " + shot + " --seconds 1"}) {
    SCOPED_TRACE(args);
    fs::remove_all(root);
    fs::create_directories(root / "xdg");
    const std::string named = (root / "named").string();
    for (const std::string& data : {std::string(), named}) {
      std::string command = "XDG_DATA_HOME=" + (root / "xdg").string() + " " + OvalonExe() + " --mute " + args +
                            (data.empty() ? "" : " --data " + data) + " 2>&1";
      FILE* pipe = popen(command.c_str(), "r");
      ASSERT_TRUE(pipe);
      std::string out;
      char buf[512];
      while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
      const int status = pclose(pipe);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
      EXPECT_NE(out.find("OpenGL"), std::string::npos) << "it ran in the window, not headless: " << out;
      EXPECT_TRUE(fs::is_empty(root / "xdg")) << "the player's data folder was written: " << out;
      if (!data.empty()) {
        EXPECT_TRUE(fs::exists(named + "/.save/save.qd")) << out;
      }
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace ovalon::test
