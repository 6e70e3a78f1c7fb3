// The menu tells the player when the progress could not be saved, and stops once a save goes through.
#include <filesystem>
#include <fstream>

#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "game/data/GameData.h"
#include "game/scenes/GameMenu.h"
#include "game/scenes/SceneTuning.h"
#include "game/scoring/ScoreManager.h"
#include "game/sponsors/Sponsors.h"
#include "tests/game/core/GameFlowScene.h"

namespace ovalon::test {
namespace {

class SaveNoticeTest : public GameFlowScene {
 protected:
  void AddExtras() override {
    ovalon::Screen::SetSize(1280, 720);
    Object("ScoreManager")->AddComponent<ScoreManager>();
    Object("Sponsors")->AddComponent<Sponsors>();
    menu = GameMenu::Build(*scene(), GameTuning{});
    GameMenu::Connect(*scene(), menu);
  }
  MenuObjects menu;
};

TEST_F(SaveNoticeTest, AFailedSaveShowsOnTheMenuUntilASaveGoesThrough) {
  Frames(1);
  ASSERT_NE(menu.controller->noticeLabel, nullptr);
  EXPECT_EQ(menu.controller->noticeLabel->text, "");

  // The save folder's place is taken by a file: the next save point fails.
  std::filesystem::remove_all(GameData::rootPath());
  std::ofstream(GameData::rootPath()) << "x";
  GameData::AddCash(10);
  Frames(1);
  EXPECT_EQ(menu.controller->noticeLabel->text, "Your progress could not be saved; the game will try again.");

  std::filesystem::remove(GameData::rootPath());
  GameData::AddCash(10);
  Frames(1);
  EXPECT_EQ(menu.controller->noticeLabel->text, "");
  Restart();
  EXPECT_EQ(GameData::GetCash(), 20);
}

}  // namespace
}  // namespace ovalon::test
