/*
 * Answers ownership questions from flags in the save store, under a prefix for each kind of thing
 * joined to its name or UUID. The counts walk the catalogue and test each entry, so a stored flag
 * for something the catalogue lacks is not counted. The crate seed lives in the same store and
 * passes between it and the game's random generator.
 */
#include "game/data/UnlockableData.h"

#include <algorithm>
#include <limits>

#include "engine/core/Random.h"
#include "game/data/GameData.h"

namespace ovalon {

std::string UnlockableData::UnlockedTypeToString(UnlockedType type) {
  switch (type) {
    case UnlockedType::Owned: return "Owned";
    case UnlockedType::NotOwned: return "Not Owned";
    default: return "All";
  }
}

bool UnlockableData::IsStarterFont(std::string_view name) {
  return std::find(STARTER_FONTS.begin(), STARTER_FONTS.end(), name) != STARTER_FONTS.end();
}

bool UnlockableData::IsStarterSponsor(std::string_view name) {
  return std::find(STARTER_SPONSORS.begin(), STARTER_SPONSORS.end(), name) != STARTER_SPONSORS.end();
}

// The flag alone decides here; there is no starter test as for fonts and sponsors.
bool UnlockableData::Cars::OwnsCarUUID(const std::string& uuid) { return GameData::GetBool(CAR_PREFIX + uuid, false); }

void UnlockableData::Cars::SetOwnsCar(const std::string& uuid) { GameData::SetBool(CAR_PREFIX + uuid, true); }

int UnlockableData::Cars::GetOwnedCarCount() {
  const auto& roster = Catalogue::cars();
  return static_cast<int>(std::count_if(roster.begin(), roster.end(), [](const CarEntry& c) { return OwnsCar(c); }));
}

int UnlockableData::Cars::carCount() { return static_cast<int>(Catalogue::cars().size()); }

bool UnlockableData::Fonts::OwnsFont(const std::string& name) {
  // The starter test comes first, so a starter font counts as owned with no flag in the store, and
  // the store is not asked.
  return IsStarterFont(name) || GameData::GetBool(FONT_PREFIX + name, false);
}

void UnlockableData::Fonts::SetOwnsFont(const std::string& name) { GameData::SetBool(FONT_PREFIX + name, true); }

int UnlockableData::Fonts::GetOwnedFontCount() {
  const auto& fonts = Catalogue::numberFonts();
  return static_cast<int>(
      std::count_if(fonts.begin(), fonts.end(), [](const NumberFontEntry& f) { return OwnsFont(f.name); }));
}

int UnlockableData::Fonts::fontCount() { return static_cast<int>(Catalogue::numberFonts().size()); }

bool UnlockableData::Sponsors::OwnsSponsor(const std::string& name) {
  return IsStarterSponsor(name) || GameData::GetBool(SPONSOR_PREFIX + name, false);
}

void UnlockableData::Sponsors::SetOwnsSponsor(const std::string& name) {
  GameData::SetBool(SPONSOR_PREFIX + name, true);
}

int UnlockableData::Sponsors::GetOwnedSponsorCount() {
  const auto& sponsors = Catalogue::sponsors();
  return static_cast<int>(
      std::count_if(sponsors.begin(), sponsors.end(), [](const SponsorEntry& s) { return OwnsSponsor(s.name); }));
}

int UnlockableData::Sponsors::sponsorCount() { return static_cast<int>(Catalogue::sponsors().size()); }

// Adds the same catalogues that the owned count walks, so the two can be compared as a part and
// its whole.
int UnlockableData::unlockableCount() { return Cars::carCount() + Fonts::fontCount() + Sponsors::sponsorCount(); }

int UnlockableData::GetOwnedUnlockableCount() {
  return Cars::GetOwnedCarCount() + Fonts::GetOwnedFontCount() + Sponsors::GetOwnedSponsorCount();
}

void UnlockableData::InitCrateSeed() {
  // Tests for the key and not for a value of 0, because 0 is a seed that can be drawn.
  if (!GameData::HasKey(CRATE_SEED_KEY)) ProgressCrateSeed();
  Random::InitState(GameData::GetInt(CRATE_SEED_KEY, 0));
}

void UnlockableData::ProgressCrateSeed() {
  int seed = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  // The new seed is only stored: the generator keeps its present state until InitCrateSeed runs
  // again. The last argument asks for the save at once.
  GameData::SetInt(CRATE_SEED_KEY, seed, true);
}

}  // namespace ovalon
