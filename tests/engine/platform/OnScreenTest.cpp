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

}  // namespace
}  // namespace ovalon::test
