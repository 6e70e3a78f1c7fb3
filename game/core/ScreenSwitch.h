#pragma once
// Shows one of the game's full screens by number (the gameplay canvas does it); what the car and flow code
// asks of the screens without knowing them.
namespace ovalon {

class ScreenSwitch {
 public:
  virtual ~ScreenSwitch() = default;
  virtual void ActivateCanvas(int screen) = 0;
};

}  // namespace ovalon
