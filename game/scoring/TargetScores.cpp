#include "game/scoring/TargetScores.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "game/core/RunState.h"
#include "game/data/Catalogue.h"
#include "game/services/AssetJson.h"

namespace ovalon {

namespace {

bool ParseList(const nlohmann::json& list, const std::string& where, std::vector<TargetScore>& out) {
  if (!list.is_array()) {
    Log::Warning(where + " is not a list of target scores");
    return false;
  }
  std::vector<TargetScore> scores;
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& entry = list[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!entry.is_object() || !entry.contains("score") || !entry["score"].is_number_integer() ||
        !entry.contains("name") || !entry["name"].is_string()) {
      Log::Warning(at + " needs a whole-number \"score\" and a \"name\"");
      return false;
    }
    TargetScore t;
    t.score = entry["score"].get<int>();
    t.name = entry["name"].get<std::string>();
    if (entry.contains("number")) {
      const nlohmann::json& number = entry["number"];
      t.numberText = number.is_string() ? number.get<std::string>() : number.is_number_integer()
                                                                          ? std::to_string(number.get<int>())
                                                                          : std::string();
    }
    if (entry.contains("numberColor") && !ParseColor(entry["numberColor"], t.numberColor)) {
      Log::Warning(at + ".numberColor is not a colour");
      return false;
    }
    if (entry.contains("backgroundColor") && !ParseColor(entry["backgroundColor"], t.backgroundColor)) {
      Log::Warning(at + ".backgroundColor is not a colour");
      return false;
    }
    scores.push_back(std::move(t));
  }
  std::stable_sort(scores.begin(), scores.end(),
                   [](const TargetScore& a, const TargetScore& b) { return a.score > b.score; });
  out = std::move(scores);
  return true;
}

int Best(const std::vector<TargetScore>& scores) { return scores.empty() ? 0 : scores.front().score; }

}  // namespace

bool TargetScores::Load(std::string_view assetName) {
  std::optional<nlohmann::json> doc = LoadJsonAsset(assetName);
  if (!doc) return false;
  const std::string where = AssetPath(assetName);
  if (!doc->is_object()) {
    Log::Warning(where + " is not an object of per-mode lists");
    return false;
  }
  std::array<std::vector<TargetScore>, kGameModeCount> lists;
  for (GameMode mode : kGameModes) {
    const std::string name(GameModes::Name(mode));
    if (!doc->contains(name)) {
      Log::Warning(where + " has no list for " + name);
      return false;
    }
    if (!ParseList((*doc)[name], where + ": " + name, lists[static_cast<size_t>(mode)])) return false;
  }
  std::vector<TargetScore>* targets[kGameModeCount] = {&OvalonScores, &DustaraScores, &MirrexScores};
  for (size_t i = 0; i < lists.size(); ++i) *targets[i] = std::move(lists[i]);
  return true;
}

void TargetScores::Initialize() {
  if (OvalonScores.empty() && DustaraScores.empty() && MirrexScores.empty()) Load();
}

const std::vector<TargetScore>& TargetScores::ScoresOf(GameMode gameMode) const {
  const std::vector<TargetScore>* lists[kGameModeCount] = {&OvalonScores, &DustaraScores, &MirrexScores};
  return *lists[GameModes::Valid(static_cast<int>(gameMode)) ? static_cast<size_t>(gameMode) : 0];
}

std::vector<TargetScore> TargetScores::GetCurrentScores() const {
  return ScoresOf(RunState::mode());
}

int TargetScores::maxOvalonScore() const { return Best(OvalonScores); }
int TargetScores::maxDustaraScore() const { return Best(DustaraScores); }
int TargetScores::maxMirrexScore() const { return Best(MirrexScores); }

}  // namespace ovalon
