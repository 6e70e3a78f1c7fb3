#pragma once
// Which unlockable things the player owns: cars, race-number fonts and sponsors. Ownership is a flag in the
// save store ("OWNS_CAR_" + car UUID, "OWNS_FONT_" + font name, "OWNS_SPONSOR_" + sponsor name), written
// without an immediate save; it never goes back. The starter fonts and sponsors are owned from the start,
// no car is. Also keeps the seed of the crate reward draws ("CrateRand").
#include <array>
#include <string>
#include <string_view>

#include "game/data/Catalogue.h"

namespace ovalon {

// The garage's ownership filter.
enum class UnlockedType : int32_t { All = 0, Owned = 1, NotOwned = 2 };

class UnlockableData {
 public:
  static constexpr std::array<std::string_view, 1> STARTER_FONTS = {"Blocky"};
  static constexpr std::array<std::string_view, 2> STARTER_SPONSORS = {"Ovalon", "GoodWear"};
  static constexpr const char* CAR_PREFIX = "OWNS_CAR_";
  static constexpr const char* FONT_PREFIX = "OWNS_FONT_";
  static constexpr const char* SPONSOR_PREFIX = "OWNS_SPONSOR_";
  static constexpr const char* CRATE_SEED_KEY = "CrateRand";

  // "All", "Owned", "Not Owned"; "All" for any other value.
  static std::string UnlockedTypeToString(UnlockedType type);

  class Cars {
   public:
    static bool OwnsCar(const CarEntry& entry) { return OwnsCarUUID(entry.UUID()); }
    static bool OwnsCarUUID(const std::string& uuid);
    static void SetOwnsCar(const CarEntry& entry) { SetOwnsCar(entry.UUID()); }
    static void SetOwnsCar(const std::string& uuid);
    // Owned cars of the roster, and the roster's size.
    static int GetOwnedCarCount();
    static int carCount();
  };

  class Fonts {
   public:
    static bool OwnsFont(const std::string& name);
    static void SetOwnsFont(const std::string& name);
    static int GetOwnedFontCount();
    static int fontCount();
  };

  class Sponsors {
   public:
    static bool OwnsSponsor(const std::string& name);
    static void SetOwnsSponsor(const std::string& name);
    static int GetOwnedSponsorCount();
    static int sponsorCount();
  };

  static bool IsStarterFont(std::string_view name);
  static bool IsStarterSponsor(std::string_view name);

  // The sums over the three catalogues.
  static int unlockableCount();
  static int GetOwnedUnlockableCount();

  // Seeds the game's random generator with "CrateRand", drawing a first seed when there is none.
  static void InitCrateSeed();
  // Stores a fresh seed drawn from the game's random generator in [-2147483648, 2147483647), then saves.
  static void ProgressCrateSeed();
};

}  // namespace ovalon
