// The scene's painted pictures that a test can judge: the oil thrown on the screen.
#include <gtest/gtest.h>

#include "engine/render/Texture2D.h"
#include "game/scenes/SceneArt.h"

namespace ovalon::test {
namespace {

TEST(SceneArtTest, TheOilSplatLeavesTheMiddleClearAndCoversTheCorners) {
  const auto splat = SceneArt::OilSplat(128, 72);
  EXPECT_EQ(splat->GetPixel32(64, 36).a, 0);
  int covered = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 24; ++x) covered += splat->GetPixel32(x, 71 - y).a > 128;  // the upper left corner
  EXPECT_GT(covered, 18 * 24 / 4);
}

}  // namespace
}  // namespace ovalon::test
