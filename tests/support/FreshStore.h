#pragma once
// A test fixture with a fresh data folder and an unloaded, empty save store, as on a first start.
#include <gtest/gtest.h>

#include "game/data/GameData.h"
#include "support/TestDataFolder.h"

namespace ovalon::test {

class FreshStore : public ::testing::Test {
 protected:
  void SetUp() override {
    GameData::ResetForTesting();
    GameData::SetLeaderboardReporter({});
    GameData::SetGameModeProvider({});
  }
  void TearDown() override {
    GameData::ResetForTesting();
    GameData::SetLeaderboardReporter({});
  }
  // A new process: the files stay, the memory is gone.
  static void Restart() {
    GameData::ResetForTesting();
    Prefs::Reload();
  }

  TestDataFolder folder;
};

}  // namespace ovalon::test
