#pragma once
// Gives each game mode the look its record in assets/track.json ("modeLooks") asks for: the scene's
// surfaces are repainted in the mode's colours (the sky and the light are the time of day's, DaylightCycle). The scene is built
// in the base look; when the selected mode changes (and someone watches the frames) each material named
// here gets the mode's picture or colour, painted the first time that mode is shown and kept after that.
// A mode without a look of its own shows the base pictures. Nothing here touches a run's state.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/core/GameMode.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon {

class Material;
class Texture;
class Texture2D;

class ModeLook : public Behaviour {
 public:
  using Painter = std::function<std::shared_ptr<Texture2D>(const TrackTuning::Colors&)>;

  // The looks by mode.
  std::array<TrackTuning::Look, kGameModeCount> looks;

  // `material`'s main texture is painted by `paint` from a look's colours (the current texture is the
  // base look's).
  void AddPicture(std::shared_ptr<Material> material, Painter paint);
  // `material`'s colour is the look's colour `field`.
  void AddColor(std::shared_ptr<Material> material, Color TrackTuning::Colors::*field);

  void Update() override;
  // Shows the mode's look now (tests; Update calls it when the mode changes).
  void Apply(GameMode mode);
  // The mode whose look is showing (the base look's mode before the first change).
  GameMode shown() const { return m_shown; }

 private:
  struct Picture {
    std::shared_ptr<Material> material;
    Painter paint;
    std::shared_ptr<Texture> base;
    std::array<std::shared_ptr<Texture>, kGameModeCount> painted;
  };
  struct Tint {
    std::shared_ptr<Material> material;
    Color TrackTuning::Colors::*field;
  };
  std::vector<Picture> m_pictures;
  std::vector<Tint> m_tints;
  GameMode m_shown = GameMode::Ovalon;
  bool m_applied = false;
};

}  // namespace ovalon
