// The scene's data assets: the shipped ones load and describe a drivable oval and distinct cars; a bad edit
// is refused with the file and the field named. And the oval's geometry: every face of the procedural
// meshes faces the side it is meant to be seen from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/GameMode.h"
#include "game/scenes/GameplayScene.h"
#include "game/scenes/MeshBuilder.h"
#include "game/scenes/SceneTuning.h"
#include "game/scenes/SpawnerTuning.h"

namespace ovalon::test {
namespace {

// A copy of the shipped assets in a folder of its own, with one file edited.
class EditedAssets {
 public:
  EditedAssets() : m_oldRoot(Resources::root()) {
    m_dir = std::filesystem::temp_directory_path() / ("ovalon-assets-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    for (const char* name : {"track", "bodies", "tuning", "spawner"})
      std::filesystem::copy_file(Resources::PathOf(name), m_dir / (std::string(name) + ".json"));
    Resources::SetRoot(m_dir.string());
    Resources::ClearCache();
  }
  ~EditedAssets() {
    Resources::SetRoot(m_oldRoot);
    Resources::ClearCache();
    std::filesystem::remove_all(m_dir);
  }
  void Edit(const std::string& name, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j = Resources::Load(name);
    change(j);
    std::ofstream(m_dir / (name + ".json")) << j.dump();
    Resources::ClearCache();
  }

 private:
  std::string m_oldRoot;
  std::filesystem::path m_dir;
};

TEST(SceneAssets, TheShippedAssetsDescribeTheOvalAndDistinctCars) {
  const TrackTuning track = TrackTuning::Load();
  const BodyCatalog bodies = BodyCatalog::Load();
  const GameTuning tuning = GameTuning::Load();
  EXPECT_LT(track.pitLaneXRadius, track.minXRadius);
  EXPECT_GT(track.pitLaneXRadius, track.infieldXRadius());
  ASSERT_GE(bodies.bodies.size(), 3u);
  for (size_t i = 1; i < bodies.bodies.size(); ++i) EXPECT_NE(bodies.bodies[i].mass, bodies.bodies[0].mass);
  EXPECT_TRUE(bodies.Find(tuning.playerCar.body));
  EXPECT_TRUE(bodies.Find(tuning.racer.body));
  // Full lock at the minimum speed turns tighter than the middle lane's tightest bend; at the maximum speed
  // the grip runs out before it.
  const float xMid = (track.minXRadius + track.maxXRadius) / 2, zMid = (track.minZRadius + track.maxZRadius) / 2;
  const float tightest = zMid * zMid / xMid;
  auto radius = [](const GameModeInfo& m, float v) {
    return std::max(1 / m.rotationScaling, v * v / (m.baseGrip + v * m.downforceGrip));
  };
  for (GameMode mode : kGameModes) {
    SCOPED_TRACE(GameModes::Name(mode));
    const GameModeInfo& m = GameModes::Get(mode);
    EXPECT_LT(radius(m, m.minSpeed), tightest);
    EXPECT_GT(radius(m, m.maxSpeed), tightest);
  }
}

TEST(SceneAssets, ABadEditIsRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* file;
    std::function<void(nlohmann::json&)> change;
    const char* field;
  } cases[] = {
      {"track", [](nlohmann::json& j) { j["maxXRadius"] = 10; }, "maxXRadius"},
      {"track", [](nlohmann::json& j) { j["pitLaneZRadius"] = 200; }, "pitLaneXRadius"},
      {"track", [](nlohmann::json& j) { j["stalls"]["count"] = 0; }, "count"},
      {"bodies", [](nlohmann::json& j) { j["bodies"][1]["hull"] = {{0, 0, 1}, {1, 1, 1}}; }, "hull"},
      {"bodies", [](nlohmann::json& j) { j["bodies"][0]["wheels"]["front"] = -3; }, "front"},
      {"tuning", [](nlohmann::json& j) { j["modes"]["Dustara"]["maxSpeed"] = 1; }, "maxSpeed"},
      {"tuning", [](nlohmann::json& j) { j["modes"]["Mirrex"]["turn"] = "sideways"; }, "turn"},
      {"tuning", [](nlohmann::json& j) { j["modes"].erase("Ovalon"); }, "Ovalon"},
      {"tuning", [](nlohmann::json& j) { j["colors"]["racers"] = {{1, "red", 0}}; }, "racers"},
      {"tuning", [](nlohmann::json& j) { j["racer"]["angularDrag"] = -1; }, "angularDrag"},
      {"spawner", [](nlohmann::json& j) { j["maxSpeedVariance"] = 0.5; }, "maxSpeedVariance"},
      {"spawner", [](nlohmann::json& j) { j["powerupCount"] = 0; }, "powerupCount"},
      {"spawner", [](nlohmann::json& j) { j["pitLane"]["entranceWidth"] = 1.5; }, "entranceWidth"},
      {"spawner", [](nlohmann::json& j) { j["pitLane"].erase("stopLength"); }, "stopLength"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EditedAssets assets;
    assets.Edit(c.file, c.change);
    try {
      TrackTuning::Load();
      BodyCatalog::Load();
      GameTuning::Load();
      SpawnerTuning::Load();
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(c.file) + ".json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  // A body style the tuning names but the bodies do not hold stops the scene from loading.
  EditedAssets assets;
  assets.Edit("tuning", [](nlohmann::json& j) { j["playerCar"]["body"] = "hovercraft"; });
  GameplayScene::Register();
  try {
    SceneManager::LoadScene(GameplayScene::kName);
    ADD_FAILURE() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("hovercraft"), std::string::npos) << e.what();
  }
  SceneManager::UnloadAll();
}

// Every triangle is wound to face the way its vertex normals point (the front-face rule: the cross product
// of the first two edges points at the viewer).
void ExpectFacesFaceTheirNormals(const MeshData& m) {
  ASSERT_EQ(m.triangles.size() % 3, 0u);
  ASSERT_FALSE(m.triangles.empty());
  int wrong = 0;
  for (size_t i = 0; i < m.triangles.size(); i += 3) {
    const Vector3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]],
                  c = m.vertices[m.triangles[i + 2]];
    const Vector3 n = m.normals[m.triangles[i]] + m.normals[m.triangles[i + 1]] + m.normals[m.triangles[i + 2]];
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(OvalMeshes, EveryFaceFacesItsSideAndTheRingsSitOnTheirEllipses) {
  const OvalRing inner{90, 50}, outer{110, 70};
  MeshData band = MeshBuilder::Band(inner, outer, 64, 0, 0, 1, 16);
  MeshData wall = MeshBuilder::Wall(outer, 0.8f, 1.4f, 64, 12);
  MeshData inward = MeshBuilder::RingFace(outer, 32, 0, 2, true);
  struct Case {
    const char* name;
    MeshData mesh;
  } cases[] = {{"band", band},
               {"wall", wall},
               {"ring face", inward},
               {"disc", MeshBuilder::Disc(inner, 48, 0, 8)},
               {"start strip", MeshBuilder::CrossStrip(inner, outer, 1.2f, 2, 0.03f)},
               {"box", MeshBuilder::Box({1, 2, 3}, {2, 1, 4})},
               {"wheel", MeshBuilder::Wheel(16)},
               {"profile",
                MeshBuilder::Extrude({{-2, 0.2f, 0.9f}, {-2, 0.8f, 0.9f}, {1, 0.9f, 0.8f}, {2, 0.3f, 0.8f}})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFacesFaceTheirNormals(c.mesh);
  }
  for (const Vector3& n : band.normals) EXPECT_EQ(n, Vector3::up());
  // An inward face is seen from the track: its normals point at the centre.
  for (size_t i = 0; i < inward.vertices.size(); ++i)
    EXPECT_LT(Vector3::Dot(inward.normals[i], inward.vertices[i]), 0.0f);
  // The band's two edges lie on the two ellipses; its pattern closes round the oval.
  for (size_t i = 0; i < band.vertices.size(); ++i) {
    const OvalRing& ring = i % 2 == 0 ? inner : outer;
    const Vector3 p = band.vertices[i];
    EXPECT_NEAR((p.x / ring.xRadius) * (p.x / ring.xRadius) + (p.z / ring.zRadius) * (p.z / ring.zRadius), 1.0f, 1e-4f);
  }
  const float lastV = band.uv.back().y;
  EXPECT_NEAR(lastV, std::round(lastV), 1e-4f);
  EXPECT_LT((band.vertices.front() - band.vertices[band.vertices.size() - 2]).magnitude(), 1e-3f)
      << "the last column meets the first";
}

}  // namespace
}  // namespace ovalon::test
