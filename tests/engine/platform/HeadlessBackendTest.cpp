// The headless backend: fixed-dt frames, a CPU screenshot of the demo scene, the game's quit request, and
// screenshots named in the data folder.
#include "engine/platform/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlatformTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/DemoScene.h"
#include "engine/platform/Platform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "support/AllocationCounter.h"
#include "support/TestDataFolder.h"

namespace ovalon::test {
namespace {

// Runs the demo scene and small scripted scenes with no window, then checks what is left behind:
// frame counts, engine time, a PNG, file names and allocation counts. The fixture resets the
// engine before and after each test, so objects, time and listeners of one test do not leak into
// the next. Tests that load the demo scene seed Random first, which makes the random numbers it
// draws repeat from run to run.
class HeadlessBackendTest : public PlatformSceneTest {};

TEST_F(HeadlessBackendTest, ScreenshotOfTheDemoSceneDrawnOnTheCpu) {
  TestDataFolder folder;
  Random::InitState(3);
  DemoScene::Load();
  PlatformOptions options;
  options.width = 640;
  options.height = 360;
  options.seconds = 0.5;
  options.screenshotPath = folder.File("shots/demo.png");
  HeadlessBackend backend(options);
  EXPECT_EQ(backend.Run(), 0);
  // Half a second in 30 frames means a fixed step of 1/60 s, so the count does not depend on how
  // fast the machine draws.
  EXPECT_EQ(backend.frames(), 30);
  EXPECT_NEAR(Time::unscaledTimeAsDouble(), 0.5, 1e-6);
  PixelImage img;
  ASSERT_TRUE(ImageFile::ReadPng(options.screenshotPath, img));
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 360);
  ExpectDemoScenePicture(img);
}

class QuitAfter : public Behaviour {
 public:
  explicit QuitAfter(int frames) : m_frames(frames) {}
  void Update() override {
    // The decrement comes first, so a start value of 7 asks to quit in the seventh Update; the
    // start value must be at least 1.
    if (--m_frames == 0) Platform::RequestQuit();
  }

 private:
  int m_frames;
};

TEST_F(HeadlessBackendTest, EndsWhenTheGameAsksToQuit) {
  Make("quitter")->AddComponent<QuitAfter>(7);
  int quits = 0;
  int id = Application::AddQuitListener([&] { ++quits; });
  PlatformOptions options;
  options.seconds = 100;
  HeadlessBackend backend(options);
  EXPECT_EQ(backend.Run(), 0);
  // The listener holds a reference to the local quits, so it is removed before that variable goes
  // out of scope.
  Application::RemoveListener(id);
  EXPECT_EQ(backend.frames(), 7);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(Platform::quitRequested());  // the next run starts afresh
}

TEST_F(HeadlessBackendTest, ScreenshotsGoToTheDataFolderUnderNewNames) {
  TestDataFolder folder;
  std::string first = Platform::NewScreenshotPath();
  EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(folder.path()) / "screenshots");
  EXPECT_EQ(std::filesystem::path(first).extension(), ".png");
  std::filesystem::create_directories(std::filesystem::path(first).parent_path());
  // The name has to be taken on disk for the next call to skip it; the temporary stream closes at
  // the end of this statement.
  std::ofstream(first) << "taken";
  std::string second = Platform::NewScreenshotPath();
  EXPECT_NE(second, first);  // same second, next name
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(HeadlessBackendTest, SteadyDemoFramesAllocateNothing) {
  Random::InitState(5);
  DemoScene::Load();
  Engine::RunFrames(180);  // the sparks reach their steady count, pools and lists their size
  ASSERT_FALSE(RenderSystem::instance().particleSystems().empty());
  EXPECT_GT(RenderSystem::instance().particleSystems().front()->particleCount(), 50);
  AllocationCounter::Scope scope;
  Engine::RunFrames(120);
  EXPECT_EQ(scope.count(), 0);
}

}  // namespace
}  // namespace ovalon::test
