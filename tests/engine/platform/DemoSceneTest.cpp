// The demo scene plays headless as in the window: a touch or click on the button counts (with its blip),
// one elsewhere does not, Escape asks to quit.
#include "engine/platform/DemoScene.h"

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace ovalon::test {
namespace {

class DemoSceneTest : public PlatformSceneTest {
 protected:
  void SetUp() override {
    PlatformSceneTest::SetUp();
    Random::InitState(1);
    DemoScene::Load();
    Input::SetSource(&input);
    Engine::RunFrames(2);
    ASSERT_NE(DemoScene::button(), nullptr);
  }
  void TearDown() override {
    Input::SetSource(nullptr);
    Platform::ClearQuitRequest();
    PlatformSceneTest::TearDown();
  }
  Vector2 ButtonCentre() const { return DemoScene::button()->GetComponent<RectTransform>()->worldRect().center(); }
  void Tap(int finger, Vector2 at) {
    input.TouchDown(finger, at);
    Engine::RunFrames(1);
    input.TouchUp(finger, at);
    Engine::RunFrames(1);
  }
  ScriptedInput input;
};

TEST_F(DemoSceneTest, TheButtonCountsClicksAndBlips) {
  EXPECT_EQ(DemoScene::labelText(), "Clicks: 0");
  AudioSource* blip = DemoScene::button()->GetComponent<AudioSource>();
  ASSERT_NE(blip, nullptr);
  EXPECT_FALSE(blip->isPlaying());

  Tap(0, ButtonCentre() + Vector2{0, 300});  // above the button: nothing
  EXPECT_EQ(DemoScene::clicks(), 0);
  Tap(0, ButtonCentre());
  EXPECT_EQ(DemoScene::clicks(), 1);
  EXPECT_EQ(DemoScene::labelText(), "Clicks: 1");
  EXPECT_TRUE(blip->isPlaying());
  Engine::RunFrames(15);  // the blip is an eighth of a second
  EXPECT_FALSE(blip->isPlaying());

  // The mouse button counts too (the mouse acts as a touch).
  input.MouseMove(ButtonCentre());
  input.MouseButton(0, true);
  Engine::RunFrames(1);
  input.MouseButton(0, false);
  Engine::RunFrames(1);
  EXPECT_EQ(DemoScene::clicks(), 2);
  EXPECT_EQ(DemoScene::labelText(), "Clicks: 2");
}

TEST_F(DemoSceneTest, EscapeAsksToQuit) {
  EXPECT_FALSE(Platform::quitRequested());
  input.PressKey(Key::Escape);
  Engine::RunFrames(1);
  EXPECT_TRUE(Platform::quitRequested());
}

}  // namespace
}  // namespace ovalon::test
