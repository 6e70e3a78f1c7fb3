// Hostile data assets: values that would take gigabytes, hang, crash the meshes or run as nonsense, and
// damaged catalogues. Each stops the gameplay scene's start with one line naming the file and the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/GameMode.h"
#include "game/data/Catalogue.h"
#include "game/scenes/GameplayScene.h"
#include "support/TestDataFolder.h"

namespace ovalon::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A copy of every shipped asset in a folder of its own, as OVALON_ASSETS would name it.
class AssetCopy {
 public:
  // The old root is read before SetRoot changes it: it is both the source of the copy and what the
  // destructor puts back.
  AssetCopy() : m_oldRoot(Resources::root()) {
    // The process id keeps test processes running side by side apart. Within one process each copy
    // takes the same path, so one copy must be gone before the next is made.
    m_dir = fs::temp_directory_path() / ("ovalon-hostile-" + std::to_string(::getpid()));
    // Clears what a killed run with the same process id may have left; without overwrite options
    // fs::copy throws on a file that already exists.
    fs::remove_all(m_dir);
    fs::copy(m_oldRoot, m_dir, fs::copy_options::recursive);
    Resources::SetRoot(m_dir.string());
  }
  // The root goes back first, so that the two reloads read the shipped assets again and later
  // tests do not run on a damaged copy's values.
  ~AssetCopy() {
    Resources::SetRoot(m_oldRoot);
    Catalogue::Reload();
    GameModes::Load();
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the whole test program.
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  fs::path File(const std::string& name) const { return m_dir / (name + ".json"); }

 private:
  std::string m_oldRoot;
  fs::path m_dir;
};

// One way to damage one asset. A case sets either edit or text and leaves the other null.
struct Case {
  const char* file;
  std::function<void(Json&)> edit;  // null: the text below replaces the file
  const char* text;
  const char* error;  // what the one line starts with
};

TEST(HostileAssets, EachStopsTheStartWithOneLineNamingTheFileAndTheKey) {
  // Some expected lines depend on shipped values: the duplicate sponsor takes the name of
  // sponsors[1], so renaming that entry means changing the line here too. The error names the
  // later of the two entries, sponsors[2].
  const Case cases[] = {
      {"track", [](Json& j) { j["segments"] = 2000000000; }, nullptr,
       "assets/track.json: segments: 2000000000 is out of range (16 to 4096)"},
      {"track", [](Json& j) { j["floodlights"] = 100000000; }, nullptr,
       "assets/track.json: floodlights: 100000000 is out of range (0 to 64)"},
      {"track", [](Json& j) { j["maxXRadius"] = 1e308; }, nullptr,
       "assets/track.json: maxXRadius: 1e+308 is out of range (10 to 1000)"},
      {"track", [](Json& j) { j["grandstand"]["rows"] = -5; }, nullptr,
       "assets/track.json: grandstand.rows: -5 is out of range (1 to 64)"},
      {"track", [](Json& j) { j["light"]["direction"] = {0, 0, 0}; }, nullptr,
       "assets/track.json: light.direction: must point somewhere"},
      {"track", [](Json& j) { j["infieldInset"] = 50.5; j["wallThickness"] = 3; }, nullptr,
       "assets/track.json: infieldInset: leaves no room for the infield wall"},
      {"track", [](Json& j) { j["segmets"] = 64; }, nullptr, "assets/track.json: segmets: is not a key the game reads"},
      {"track", nullptr, R"({"minXRadius": 9)", "assets/track.json: malformed JSON: parse error at line 1"},
      {"spawner", [](Json& j) { j["racerCount"] = 100000000; }, nullptr,
       "assets/spawner.json: racerCount: 100000000 is out of range (0 to 100)"},
      {"spawner", [](Json& j) { j["crateCount"] = 10000000; }, nullptr,
       "assets/spawner.json: crateCount: 10000000 is out of range (0 to 64)"},
      {"tuning", [](Json& j) { j["camera"]["chaseFov"] = 0; }, nullptr,
       "assets/tuning.json: camera.chaseFov: 0 is out of range (10 to 150)"},
      {"tuning", [](Json& j) { j["modes"]["Dustara"]["minSpeed"] = 1e30; }, nullptr,
       "assets/tuning.json: modes.Dustara.minSpeed: 1e+30 is out of range (1 to 200)"},
      {"tuning", [](Json& j) { j["modes"]["Mirrex"]["highScoreKey"] = "HIGH_SCORE_OVALON"; }, nullptr,
       "assets/tuning.json: modes.Mirrex.highScoreKey: \"HIGH_SCORE_OVALON\" is also Ovalon's"},
      {"bodies", [](Json& j) { j["bodies"][0]["mass"] = 1e-30; }, nullptr,
       "assets/bodies.json: bodies[0].mass: 1e-30 is out of range (50 to 20000)"},
      {"roster", [](Json& j) { j["cars"][0]["year"] = "x"; }, nullptr,
       "assets/roster.json: cars[0].year: must be a whole number"},
      {"roster", [](Json& j) { j["cars"][3]["body"] = "hovercraft"; }, nullptr,
       "assets/roster.json: cars[3].body: \"hovercraft\" is not a body of assets/bodies.json"},
      {"roster", nullptr, R"({"cars": [{"na)", "assets/roster.json: malformed JSON: parse error at line 1"},
      {"fonts", [](Json& j) { j["fonts"][0]["scaleX"] = -1; }, nullptr,
       "assets/fonts.json: fonts[0].scaleX: -1 is out of range (0.25 to 4)"},
      {"sponsors", nullptr, R"({"sponsors": [{)", "assets/sponsors.json: malformed JSON: parse error at line 1"},
      {"sponsors", [](Json& j) { j["sponsors"][2]["name"] = j["sponsors"][1]["name"]; }, nullptr,
       "assets/sponsors.json: sponsors[2].name: \"AssetFlip Games\" is used by another entry"},
      {"target_scores", [](Json& j) { j["Ovalon"][0]["score"] = "x"; }, nullptr,
       "assets/target_scores.json: Ovalon[0].score: must be a whole number"},
  };
  GameplayScene::Register();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Locals are destroyed in reverse order, so assets restores the root and reloads while data
    // still exists.
    TestDataFolder data;
    AssetCopy assets;
    if (c.edit) {
      Json j = Json::parse(std::ifstream(assets.File(c.file)));
      c.edit(j);
      // The temporary stream closes at the end of the statement, so the whole file is on disk
      // before anything loads it.
      std::ofstream(assets.File(c.file)) << j.dump(1);
    } else {
      std::ofstream(assets.File(c.file)) << c.text;
    }
    // Stands outside the try: a damaged file must not throw here, only from the scene load or the
    // first frame below.
    Catalogue::Reload();
    try {
      SceneManager::LoadScene(GameplayScene::kName);
      Engine::Frame(0.02);
      ADD_FAILURE() << "started";
    } catch (const AssetError& e) {
      const std::string line = e.what();
      // Searching backwards from position 0 can match only at the very start, so 0 means the line
      // begins with the expected text and npos that it does not.
      EXPECT_EQ(line.rfind(c.error, 0), 0u) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    // Runs after a refusal too, so that nothing of a half-started scene reaches the next case, and
    // before assets switches the root back.
    SceneManager::UnloadAll();
    Engine::Reset();
  }
}

}  // namespace
}  // namespace ovalon::test
