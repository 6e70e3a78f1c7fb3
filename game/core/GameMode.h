#pragma once
// The game's three modes as data. Every mode shares the run's machinery; what differs between them is held
// in one record per mode, read from assets/tuning.json ("modes", keyed by the mode's name):
//
//   Ovalon   paved oval, turning left (theta rising), racers driving the same way
//   Dustara  dirt oval, turning left, slower and looser
//   Mirrex   paved oval driven clockwise (theta falling), racers coming the other way
//
// Code asks the record instead of switching over modes: `GameModes::Get(mode).dirt`, `.direction()`.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovalon {

// Where the game is: the main menu, the pit lane (garage, booth, demonstration drive), a run being played,
// or a run that has ended (its screen is up).
enum class GameState : int32_t { MainMenu = 0, PitLane = 1, Playing = 2, Ended = 3 };

enum class GameMode : int32_t { Ovalon = 0, Dustara = 1, Mirrex = 2 };
inline constexpr int kGameModeCount = 3;
inline constexpr std::array<GameMode, kGameModeCount> kGameModes{GameMode::Ovalon, GameMode::Dustara,
                                                                  GameMode::Mirrex};

struct GameModeInfo {
  GameMode mode = GameMode::Ovalon;
  std::string name;
  // The dirt surface (else the paved one).
  bool dirt = false;
  // Driven clockwise seen from above: theta falls as the car goes round.
  bool rightTurn = false;
  // The racers come the other way (passing one is a dodge, not an overtake).
  bool oncomingRacers = false;
  // Where the player's car starts a run, radians.
  float startTheta = 0;
  // The run's target speed climbs from minSpeed to maxSpeed, m/s.
  float minSpeed = 0, maxSpeed = 0;
  // Every car's handling: grip = baseGrip + forward speed x downforceGrip; yaw rate per m/s at full lock.
  float baseGrip = 0, downforceGrip = 0, rotationScaling = 0;
  // The save store's key of the mode's high score, and the leaderboard's name in the service settings.
  std::string highScoreKey;
  std::string leaderboard;

  // +1 when the car goes round with rising theta, -1 when with falling theta.
  float direction() const { return rightTurn ? -1.0f : 1.0f; }
};

class GameModes {
 public:
  // The mode's record, read from the tuning asset on first use (throws AssetError naming the file and the
  // field when the asset is damaged).
  static const GameModeInfo& Get(GameMode mode) {
    if (!s_loaded) Load();
    const int i = static_cast<int>(mode);
    return s_modes[static_cast<size_t>(Valid(i) ? i : 0)];
  }
  static std::string_view Name(GameMode mode);
  // "Ovalon", "Dustara", "Mirrex"; nullopt for any other name.
  static std::optional<GameMode> FromName(std::string_view name);
  // Whether the number is one of the modes (a stored or remote value may be anything).
  static bool Valid(int mode) { return mode >= 0 && mode < kGameModeCount; }

  // Reads the records again from an asset ("tuning" by default); throws AssetError when it is damaged, and
  // keeps the records it had.
  static void Load(std::string_view asset = "tuning");
  // Replaces one mode's record (tools and tests that tune a mode); Load reads the asset's back.
  static void Set(const GameModeInfo& info);

 private:
  // Read on every physics step by many cars: kept where the accessors above can inline.
  static inline std::array<GameModeInfo, kGameModeCount> s_modes{};
  static inline bool s_loaded = false;
};

// The state's name as logs show it ("Unknown" for a value outside the four).
std::string_view GameStateName(GameState state);

}  // namespace ovalon
