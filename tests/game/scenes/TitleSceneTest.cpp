// The title scene: the log's informational lines stop at its first step (warnings and errors still come
// through), the loading panel shows the background load with a bar that is full exactly at 0.9 and the
// percentage, and the gameplay scene's managers start only when the title hands over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/GameplayManager.h"
#include "game/scenes/TitleScene.h"
#include "support/FreshStore.h"

namespace ovalon::test {
namespace {

// The first test checks the fill calculation by itself, and the others load the title scene and
// step the engine frame by frame at a sixtieth of a second. One follows the whole load up to the
// gameplay scene; the other covers the switch that leaves the log alone. The log's sink and that
// switch are static and outlive a scene, so the fixture puts both back after each test.
TEST(TitleScreen, TheBarIsFullExactlyWhenTheLoadReachesNineTenths) {
  // The fill is progress divided by 0.9, so 0.45 gives 0.5. A progress of 1 would give 1.11 and
  // has to stay at 1.
  struct {
    float progress, fill;
  } cases[] = {{0, 0}, {0.3f, 0.3f / 0.9f}, {0.45f, 0.5f}, {0.8999f, 0.8999f / 0.9f}, {0.9f, 1}, {1, 1}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TitleScreen::LoadingFill(c.progress), c.fill) << c.progress;
  EXPECT_LT(TitleScreen::LoadingFill(0.8999f), 1.0f);
}

class TitleSceneTest : public FreshStore {
 protected:
  void TearDown() override {
    // The engine goes first, so no title scene is left running when the log and its switch return
    // to their defaults.
    Engine::Reset();
    Log::SetSink({});
    TitleScreen::keepLog = false;
    FreshStore::TearDown();
  }
};

TEST_F(TitleSceneTest, TheTitleSilencesTheLogShowsTheLoadAndHandsOverToTheGameplayScene) {
  Engine::Reset();
  Random::InitState(3);
  Screen::SetSize(720, 1280);
  TitleScene::Load();
  testing::internal::CaptureStderr();
  // Capturing starts before this frame, because the title acts on the log in its first step and
  // not while it is being loaded.
  Engine::Frame(1.0 / 60);
  Log::Info("an informational line");
  Log::Warning("a warning line");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("informational"), std::string::npos) << err;
  EXPECT_NE(err.find("a warning line"), std::string::npos) << err;

  TitleScreen* title = GameObject::Find("Canvas")->GetComponent<TitleScreen>();
  ASSERT_NE(title, nullptr);
  std::vector<std::string> percents;
  std::vector<float> fills;
  bool handedOver = false;
  // At most 360 frames, six seconds of play, so a load that never finishes fails at the handover
  // check instead of hanging.
  for (int frame = 0; frame < 60 * 6 && !handedOver; ++frame) {
    if (SceneManager::GetSceneByName(TitleScene::kName)) {
      EXPECT_EQ(GameplayManager::instance, nullptr) << "no manager starts before the handover";
      // A percentage is noted only when it differs from the last one, so two entries prove that
      // the text moved during the load.
      if (title->loadingParent->activeSelf() &&
          (percents.empty() || percents.back() != title->loadingPercent->text))
        percents.push_back(title->loadingPercent->text);
      // The title is read only while its scene is still found, since the component belongs to that
      // scene.
      if (title->loadingParent->activeSelf()) fills.push_back(title->loadingBar->fillAmount);
    } else {
      handedOver = true;
    }
    Engine::Frame(1.0 / 60);
  }
  ASSERT_TRUE(handedOver);
  Engine::Frame(1.0 / 60);
  EXPECT_NE(GameplayManager::instance, nullptr);
  EXPECT_EQ(GameplayManager::CurrentState(), GameplayManager::GameState::MainMenu);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills.back(), 1.0f) << "the bar is full before the title leaves";
  for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]);
  ASSERT_GE(percents.size(), 2u);
  EXPECT_EQ(percents.back(), "100%");
  // The default of -1 tells a missing entry from a stored 0.
  EXPECT_EQ(Prefs::GetInt(TitleScreen::PRIVACY_AGE_KEY, -1), 0) << "the consent step keeps its entry";
}

TEST_F(TitleSceneTest, KeepingTheLogKeepsItsInformationalLines) {
  // The switch has to be on before the first frame, which is when the log would be silenced.
  TitleScreen::keepLog = true;
  Engine::Reset();
  TitleScene::Load();
  testing::internal::CaptureStderr();
  Engine::Frame(1.0 / 60);
  Log::Info("an informational line");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("informational"), std::string::npos) << err;
}

}  // namespace
}  // namespace ovalon::test
