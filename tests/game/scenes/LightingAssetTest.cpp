// assets/lighting.json: the shipped presets spread day and night over the clock; a bad edit is refused with
// the file and the field named (an empty preset list among them: the day cannot be split between none).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Resources.h"
#include "game/scenes/StadiumLights.h"

namespace ovalon::test {
namespace {

TEST(LightingAsset, TheShippedPresetsHaveDaysAndNights) {
  const LightingTuning t = LightingTuning::Load();
  // An ASSERT, since front() below is undefined on an empty list.
  ASSERT_GE(t.presets.size(), 4u);
  EXPECT_EQ(t.presets.front().nightBlend, 0.0f);  // minute 0 is dawn
  int nights = 0;
  // The comparison adds 1 for each preset with any night in it, however small its blend.
  for (const LightingPreset& p : t.presets) nights += p.nightBlend > 0;
  EXPECT_GT(nights, 0);
  // Together with the check above this asks for both kinds: of four presets, one to three may be
  // nights.
  EXPECT_LT(nights, static_cast<int>(t.presets.size()));
}

TEST(LightingAsset, ABadEditIsRefusedNamingTheFileAndTheField) {
  struct Case {
    std::function<void(nlohmann::json&)> change;
    // Only the last part of the key, looked for anywhere in the message, so the wording around it
    // is free to change.
    const char* field;
  };
  const Case cases[] = {
      {[](nlohmann::json& j) { j["presets"] = nlohmann::json::array(); }, "presets"},
      {[](nlohmann::json& j) { j.erase("presets"); }, "presets"},
      {[](nlohmann::json& j) { j["presets"][1]["nightBlend"] = 1.5; }, "nightBlend"},
      {[](nlohmann::json& j) { j["presets"][0]["skyTop"] = {0.2, 2.0, 0.3}; }, "skyTop"},
      {[](nlohmann::json& j) { j["presets"][2]["sunIntensity"] = -1; }, "sunIntensity"},
      {[](nlohmann::json& j) { j["speed"] = -3; }, "speed"},
      {[](nlohmann::json& j) { j["sun"]["tiltDegrees"] = 80; }, "tiltDegrees"},
      {[](nlohmann::json& j) { j["floodlight"]["area"] = {100}; }, "area"},
      {[](nlohmann::json& j) { j["floodlight"]["fade"] = 1.0; }, "fade"},
  };
  const std::string oldRoot = Resources::root();
  // Loaded while the root still names the shipped assets; the folder made below holds nothing but
  // the edited file.
  const nlohmann::json shipped = Resources::Load("lighting");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ovalon-lighting-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Resources::SetRoot(dir.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Each case starts from the shipped values, so one case's damage cannot cause the next one's
    // error.
    nlohmann::json j = shipped;
    c.change(j);
    std::ofstream(dir / "lighting.json") << j.dump();
    // Every case writes the same file under the same root, so a cached lighting.json would hide
    // the new edit.
    Resources::ClearCache();
    try {
      LightingTuning::Load();
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      // The checks in the loop are EXPECTs, which carry on after a failure, so a wrong message
      // still reaches the restoring of the root below.
      EXPECT_NE(std::string(e.what()).find("lighting.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  Resources::SetRoot(oldRoot);
  // Drops the last damaged lighting.json, so that later tests load the shipped one from the
  // restored root.
  Resources::ClearCache();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ovalon::test
