// The powerup slots on the run overlay, driven by the powerup manager: icons that fade a second after their
// time, bars of the time left for the lasting powerups, and the multiplier's x4 and x8 icons.
#include <gtest/gtest.h>

#include "PowerupScene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/customization/ColorHelpers.h"
#include "game/spawning/PowerupDisplay.h"

namespace ovalon::test {
namespace {

using PT = PowerupTypes;

// Drives the overlay's powerup slots through the powerup manager and reads the result back from
// the widgets. Each test starts with the widgets built on a new canvas, takes powerups, lets
// simulated time run, and then checks a slot's icon, bar and fill through the small accessors.
// Slots fill in the order of taking, so the first powerup is looked up in slot 0 and the next in
// slot 1. Expected values follow from the time elapsed since the taking.
class PowerupDisplayTest : public PowerupScene {
 protected:
  void SetUp() override {
    PowerupScene::SetUp();
    GameObject* canvas = CreateUIObject("Canvas");
    canvas->AddComponent<Canvas>();
    display = PowerupDisplay::BuildWidgets(*scene(), *canvas->transform());
    Frames(1);
  }
  bool IconShown(int slot) const { return display->iconImages[static_cast<size_t>(slot)]->gameObject()->activeSelf(); }
  bool BarShown(int slot) const { return display->timebars[static_cast<size_t>(slot)]->activeSelf(); }
  float Alpha(int slot) const { return display->iconImages[static_cast<size_t>(slot)]->color.a; }
  const Image* Fill(int slot) const { return display->timebarFills[static_cast<size_t>(slot)]; }
  const Sprite* Icon(int slot) const { return display->iconImages[static_cast<size_t>(slot)]->sprite.get(); }

  PowerupDisplay* display = nullptr;
};

TEST_F(PowerupDisplayTest, BuildsFiveSlotsWithADistinctIconPerPowerup) {
  ASSERT_EQ(display->iconImages.size(), static_cast<size_t>(PowerupManager::PowerupCount));
  ASSERT_EQ(display->timebars.size(), display->iconImages.size());
  ASSERT_EQ(display->timebarFills.size(), display->iconImages.size());
  for (int i = 0; i < PowerupManager::PowerupCount; ++i) {
    EXPECT_FALSE(IconShown(i));
    EXPECT_FALSE(BarShown(i));
  }
  // Ten different pictures: the eight powerups, x4 and x8.
  std::vector<SpritePtr> icons = display->powerupIcons;
  // Added to a copy, so the display's own list keeps its eight icons.
  icons.push_back(display->x4Multiplier);
  icons.push_back(display->x8Multiplier);
  ASSERT_EQ(icons.size(), 10u);
  for (size_t a = 0; a < icons.size(); ++a)
    for (size_t b = a + 1; b < icons.size(); ++b) {
      const auto* ta = static_cast<const Texture*>(icons[a]->texture.get());
      const auto* tb = static_cast<const Texture*>(icons[b]->texture.get());
      // With equal widths, one index p means the same column and row in both pictures.
      ASSERT_EQ(ta->width(), tb->width());
      bool differ = false;
      for (int p = 0; p < ta->width() * ta->height() && !differ; ++p) differ = !(ta->data()[p] == tb->data()[p]);
      EXPECT_TRUE(differ) << icons[a]->name << " and " << icons[b]->name;
    }
}

TEST_F(PowerupDisplayTest, AnInstantPowerupShowsItsIconForASecondThenFadesItWithoutABar) {
  Take(PT::Repair);
  Frames(1);
  EXPECT_TRUE(IconShown(0));
  EXPECT_EQ(Icon(0), display->powerupIcons[static_cast<size_t>(PT::Repair)].get());
  EXPECT_FALSE(BarShown(0));
  // Still inside the first full second (about 0.92 s in), so the fade has not begun.
  Seconds(0.9);
  EXPECT_FLOAT_EQ(Alpha(0), 1.0f);
  // Now about 1.52 s in, halfway through the one-second fade.
  Seconds(0.6);
  EXPECT_NEAR(Alpha(0), 0.5f, 0.05f);
  Seconds(0.6);
  EXPECT_FALSE(IconShown(0));
}

TEST_F(PowerupDisplayTest, LastingPowerupsShowTheTimeLeftOnTheirBar) {
  Take(PT::Bomb);
  Take(PT::Magnet);
  const float d = PowerupUpgrades::magnetDuration();
  // The bomb is instant and holds slot 0 without a bar; the magnet in slot 1 has used a quarter of
  // its time, leaving 0.75.
  Seconds(d * 0.25);
  EXPECT_FALSE(BarShown(0));
  ASSERT_TRUE(BarShown(1));
  EXPECT_NEAR(Fill(1)->fillAmount, 0.75f, 0.01f);
  // Compared with the colour for the actual fill, so the tolerance on the fill does not matter
  // here.
  EXPECT_EQ(Fill(1)->color, ColorHelpers::GetFillRedToGreen(Fill(1)->fillAmount));
  // 0.25 + 0.65 = 0.9 of the duration is gone, so a tenth is left.
  Seconds(d * 0.65);
  EXPECT_NEAR(Fill(1)->fillAmount, 0.1f, 0.01f);
  // Out of time: the bar goes, the icon fades over the next second.
  Seconds(d * 0.1 + 0.1);
  EXPECT_FALSE(BarShown(1));
  EXPECT_TRUE(IconShown(1));
  EXPECT_LT(Alpha(1), 1.0f);
}

TEST_F(PowerupDisplayTest, StackedMultipliersShowTheirX4AndX8Icons) {
  SetLevel("Multiplier", "Max Multiplier", 2);
  powerups->ResetPowerups();
  const SpritePtr expected[] = {display->powerupIcons[static_cast<size_t>(PT::Multiplier)], display->x4Multiplier,
                                display->x8Multiplier};
  for (const SpritePtr& icon : expected) {
    Take(PT::Multiplier);
    Frames(1);
    // Slot 0 every time: a repeated multiplier changes the icon in its slot and does not open
    // another.
    EXPECT_EQ(Icon(0), icon.get()) << ScoreManager::Multiplier();
  }
  // The x8 stays on the fading icon after the multiplier is back at 1.
  Seconds(PowerupUpgrades::multiplierDuration() + 0.3);
  // About 0.3 s past the end, the icon is still fading.
  EXPECT_EQ(ScoreManager::Multiplier(), 1);
  EXPECT_TRUE(IconShown(0));
  EXPECT_EQ(Icon(0), display->x8Multiplier.get());
}

}  // namespace
}  // namespace ovalon::test
