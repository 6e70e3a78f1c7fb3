// Ownership of cars, fonts and sponsors, the counts over the catalogues, and the crate seed.
#include "game/data/UnlockableData.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/data/GameData.h"
#include "support/FreshStore.h"

namespace ovalon {
namespace {

using UD = UnlockableData;

class UnlockableDataTest : public test::FreshStore {};

TEST_F(UnlockableDataTest, ANewPlayerOwnsTheStarterFontAndSponsorsAndNoCar) {
  EXPECT_TRUE(UD::Fonts::OwnsFont("Blocky"));
  EXPECT_TRUE(UD::Sponsors::OwnsSponsor("Ovalon"));
  EXPECT_TRUE(UD::Sponsors::OwnsSponsor("GoodWear"));
  EXPECT_FALSE(UD::Sponsors::OwnsSponsor("Pods"));
  EXPECT_FALSE(UD::Fonts::OwnsFont("Classic"));
  for (const auto& car : Catalogue::cars()) EXPECT_FALSE(UD::Cars::OwnsCar(car)) << car.UUID();

  EXPECT_EQ(UD::Cars::GetOwnedCarCount(), 0);
  EXPECT_EQ(UD::Fonts::GetOwnedFontCount(), 1);
  EXPECT_EQ(UD::Sponsors::GetOwnedSponsorCount(), 2);
  EXPECT_EQ(UD::GetOwnedUnlockableCount(), 3);
  EXPECT_EQ(UD::unlockableCount(), UD::Cars::carCount() + UD::Fonts::fontCount() + UD::Sponsors::sponsorCount());
  // Starters are owned without anything stored.
  EXPECT_FALSE(GameData::HasKey("OWNS_FONT_Blocky"));
}

TEST_F(UnlockableDataTest, MarkingOwnedStoresAFlagOnceAndCountsOnlyCatalogueItems) {
  const CarEntry& car = Catalogue::cars().at(3);
  UD::Cars::SetOwnsCar(car);
  UD::Cars::SetOwnsCar(car.UUID());
  UD::Cars::SetOwnsCar("no-such-car");
  UD::Fonts::SetOwnsFont("Blocky");  // a starter marked again changes no count
  UD::Fonts::SetOwnsFont("Classic");
  UD::Sponsors::SetOwnsSponsor("Pods");

  EXPECT_TRUE(GameData::GetBool("OWNS_CAR_" + car.UUID()));
  EXPECT_TRUE(GameData::GetBool("OWNS_FONT_Classic"));
  EXPECT_TRUE(GameData::GetBool("OWNS_SPONSOR_Pods"));
  EXPECT_EQ(UD::Cars::GetOwnedCarCount(), 1);  // the unknown car is not in the roster
  EXPECT_EQ(UD::Fonts::GetOwnedFontCount(), 2);
  EXPECT_EQ(UD::Sponsors::GetOwnedSponsorCount(), 3);
  EXPECT_EQ(UD::GetOwnedUnlockableCount(), 6);
  // Written without saving; it reaches the file at the next save and survives a restart.
  EXPECT_FALSE(std::filesystem::exists(GameData::savePath()));
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  Restart();
  EXPECT_TRUE(UD::Cars::OwnsCarUUID(car.UUID()));
  EXPECT_EQ(UD::GetOwnedUnlockableCount(), 6);
}

TEST_F(UnlockableDataTest, ACarWithoutAUuidIsKnownByItsName) {
  CarEntry unnamed{"Test Car", 1990, CarType::Legends, "", Color::white(), ""};
  EXPECT_EQ(unnamed.UUID(), "Test Car");
  UD::Cars::SetOwnsCar(unnamed);
  EXPECT_TRUE(GameData::GetBool("OWNS_CAR_Test Car"));
  EXPECT_TRUE(UD::Cars::OwnsCarUUID("Test Car"));
}

TEST_F(UnlockableDataTest, FilterTexts) {
  EXPECT_EQ(UD::UnlockedTypeToString(UnlockedType::All), "All");
  EXPECT_EQ(UD::UnlockedTypeToString(UnlockedType::Owned), "Owned");
  EXPECT_EQ(UD::UnlockedTypeToString(UnlockedType::NotOwned), "Not Owned");
  EXPECT_EQ(UD::UnlockedTypeToString(static_cast<UnlockedType>(7)), "All");
  EXPECT_EQ(UD::UnlockedTypeToString(static_cast<UnlockedType>(-1)), "All");
}

TEST_F(UnlockableDataTest, TheCrateSeedIsDrawnOnceSavedAndSeedsTheGenerator) {
  Random::InitState(99);
  UD::InitCrateSeed();
  ASSERT_TRUE(GameData::HasKey("CrateRand"));
  EXPECT_TRUE(std::filesystem::exists(GameData::savePath()));  // a new seed is saved at once
  EXPECT_FALSE(GameData::isDirty());
  const int seed = GameData::GetInt("CrateRand");
  Random::State seeded = Random::state();
  Random::InitState(seed);
  EXPECT_EQ(Random::state(), seeded);

  // Present: kept, and the generator is seeded from it again.
  Random::InitState(5);
  UD::InitCrateSeed();
  EXPECT_EQ(GameData::GetInt("CrateRand"), seed);
  EXPECT_EQ(Random::state(), seeded);

  // Progressing draws the next seed from the generator.
  Random::InitState(1234);
  Random::State before = Random::state();
  UD::ProgressCrateSeed();
  Random::SetState(before);
  int expected = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_EQ(GameData::GetInt("CrateRand"), expected);
  EXPECT_FALSE(GameData::isDirty());
}

}  // namespace
}  // namespace ovalon
