// Each mode's own look comes from assets/track.json: Mirrex has colours of its own, and the scene's look
// repaints the surfaces when the mode changes, back to the base pictures for a mode without a look.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/scenes/ModeLook.h"
#include "game/scenes/SceneArt.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon::test {
namespace {

bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(ModeLookTest, MirrexHasALookOfItsOwnAndTheOthersKeepTheBase) {
  const TrackTuning t = TrackTuning::Load();
  const auto& ovalon = t.looks[static_cast<size_t>(GameMode::Ovalon)];
  const auto& mirrex = t.looks[static_cast<size_t>(GameMode::Mirrex)];
  EXPECT_FALSE(ovalon.own);
  EXPECT_TRUE(mirrex.own);
  EXPECT_TRUE(Same(ovalon.colors.asphalt, t.colors.asphalt));
  EXPECT_FALSE(Same(mirrex.colors.asphalt, t.colors.asphalt));
  EXPECT_FALSE(Same(mirrex.colors.sky, t.colors.sky));
  EXPECT_FALSE(Same(mirrex.colors.line, t.colors.line));
  // What Mirrex does not name is the base's.
  EXPECT_TRUE(Same(mirrex.colors.dirt, t.colors.dirt));
}

TEST(ModeLookTest, ChangingTheModeRepaintsTheSurfacesAndComesBackToTheBase) {
  Engine::Reset();
  const TrackTuning t = TrackTuning::Load();
  GameObject* go = SceneManager::GetActiveScene()->CreateGameObject("ModeLook");
  auto* look = go->AddComponent<ModeLook>();
  look->looks = t.looks;
  auto wall = SceneArt::Lit("Wall", Color::white(), SceneArt::Wall(t.colors.wall, t.colors.wallStripe));
  auto glass = SceneArt::Glow("Glass", t.colors.boothWindow);
  const auto base = wall->mainTexture();
  int painted = 0;
  look->AddPicture(wall, [&](const TrackTuning::Colors& k) {
    ++painted;
    return SceneArt::Wall(k.wall, k.wallStripe);
  });
  look->AddColor(glass, &TrackTuning::Colors::boothWindow);

  look->Apply(GameMode::Mirrex);
  EXPECT_EQ(look->shown(), GameMode::Mirrex);
  EXPECT_NE(wall->mainTexture(), base);
  EXPECT_TRUE(Same(glass->color(), t.looks[static_cast<size_t>(GameMode::Mirrex)].colors.boothWindow));

  look->Apply(GameMode::Dustara);
  EXPECT_EQ(wall->mainTexture(), base);
  EXPECT_TRUE(Same(glass->color(), t.colors.boothWindow));
  // A mode's pictures are painted once.
  look->Apply(GameMode::Mirrex);
  EXPECT_EQ(painted, 1);
  Shader::ClearGlobals();
  Engine::Reset();
}

}  // namespace
}  // namespace ovalon::test
