// Closing the window during a run: the run is paid as going back to the menu pays it, once, and the save on
// disk holds the cash before the program goes (a new process reads it back).
#include <functional>
#include <string>

#include "engine/core/Application.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameData.h"
#include "game/data/RemoteHandler.h"
#include "game/data/SaveFile.h"
#include "game/data/Statistics.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/scoring/ScoreManager.h"
#include "SceneFixture.h"

namespace ovalon::test {
namespace {

class QuitDuringRunTest : public SceneFixture {
 protected:
  void Press(Key key) {
    input.PressKey(key);
    Frames(kDt);
    input.ReleaseKey(key);
    Frames(kDt);
  }
  static void Earn(int coins) { ScoreManager::instance->AddCoins(coins, ""); }
  // Some coins, then the wreck and the run-ended screen.
  void EarnAndWreck(int coins) {
    Earn(coins);
    PlayerHealth::instance->Wreck();
    ASSERT_TRUE(GM::isEnded());
    Frames(2.0);
  }
};

struct QuitCase {
  const char* name;
  int cashAtStart;
  // Where the game is when the window closes.
  std::function<void()> before;
  int cashAfter;
  int racesComplete;
};

TEST_F(QuitDuringRunTest, ClosingTheWindowPaysTheRunAsTheMenuDoesAndTheSaveHoldsIt) {
  const int price = RemoteHandler::RestartPrice;
  const QuitCase cases[] = {
      {"racing", 100, [this] { StartRunAndCountDown(); Earn(40); }, 140, 1},
      {"paused", 100,
       [this] {
         StartRunAndCountDown();
         Earn(40);
         Frames(0.5);  // the overlay has come in (the keys wait while it moves)
         Press(Key::Escape);
         ASSERT_EQ(Time::timeScale(), 0.0f) << "paused";
       },
       140, 1},
      // Paid at the wreck; closing pays nothing twice.
      {"run ended", 100, [this] { StartRunAndCountDown(); EarnAndWreck(40); }, 140, 1},
      // The resume took the payout back for the run to come; closing in its countdown gives it back (the
      // price stays paid).
      {"resume countdown", price + 100,
       [this] {
         StartRunAndCountDown();
         EarnAndWreck(40);
         ResumeRunHelper::instance->ResumeWithCoins();
         Frames(1.0);
         ASSERT_EQ(RunState::phase(), RunPhase::ResumeCountdown);
       },
       140, 1},
      {"menu", 100, [] {}, 100, 0},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameData::ResetForTesting();
    GameData::SetCash(c.cashAtStart);
    Statistics::RacesComplete = 0;
    GameData::Save();
    LoadScene();
    c.before();
    if (HasFatalFailure()) return;
    Application::NotifyQuit();
    EXPECT_EQ(GameData::GetCash(), c.cashAfter);
    // The program ends without another frame: what a new start reads is on disk already.
    Engine::Reset();
    Restart();
    EXPECT_TRUE(SaveFile::Exists(GameData::savePath()));
    EXPECT_EQ(GameData::GetCash(), c.cashAfter);
    EXPECT_EQ(Statistics::RacesComplete, c.racesComplete);
  }
}

}  // namespace
}  // namespace ovalon::test
