// The band fed by the game: the selected mode's target scores with the player's high score of that mode
// among them, and the run screens' titles on its title line.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/RunState.h"
#include "game/scenes/TickerFeeds.h"
#include "game/scoring/TargetScores.h"
#include "support/FreshStore.h"

namespace ovalon::test {
namespace {

// Builds a ticker band by hand in an otherwise empty scene and reads back the texts it shows.
// Target scores, mode and high scores are set first, then the band is initialised from them;
// afterwards the title is changed and the mode switched to see the band follow. Engine and run
// state are reset before each test, so no mode or object carries over.
class TickerFeedsTest : public FreshStore {
 protected:
  void SetUp() override {
    FreshStore::SetUp();
    Engine::Reset();
    RunState::Reset();
    SceneManager::SetActiveScene(SceneManager::CreateScene("feeds"));
  }
  void TearDown() override {
    Engine::Reset();
    FreshStore::TearDown();
  }
};

TargetScore Target(int score, const char* name) {
  TargetScore t;
  t.score = score;
  t.name = name;
  return t;
}

TEST_F(TickerFeedsTest, TheBandShowsTheSelectedModesTargetsAndTitles) {
  auto* targets = CreateUIObject("Targets")->AddComponent<TargetScores>();
  targets->OvalonScores = {Target(9000, "Oval Ace")};
  targets->DustaraScores = {Target(4000, "Mud Ace"), Target(2000, "Mud Two")};
  // The number shown comes from this text, not from the row's place: the row at index 0 is
  // expected to show "3".
  targets->DustaraScores[0].numberText = "3";
  targets->SetInstance();
  RunState::SetMode(GameMode::Dustara);
  // 3000 falls between the targets 4000 and 2000, so the player's row belongs in the middle; the
  // different score for the other mode would expose a mix-up.
  GameData::SetHighScore(GameMode::Dustara, 3000);
  GameData::SetHighScore(GameMode::Ovalon, 100);

  auto* band = CreateUIObject("Band")->AddComponent<ScrollingTicker>();
  // Standings and title are attached before Initialize, since the rows and the title are read
  // straight after it.
  band->standings = std::make_shared<TargetScoreStandings>();
  band->title = CreateUIObject("Title")->AddComponent<Text>();
  band->Initialize();
  ASSERT_EQ(band->tickerCount, 3);
  EXPECT_EQ(band->tickers[0].name->text, "Mud Ace");
  EXPECT_EQ(band->tickers[0].digits->text, "3");
  EXPECT_EQ(band->tickers[1].name->text, "You");
  EXPECT_EQ(band->tickers[1].info->text, "3,000 pts");
  EXPECT_EQ(band->tickers[2].name->text, "Mud Two");
  EXPECT_EQ(band->title->text, "Ovalington Dirt 300");

  auto* title = band->gameObject()->AddComponent<BandTitle>();
  title->band = band;
  TickerTitle& screens = *title;
  screens.SetTitle("Paused", Color::red());
  EXPECT_EQ(band->title->text, "Paused");
  RunState::SetMode(GameMode::Ovalon);
  screens.SetTitleByGameMode(Color::white());
  EXPECT_EQ(band->title->text, "Ovalington 500");
  // The rows are rebuilt for the new mode: one target and the player make two, and 100 is below
  // 9000, so the player comes last.
  band->RefreshStandings();
  ASSERT_EQ(band->tickerCount, 2);
  EXPECT_EQ(band->tickers[1].info->text, "100 pts");
}

}  // namespace
}  // namespace ovalon::test
