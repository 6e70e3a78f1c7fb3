/*
 * Reads the target lists from an asset into one vector per game mode and answers look-ups on them.
 * Load checks the mode names, builds sorted lists aside and only then moves them into the members.
 * The look-ups rely on that sorting and on the members being arranged in GameMode's numeric order.
 */
#include "game/scoring/TargetScores.h"

#include <algorithm>
#include <array>

#include "engine/core/AssetReader.h"
#include "game/core/RunState.h"
#include "game/data/Catalogue.h"

namespace ovalon {

namespace {

// One list per mode name; a driver's race number has at most three digits.
constexpr AssetRange kTargetFields[] = {
    field::List("*", 0, 100),
    field::Number("*[].score", 0, 2000000000),
    field::Text("*[].name", 1, 48),
    field::Text("*[].number", 1, 3, field::optional),
    field::Numbers("*[].numberColor", 0, 1, 3, 4, field::optional),
    field::Numbers("*[].backgroundColor", 0, 1, 3, 4, field::optional),
};

std::vector<TargetScore> ReadList(const AssetReader& r, std::string_view mode) {
  std::vector<TargetScore> scores;
  for (const AssetReader& entry : r.Objects(mode)) {
    TargetScore t;
    t.score = entry.Int("score");
    t.name = entry.String("name");
    if (entry.Has("number")) {
      t.numberText = entry.String("number");
      // The field table limits only the length, so digits are checked here: "07" passes, "7a"
      // fails the load.
      for (char c : t.numberText)
        if (c < '0' || c > '9') entry.Fail("number", "\"" + t.numberText + "\" is not a race number (digits)");
    }
    if (entry.Has("numberColor")) t.numberColor = ReadAssetColor(entry, "numberColor");
    if (entry.Has("backgroundColor")) t.backgroundColor = ReadAssetColor(entry, "backgroundColor");
    scores.push_back(std::move(t));
  }
  // Stable, so drivers with equal scores keep their order in the asset.
  std::stable_sort(scores.begin(), scores.end(),
                   [](const TargetScore& a, const TargetScore& b) { return a.score > b.score; });
  return scores;
}

// Takes the front entry without searching, so the list must already be sorted best first.
int Best(const std::vector<TargetScore>& scores) { return scores.empty() ? 0 : scores.front().score; }

}  // namespace

bool TargetScores::Load(std::string_view assetName) {
  const AssetReader r = AssetReader::Open(assetName, kTargetFields);
  for (const std::string& name : r.Names())
    if (!GameModes::FromName(name)) r.Fail(name, "is not a game mode");
  // Every list is read before a member changes, so an exception midway leaves the old lists whole.
  std::array<std::vector<TargetScore>, kGameModeCount> lists;
  for (GameMode mode : kGameModes) lists[static_cast<size_t>(mode)] = ReadList(r, GameModes::Name(mode));
  // The order must match GameMode's values, here and in ScoresOf.
  std::vector<TargetScore>* targets[kGameModeCount] = {&OvalonScores, &DustaraScores, &MirrexScores};
  for (size_t i = 0; i < lists.size(); ++i) *targets[i] = std::move(lists[i]);
  return true;
}

void TargetScores::Initialize() {
  // A single filled list is enough to skip the load; the others then stay empty.
  if (OvalonScores.empty() && DustaraScores.empty() && MirrexScores.empty()) Load();
}

const std::vector<TargetScore>& TargetScores::ScoresOf(GameMode gameMode) const {
  const std::vector<TargetScore>* lists[kGameModeCount] = {&OvalonScores, &DustaraScores, &MirrexScores};
  // A mode value out of range falls back to index 0, the Ovalon list.
  return *lists[GameModes::Valid(static_cast<int>(gameMode)) ? static_cast<size_t>(gameMode) : 0];
}

std::vector<TargetScore> TargetScores::GetCurrentScores() const {
  return ScoresOf(RunState::mode());
}

int TargetScores::maxOvalonScore() const { return Best(OvalonScores); }
int TargetScores::maxDustaraScore() const { return Best(DustaraScores); }
int TargetScores::maxMirrexScore() const { return Best(MirrexScores); }

}  // namespace ovalon
