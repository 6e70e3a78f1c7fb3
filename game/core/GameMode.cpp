/*
 * Reads one record per game mode from the tuning asset, checks it and keeps it in a shared table
 * indexed by the mode's enum value. Load fills a local array and moves it into the table after the
 * last record, while Set replaces a single entry. Names come from kNames, whose order therefore
 * has to follow the enum.
 */
#include "game/core/GameMode.h"

#include "engine/core/AssetReader.h"

namespace ovalon {

namespace {

// Names are fixed by the code (the save's keys and the logs use them); the rest is the asset's.
constexpr std::array<std::string_view, kGameModeCount> kNames{"Ovalon", "Dustara", "Mirrex"};

// The "modes" object of the tuning asset, one record per mode name.
constexpr AssetRange kModeFields[] = {
    field::Text("*.surface", 1, 16),
    field::Text("*.turn", 1, 16),
    field::Text("*.racers", 1, 16),
    field::Number("*.startTheta", -6.3, 6.3),
    field::Number("*.minSpeed", 1, 200),
    field::Number("*.maxSpeed", 1, 200),
    field::Number("*.baseGrip", 0, 1000),
    field::Number("*.downforceGrip", 0, 100),
    field::Number("*.rotationScaling", 0.001, 1),
    field::Text("*.highScoreKey", 1, 64),
    field::Text("*.leaderboard", 1, 64),
};

// A word that is neither choice goes to Fail, so a misspelt "pavd" is not quietly read as paved.
bool ReadChoice(const AssetReader& r, std::string_view field, std::string_view yes, std::string_view no) {
  const std::string value = r.String(field);
  if (value == yes) return true;
  if (value != no) r.Fail(field, "must be \"" + std::string(yes) + "\" or \"" + std::string(no) + "\"");
  return false;
}

GameModeInfo ReadMode(const AssetReader& modes, GameMode mode) {
  const std::string_view name = kNames[static_cast<size_t>(mode)];
  const AssetReader r = modes.Object(name);
  GameModeInfo m;
  m.mode = mode;
  m.name = std::string(name);
  m.dirt = ReadChoice(r, "surface", "dirt", "paved");
  m.rightTurn = ReadChoice(r, "turn", "right", "left");
  m.oncomingRacers = ReadChoice(r, "racers", "oncoming", "same way");
  m.startTheta = r.Float("startTheta");
  m.minSpeed = r.Float("minSpeed");
  m.maxSpeed = r.Float("maxSpeed");
  // Written as a negation so that a NaN, which fails every comparison, is refused too.
  if (!(m.minSpeed <= m.maxSpeed)) r.Fail("maxSpeed", "must not be below the minimum");
  m.baseGrip = r.Float("baseGrip");
  m.downforceGrip = r.Float("downforceGrip");
  m.rotationScaling = r.Float("rotationScaling");
  m.highScoreKey = r.String("highScoreKey");
  m.leaderboard = r.String("leaderboard");
  return m;
}

}  // namespace

void GameModes::Load(std::string_view asset) {
  const AssetReader modes = AssetReader::OpenSection(asset, "modes", kModeFields);
  // Catches a misspelt mode name, which the reading loop below would never look up.
  for (const std::string& name : modes.Names())
    if (!FromName(name)) modes.Fail(name, "is not a game mode");
  std::array<GameModeInfo, kGameModeCount> read;
  for (GameMode mode : kGameModes) {
    const size_t i = static_cast<size_t>(mode);
    read[i] = ReadMode(modes, mode);
    // Comparing with the earlier modes alone still covers each pair once: the third mode is
    // checked against the first and the second.
    for (size_t k = 0; k < i; ++k)
      if (read[k].highScoreKey == read[i].highScoreKey)
        modes.Object(kNames[i]).Fail("highScoreKey", "\"" + read[i].highScoreKey + "\" is also " + read[k].name + "'s");
  }
  s_modes = std::move(read);
  s_loaded = true;
}

void GameModes::Set(const GameModeInfo& info) {
  // Loading first fills the other modes, so changing one does not leave the rest empty.
  if (!s_loaded) Load();
  if (!Valid(static_cast<int>(info.mode))) return;
  GameModeInfo& m = s_modes[static_cast<size_t>(info.mode)];
  // Copied because the assignment below overwrites it; a mode's name cannot be changed through
  // Set.
  const std::string name = m.name;
  m = info;
  m.name = name;
}

// A value cast from outside the enum gives "Unknown" and does not index past the table.
std::string_view GameModes::Name(GameMode mode) {
  const int i = static_cast<int>(mode);
  return Valid(i) ? kNames[static_cast<size_t>(i)] : std::string_view("Unknown");
}

std::optional<GameMode> GameModes::FromName(std::string_view name) {
  for (GameMode mode : kGameModes)
    if (kNames[static_cast<size_t>(mode)] == name) return mode;
  return std::nullopt;
}

// Without a default case a compiler can warn when a new state is left out.
std::string_view GameStateName(GameState state) {
  switch (state) {
    case GameState::MainMenu: return "MainMenu";
    case GameState::PitLane: return "PitLane";
    case GameState::Playing: return "Playing";
    case GameState::Ended: return "Ended";
  }
  return "Unknown";
}

}  // namespace ovalon
