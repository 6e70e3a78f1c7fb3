#pragma once
// The standings band of the main menu: the race title over tiles of the mode's rival target scores with the
// player's high score among them, scrolling across the menu under the screens' buttons. It slides in with
// the menu, and its title fades out and in when it changes.
namespace ovalon {

class GameplayCanvas;
class ScreenFit;
class ScrollingTicker;
class Transform;

namespace MenuBand {

// On the main menu's panel `menu`; the canvas's screen titles go to its title line.
ScrollingTicker* Build(Transform* menu, ScreenFit& fit, GameplayCanvas& canvas);

}  // namespace MenuBand
}  // namespace ovalon
