#include "game/core/GameMode.h"

#include "engine/core/Resources.h"

namespace ovalon {

namespace {

// Names are fixed by the code (the save's keys and the logs use them); the rest is the asset's.
constexpr std::array<std::string_view, kGameModeCount> kNames{"Ovalon", "Dustara", "Mirrex"};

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
  if (!(m.minSpeed > 0)) r.Fail("minSpeed", "must be above 0");
  if (!(m.minSpeed <= m.maxSpeed)) r.Fail("maxSpeed", "must not be below the minimum");
  m.baseGrip = r.Float("baseGrip");
  m.downforceGrip = r.Float("downforceGrip");
  m.rotationScaling = r.Float("rotationScaling");
  if (!(m.baseGrip >= 0)) r.Fail("baseGrip", "must not be negative");
  if (!(m.downforceGrip >= 0)) r.Fail("downforceGrip", "must not be negative");
  if (!(m.rotationScaling > 0)) r.Fail("rotationScaling", "must be above 0");
  m.highScoreKey = r.String("highScoreKey");
  if (m.highScoreKey.empty()) r.Fail("highScoreKey", "must not be empty");
  m.leaderboard = r.String("leaderboard");
  return m;
}

}  // namespace

void GameModes::Load(std::string_view asset) {
  const AssetReader root = AssetReader::Open(asset);
  const AssetReader modes = root.Object("modes");
  std::array<GameModeInfo, kGameModeCount> read;
  for (GameMode mode : kGameModes) read[static_cast<size_t>(mode)] = ReadMode(modes, mode);
  s_modes = std::move(read);
  s_loaded = true;
}

void GameModes::Set(const GameModeInfo& info) {
  if (!s_loaded) Load();
  if (!Valid(static_cast<int>(info.mode))) return;
  GameModeInfo& m = s_modes[static_cast<size_t>(info.mode)];
  const std::string name = m.name;
  m = info;
  m.name = name;
}

std::string_view GameModes::Name(GameMode mode) {
  const int i = static_cast<int>(mode);
  return Valid(i) ? kNames[static_cast<size_t>(i)] : std::string_view("Unknown");
}

std::optional<GameMode> GameModes::FromName(std::string_view name) {
  for (GameMode mode : kGameModes)
    if (kNames[static_cast<size_t>(mode)] == name) return mode;
  return std::nullopt;
}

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
