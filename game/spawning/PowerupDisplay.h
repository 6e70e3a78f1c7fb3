#pragma once
// The five powerup slots of the run overlay: each shows the icon of the powerup it holds and, for the
// powerups that last, a bar of the time left, red when nearly out. An icon fades out over the second after
// its time ends; the multiplier's icon reads x4 or x8 while the run multiplier is there.
#include <vector>

#include "game/core/Singleton.h"
#include "engine/ui/Sprite.h"

namespace ovalon {

class GameObject;
class Image;
class PowerupManager;
class Scene;
class Transform;

class PowerupDisplay : public Singleton<PowerupDisplay> {
 public:
  // Sizes of the built widgets (canvas units).
  static constexpr float kIconSize = 64.0f;
  static constexpr float kSlotSpacing = 76.0f;
  static constexpr float kBarHeight = 10.0f;

  // Scene data: one icon per powerup type (Repair to Turbo), the images of each slot, and the multiplier's
  // stacked icons.
  std::vector<SpritePtr> powerupIcons;
  std::vector<Image*> iconImages;
  std::vector<GameObject*> timebars;
  std::vector<Image*> timebarFills;
  SpritePtr x4Multiplier, x8Multiplier;
  int lastMultiplier = 1;
  // The manager shown (the scene's one when unset).
  PowerupManager* manager = nullptr;

  // Builds the slots (icons and time bars) under a UI parent, with the game's generated icons, and returns
  // the display driving them. The row fills the parent, the five slots side by side round its middle
  // (kSlotSpacing apart: a parent of 5 x kSlotSpacing by kIconSize + 3 x kBarHeight holds them).
  static PowerupDisplay* BuildWidgets(Scene& scene, Transform& parent);
  // The generated icons: the eight powerups, then x4 and x8.
  static const std::vector<SpritePtr>& GeneratedIcons();

  // The bar's fill for a slot: the time left over the powerup's full time; 0 for the powerups without a bar.
  static float BarFill(float timer, float duration);

  void Start() override;
  void Update() override;

 private:
  void ShowSlot(int slot, bool icon, bool bar);
};

}  // namespace ovalon
